add_executable(carts-save ${CMAKE_CURRENT_LIST_DIR}/carts-save.cpp)
target_include_directories(carts-save PRIVATE ${CARTS_SOURCE_DIR}/src)
target_link_libraries(carts-save PRIVATE core_persistence data_catalog engine_storage engine_resources engine_core)
