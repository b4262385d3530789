carts_fuzz(NAME fuzz_hex SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_hex.cpp DEPS core_persistence)
