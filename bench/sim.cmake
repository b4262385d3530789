carts_bench(NAME bench_sim SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/sim.cpp DEPS game_sim engine_resources engine_core)
