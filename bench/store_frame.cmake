carts_bench(NAME bench_store_frame SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/store_frame.cpp
            DEPS ui_camera game_startup engine_storage engine_nav engine_anim engine_render engine_ui engine_resources engine_core)
