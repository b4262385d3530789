carts_bench(NAME bench_cars SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/cars.cpp DEPS game_vehicles game_customers)
