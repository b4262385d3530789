carts_bench(NAME bench_ui SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ui.cpp DEPS engine_ui engine_physics engine_render engine_core)
