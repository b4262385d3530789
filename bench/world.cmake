carts_bench(NAME bench_world SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/world.cpp DEPS game_world engine_storage)
