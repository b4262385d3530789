carts_bench(NAME bench_tween SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/tween.cpp DEPS engine_tween engine_core)
