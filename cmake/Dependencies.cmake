# Every library comes from Debian's packages (tools/packages.txt); nothing is downloaded.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(fmt REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)
pkg_check_modules(HTTPLIB QUIET IMPORTED_TARGET cpp-httplib)
find_package(SDL2 QUIET)
find_package(OpenGL QUIET COMPONENTS OpenGL EGL)
find_package(Freetype QUIET)
find_package(glm QUIET)
pkg_check_modules(OPENAL QUIET IMPORTED_TARGET openal)

# Recast/Detour ship no CMake config.
find_path(RECAST_INCLUDE_DIR recastnavigation/Recast.h)
find_library(RECAST_LIB Recast)
find_library(DETOUR_LIB Detour)
find_library(DETOUR_CROWD_LIB DetourCrowd)

# stb: headers in /usr/include/stb, code in libstb.so.
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb)
find_library(STB_LIB stb)
