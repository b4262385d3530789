# The same targets as Dependencies.cmake, for the browser build: static libraries of tools/web/build-libs,
# emscripten's own OpenAL and fetch, and no libcurl, cpp-httplib or Google Benchmark.
set(web "${CARTS_WEB_SYSROOT}")
if(NOT EXISTS "${web}/lib/libSDL2.a")
  message(FATAL_ERROR "No web libraries in ${web}: run tools/web/build-libs first")
endif()
set(CMAKE_THREAD_LIBS_INIT "")
add_library(Threads::Threads INTERFACE IMPORTED)

function(carts_web_lib name file)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${web}/lib/${file}"
                                           INTERFACE_INCLUDE_DIRECTORIES "${web}/include;${ARGN}")
endfunction()
carts_web_lib(fmt::fmt libfmt.a)
carts_web_lib(SQLite::SQLite3 libsqlite3.a)
carts_web_lib(OpenSSL::Crypto libcrypto.a)
carts_web_lib(Freetype::Freetype libfreetype.a "${web}/include/freetype2")
carts_web_lib(SDL2::SDL2 libSDL2.a "${web}/include/SDL2")
carts_web_lib(GTest::gtest libgtest.a)
carts_web_lib(GTest::gmock libgmock.a)
carts_web_lib(GTest::gtest_main libgtest_main.a)
carts_web_lib(carts_web_stb libstb.a "${web}/include/stb")
set(STB_LIB carts_web_stb)
set(STB_INCLUDE_DIR "${web}/include/stb")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web}/include")
add_library(glm::glm INTERFACE IMPORTED)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web}/include")
add_library(PkgConfig::OPENAL INTERFACE IMPORTED)
set_target_properties(PkgConfig::OPENAL PROPERTIES INTERFACE_LINK_LIBRARIES "-lopenal")
set(SDL2_FOUND TRUE)
set(FREETYPE_FOUND TRUE)
set(glm_FOUND TRUE)
set(OPENAL_FOUND TRUE)

# Exceptions are part of the game's error handling; the whole build compiles and links with them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The npm packages of tools/web/package.json (Recast/Detour for the web, the browser test's driver).
set(CARTS_WEB_NPM "$ENV{HOME}/.cache/carts-web/npm/node_modules" CACHE PATH "node_modules of tools/web/package.json")
if(NOT EXISTS "${CARTS_WEB_NPM}/@recast-navigation/wasm")
  message(FATAL_ERROR "No @recast-navigation/wasm in ${CARTS_WEB_NPM}: tools/web/build installs it")
endif()

# The browser's fetch stands where libcurl does (engine/web/WebRequest.web.cpp).
add_library(CURL::libcurl INTERFACE IMPORTED)
set_target_properties(CURL::libcurl PROPERTIES INTERFACE_LINK_LIBRARIES "-sFETCH=1")

# Test suites that run under node (no sockets, display or child processes; the preferences' suite kills
# child processes).
set(CARTS_WEB_TESTS engine_core engine_resources engine_tween engine_ui data_format data_catalog core_persistence)
set(CARTS_BENCH OFF CACHE BOOL "" FORCE)
