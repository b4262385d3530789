carts_fuzz(NAME fuzz_prefab SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_prefab.cpp DEPS engine_ui engine_render engine_anim engine_nav engine_resources)
