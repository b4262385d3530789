carts_fuzz(NAME fuzz_content_json SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_content_json.cpp DEPS data_catalog data_balance game_bonuses engine_anim)
