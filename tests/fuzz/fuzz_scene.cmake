carts_fuzz(NAME fuzz_scene SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_scene.cpp DEPS engine_resources)
