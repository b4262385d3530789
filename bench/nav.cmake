carts_bench(NAME bench_nav SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/nav.cpp DEPS engine_nav)
