carts_fuzz(NAME fuzz_time_answer SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_time_answer.cpp DEPS core_boot)
