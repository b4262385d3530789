carts_fuzz(NAME fuzz_wav SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_wav.cpp DEPS engine_audio)
