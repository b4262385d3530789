carts_bench(NAME bench_anim SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/anim.cpp DEPS engine_anim engine_render engine_resources engine_core)
