add_executable(carts-sim ${CMAKE_CURRENT_LIST_DIR}/carts-sim.cpp)
target_include_directories(carts-sim PRIVATE ${CARTS_SOURCE_DIR}/src)
target_link_libraries(carts-sim PRIVATE game_sim)
