carts_fuzz(NAME fuzz_tsv_catalogs SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_tsv_catalogs.cpp DEPS data_catalog game_quests game_bonuses)
