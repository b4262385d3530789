carts_bench(NAME bench_boot SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/boot.cpp DEPS ui_camera game_startup core_boot game_world core_persistence
            services_analytics engine_storage engine_resources engine_core)
