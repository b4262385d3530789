carts_bench(NAME bench_format SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/format.cpp DEPS data_format)
