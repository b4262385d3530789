carts_fuzz(NAME fuzz_save_record SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_save_record.cpp DEPS core_persistence data_catalog)
