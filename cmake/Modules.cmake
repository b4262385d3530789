# X.web.cpp is the browser's version of X.cpp: the web build compiles it instead, the native build never.
function(carts_platform_sources var)
  set(out)
  foreach(f ${${var}})
    if(f MATCHES "\\.web\\.cpp$")
      if(EMSCRIPTEN)
        list(APPEND out ${f})
      endif()
    else()
      string(REGEX REPLACE "\\.cpp$" ".web.cpp" web ${f})
      if(NOT (EMSCRIPTEN AND EXISTS ${web}))
        list(APPEND out ${f})
      endif()
    endif()
  endforeach()
  set(${var} ${out} PARENT_SCOPE)
endfunction()

# carts_module(NAME name [DEPS targets...])
#   A static library of every .cpp below the calling folder. Includes are rooted at src/.
function(carts_module)
  cmake_parse_arguments(M "" "NAME" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  carts_platform_sources(srcs)
  if(NOT srcs)
    # A module of headers only (or not yet written): one empty unit keeps it a normal library.
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${M_NAME}_empty.cpp)
    if(NOT EXISTS ${empty})
      file(WRITE ${empty} "// no sources yet\n")
    endif()
    set(srcs ${empty})
  endif()
  add_library(${M_NAME} STATIC ${srcs} ${hdrs})
  target_include_directories(${M_NAME} PUBLIC ${CARTS_SOURCE_DIR}/src)
  target_link_libraries(${M_NAME} PUBLIC ${M_DEPS})
  # The checkout's own path goes only into the files that read it: a define on every file would change every
  # compile line per checkout and cost a fresh clone the compiler cache's quick lookups.
  foreach(f ${srcs})
    file(STRINGS ${f} uses REGEX "CARTS_CONTENT_DIR_DEFAULT" LIMIT_COUNT 1)
    if(uses)
      set_source_files_properties(${f} PROPERTIES COMPILE_DEFINITIONS CARTS_CONTENT_DIR_DEFAULT="${CARTS_CONTENT_DIR}")
    endif()
  endforeach()
endfunction()

# carts_test(NAME name [DEPS targets...] [LABELS labels...])
#   One GoogleTest executable of every .cpp in the calling folder.
function(carts_test)
  cmake_parse_arguments(T "" "NAME" "DEPS;LABELS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    message(STATUS "${T_NAME}: no test sources yet")
    return()
  endif()
  # The checkout's paths, in one file of their own for the reason above (support/Paths.h declares them).
  set(paths ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_paths.cpp)
  file(CONFIGURE OUTPUT ${paths} @ONLY CONTENT [[
namespace TestSupport {
extern const char* const SourceDir = "@CARTS_SOURCE_DIR@";
extern const char* const BinaryDir = "@CMAKE_BINARY_DIR@";
extern const char* const ContentDirDefault = "@CARTS_CONTENT_DIR@";
}  // namespace TestSupport
]])
  add_executable(${T_NAME} ${srcs} ${paths})
  target_include_directories(${T_NAME} PRIVATE ${CARTS_SOURCE_DIR}/src ${CARTS_SOURCE_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  if(CARTS_SANITIZE)  # the long runs of the game play a shorter stretch there (support/Sanitized.h)
    target_compile_definitions(${T_NAME} PRIVATE CARTS_SANITIZED=1)
  endif()
  if(EMSCRIPTEN)  # run by node on the host's files
    target_link_options(${T_NAME} PRIVATE -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1
                        -sEXIT_RUNTIME=1 -lopenal)
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "CARTS_CONTENT_DIR=${CARTS_CONTENT_DIR};SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy"
               LABELS "${T_LABELS}")
endfunction()
