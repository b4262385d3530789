# The browser version (only in the web build, cmake --toolchain cmake/WebToolchain.cmake):
#   carts.js/.wasm/.data and index.html in build-web/app/site: the page, with the content, the fonts and the
#   natively drawn icon atlas preloaded, and the profile on IndexedDB;
#   carts-node.js: the same game for node (the host's files), for seeded headless runs.
if(NOT EMSCRIPTEN)
  return()
endif()
set(CARTS_WEB_ICONS "" CACHE PATH "Folder with icons.png and icons.json drawn by the native game")
set(CARTS_WEB_FONTS "/usr/share/fonts/truetype/noto" CACHE PATH "Folder with the NotoSans fonts")
set(site ${CMAKE_BINARY_DIR}/app/site)
set(web_common -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -lopenal
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sDISABLE_EXCEPTION_CATCHING=0)

# The fonts the game draws with, copied so only these four go into the download.
set(fonts_dir ${CMAKE_BINARY_DIR}/app/web-fonts)
file(MAKE_DIRECTORY ${fonts_dir})
foreach(f NotoSans-Regular.ttf NotoSans-Bold.ttf NotoSans-Italic.ttf NotoSans-BoldItalic.ttf)
  if(EXISTS ${CARTS_WEB_FONTS}/${f})
    configure_file(${CARTS_WEB_FONTS}/${f} ${fonts_dir}/${f} COPYONLY)
  endif()
endforeach()

set_target_properties(carts PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${site} SUFFIX ".js")
# SHELL: keeps each flag with its value (CMake drops repeated flags otherwise).
set(preloads "SHELL:--preload-file ${CARTS_CONTENT_DIR}@/content" "SHELL:--preload-file ${fonts_dir}@/fonts")
if(CARTS_WEB_ICONS)
  list(APPEND preloads "SHELL:--preload-file ${CARTS_WEB_ICONS}@/icons")
endif()
target_link_options(carts PRIVATE ${web_common} -lidbfs.js -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','ccall']" "-sEXPORTED_FUNCTIONS=['_main','_carts_ui_dump','_carts_camera_state']"
  "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/web/pre.js" ${preloads})
set_property(TARGET carts APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/web/pre.js)
# The preloaded files are packed when the game links: a changed one links it again.
file(GLOB_RECURSE preloaded CONFIGURE_DEPENDS ${CARTS_CONTENT_DIR}/* ${fonts_dir}/*)
if(CARTS_WEB_ICONS)
  list(APPEND preloaded ${CARTS_WEB_ICONS}/icons.png ${CARTS_WEB_ICONS}/icons.json)
endif()
set_property(TARGET carts APPEND PROPERTY LINK_DEPENDS ${preloaded})
configure_file(${CMAKE_CURRENT_LIST_DIR}/web/index.html ${site}/index.html COPYONLY)
configure_file(${CARTS_WEB_NPM}/@recast-navigation/wasm/dist/recast-navigation.wasm-compat.js
               ${site}/recast-navigation.js COPYONLY)

add_executable(carts-node ${CMAKE_CURRENT_LIST_DIR}/carts.cpp ${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp)
target_include_directories(carts-node PRIVATE ${CARTS_SOURCE_DIR}/src ${CMAKE_CURRENT_LIST_DIR})
get_target_property(carts_libs carts LINK_LIBRARIES)
target_link_libraries(carts-node PRIVATE ${carts_libs})
target_link_options(carts-node PRIVATE ${web_common} -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0)
