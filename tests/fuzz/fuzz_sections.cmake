carts_fuzz(NAME fuzz_sections SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_sections.cpp DEPS core_persistence data_catalog)
