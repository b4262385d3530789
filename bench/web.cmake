carts_bench(NAME bench_web SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/web.cpp DEPS engine_web)
