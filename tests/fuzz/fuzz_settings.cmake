carts_fuzz(NAME fuzz_settings SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_settings.cpp DEPS core_boot core_persistence data_format)
