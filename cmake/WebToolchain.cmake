# The browser build: Debian's emscripten, with the libraries tools/web/build-libs put in its sysroot.
#   cmake -S . -B build-web -G Ninja --toolchain cmake/WebToolchain.cmake
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
if(NOT CARTS_WEB_SYSROOT)
  if(DEFINED ENV{CARTS_WEB_CACHE})
    set(CARTS_WEB_SYSROOT "$ENV{CARTS_WEB_CACHE}/sysroot")
  else()
    set(CARTS_WEB_SYSROOT "$ENV{HOME}/.cache/carts-web/sysroot")
  endif()
endif()
set(CARTS_WEB_SYSROOT "${CARTS_WEB_SYSROOT}" CACHE PATH "Where tools/web/build-libs installed the web libraries")
list(APPEND CMAKE_FIND_ROOT_PATH "${CARTS_WEB_SYSROOT}")
list(APPEND CMAKE_PREFIX_PATH "${CARTS_WEB_SYSROOT}")
# Debian's emscripten finds its JavaScript tools (acorn) in /usr/share/nodejs, where a node other than
# Debian's does not look.
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(ENV{NODE_PATH} /usr/share/nodejs)
# Debian's emscripten pairs clang 14 with a libc++ whose coroutines are still in std::experimental, so clang
# warns at every co_await; only that warning goes, every other stays on. Added on every configure, so a build
# folder made before this line gets it too.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
