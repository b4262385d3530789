carts_bench(NAME bench_save SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/save.cpp DEPS core_persistence data_catalog engine_storage engine_resources engine_core)
