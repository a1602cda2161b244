# Shared build settings and the helpers every folder uses.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Precompiled headers need these to be cacheable.
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(TESSALY_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang 14 cannot lay out the function-type check around split coroutines.
    add_compile_options(-fno-sanitize=function)
  endif()
endif()

set(TESSALY_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)

# tessaly_library(<name> [QT] DEPS <targets...>)
# One library per folder: every .cpp under the folder is a source (CONFIGURE_DEPENDS keeps the
# list current). A folder without sources yet is an interface library of its dependencies.
function(tessaly_library name)
  cmake_parse_arguments(ARG "QT;SHARED" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    if(ARG_SHARED)
      add_library(${name} SHARED ${sources})
    else()
      add_library(${name} STATIC ${sources})
    endif()
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
    if(ARG_QT)
      set_target_properties(${name} PROPERTIES AUTOMOC ON)
      target_precompile_headers(${name} PRIVATE ${TESSALY_PCH_DIR}/qt_pch.h)
    else()
      target_precompile_headers(${name} PRIVATE ${TESSALY_PCH_DIR}/core_pch.h)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
  endif()
endfunction()

# tessaly_test(<name> [QT] [SOURCES <files or globs>] DEPS <targets...>)
# One GoogleTest executable per test folder; CTest lists its cases one by one.
function(tessaly_test name)
  cmake_parse_arguments(ARG "QT" "" "DEPS;LABELS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} tessaly_test_support_qt GTest::gmock)
    target_precompile_headers(${name} PRIVATE ${TESSALY_PCH_DIR}/qt_test_pch.h)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} tessaly_test_support GTest::gmock GTest::gtest_main)
    target_precompile_headers(${name} PRIVATE ${TESSALY_PCH_DIR}/test_pch.h)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    # A test that forgets to point the data folder elsewhere still never writes to the real home.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data-home"
               LABELS "${ARG_LABELS}")
endfunction()
