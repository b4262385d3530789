carts_fuzz(NAME fuzz_tsv_balance SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_tsv_balance.cpp DEPS data_balance)
