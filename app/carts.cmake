add_executable(carts ${CMAKE_CURRENT_LIST_DIR}/carts.cpp ${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp)
target_include_directories(carts PRIVATE ${CARTS_SOURCE_DIR}/src ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(carts PRIVATE ui_autoplay ui_tutorial ui_windows ui_camera ui_hud ui_progression ui_widgets ui_popups game_startup engine_showroom engine_core engine_platform engine_resources)
