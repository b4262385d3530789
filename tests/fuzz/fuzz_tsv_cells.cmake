carts_fuzz(NAME fuzz_tsv_cells SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_tsv_cells.cpp DEPS data_remote)
