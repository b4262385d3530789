carts_fuzz(NAME fuzz_scenario SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_scenario.cpp DEPS game_startup)
