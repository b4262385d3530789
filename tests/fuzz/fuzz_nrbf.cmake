carts_fuzz(NAME fuzz_nrbf SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_nrbf.cpp DEPS core_persistence)
