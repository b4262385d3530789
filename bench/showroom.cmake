carts_bench(NAME bench_showroom SOURCE ${CMAKE_CURRENT_LIST_DIR}/showroom.cpp DEPS engine_platform engine_showroom engine_core)
