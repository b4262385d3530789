carts_bench(NAME bench_tables SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/tables.cpp DEPS data_balance data_localization)
