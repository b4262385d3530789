# carts_module(NAME name [DEPS targets...])
#   A static library of every .cpp below the calling folder. Includes are rooted at src/.
function(carts_module)
  cmake_parse_arguments(M "" "NAME" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(srcs)
    add_library(${M_NAME} STATIC ${srcs} ${hdrs})
    target_include_directories(${M_NAME} PUBLIC ${CARTS_SOURCE_DIR}/src)
    target_link_libraries(${M_NAME} PUBLIC ${M_DEPS})
    target_compile_definitions(${M_NAME} PRIVATE CARTS_CONTENT_DIR_DEFAULT="${CARTS_CONTENT_DIR}")
  else()
    add_library(${M_NAME} INTERFACE)
    target_include_directories(${M_NAME} INTERFACE ${CARTS_SOURCE_DIR}/src)
    target_link_libraries(${M_NAME} INTERFACE ${M_DEPS})
  endif()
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
  add_executable(${T_NAME} ${srcs})
  target_include_directories(${T_NAME} PRIVATE ${CARTS_SOURCE_DIR}/src ${CARTS_SOURCE_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${T_NAME} PRIVATE
    CARTS_CONTENT_DIR_DEFAULT="${CARTS_CONTENT_DIR}"
    CARTS_SOURCE_DIR="${CARTS_SOURCE_DIR}"
    CARTS_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "CARTS_CONTENT_DIR=${CARTS_CONTENT_DIR};SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy"
               LABELS "${T_LABELS}")
endfunction()
