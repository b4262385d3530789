carts_bench(NAME bench_buildings SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/buildings.cpp DEPS game_buildings game_world engine_storage engine_render)
