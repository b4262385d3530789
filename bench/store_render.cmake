carts_bench(NAME bench_store_render SOURCE ${CMAKE_CURRENT_LIST_DIR}/store_render.cpp
            DEPS ui_hud ui_camera game_startup engine_platform engine_gl engine_storage engine_nav engine_anim engine_render engine_ui
                 engine_resources engine_core)
