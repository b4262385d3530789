carts_bench(NAME bench_frame_loop SOURCE ${CMAKE_CURRENT_LIST_DIR}/frame_loop.cpp DEPS engine_core)
