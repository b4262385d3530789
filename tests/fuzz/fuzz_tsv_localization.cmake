carts_fuzz(NAME fuzz_tsv_localization SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_tsv_localization.cpp DEPS data_localization)
