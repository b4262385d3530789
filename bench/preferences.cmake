carts_bench(NAME bench_preferences SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/preferences.cpp DEPS engine_storage)
