carts_fuzz(NAME fuzz_icon_manifest SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_icon_manifest.cpp DEPS engine_text)
