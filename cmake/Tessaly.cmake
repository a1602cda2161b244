# Shared build settings and the helpers every folder uses.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Precompiled headers need these to be cacheable.
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# A build for the compiler's checks alone (CI's clang pass): every source is checked as a build would
# compile it, and no code is made.
option(TESSALY_CHECK_ONLY "Run the compiler's checks on every source without making code" OFF)
if(TESSALY_CHECK_ONLY)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_CURRENT_LIST_DIR}/check_only.sh compile)
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_CURRENT_LIST_DIR}/check_only.sh link)
  set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_CXX_LINKER_LAUNCHER})
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# GCC's warnings are kept at zero (CI turns this on). Clang warns about other things and stays a
# build that only reports them.
if(TESSALY_WERROR AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Werror)
endif()
if(TESSALY_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang 14 cannot lay out the function-type check around split coroutines.
    add_compile_options(-fno-sanitize=function)
  endif()
endif()

option(TESSALY_UNITY_BUILD "Compile sources in batches (faster clean builds, slower one-file rebuilds)" ON)
set(TESSALY_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of a unity build")
# Test sources spend much of a batch on the headers they share, so larger batches pay: two batches
# of 8 test sources compiled as one took about 30% less processor time unoptimised, and about 40%
# less for clang's checks alone.
set(TESSALY_TEST_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per batch of a test program's unity build")

# Optimised GCC code is laid out in whole functions, not split into hot and cold parts: a cold part
# left empty still gets an unwind entry that covers no code, which GNU ld leaves out of the
# unwinder's lookup table but the lld and mold of Debian 12 keep, where it can hide the function
# that starts at the same address, so that an exception thrown there is never caught. So the build
# unwinds soundly whichever linker a user's flags pick.
add_compile_options($<$<COMPILE_LANG_AND_ID:CXX,GNU>:-fno-reorder-blocks-and-partition>
                    $<$<COMPILE_LANG_AND_ID:C,GNU>:-fno-reorder-blocks-and-partition>)

# Test programs run the libraries' own copies of the headers' code (see tessaly_test). Their own code
# is optimised too, so that GCC's warnings that need optimisation reach it, at -O1: the tests'
# large bodies take about a quarter less time than at -O2. No debug information either, which
# takes less time and changes no code.
set(TESSALY_TEST_CODE_OPTIONS -g0 $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O1>)

set(TESSALY_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)

# Each kind of precompiled header is built once, by a small object library, and reused by every
# target of that kind. GCC refuses a header compiled with other code-model flags, so every user
# compiles position-independent code as the holder does.
function(_tessaly_use_pch target kind)
  set(holder tessaly_pch_${kind})
  if(NOT TARGET ${holder})
    set(source ${CMAKE_BINARY_DIR}/pch/${kind}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// Holds the ${kind} precompiled header.\n")
    add_library(${holder} OBJECT ${source})
    set_target_properties(${holder} PROPERTIES POSITION_INDEPENDENT_CODE ON UNITY_BUILD OFF)
    target_compile_options(${holder} PRIVATE -fPIC)
    if(kind MATCHES "qt")
      target_link_libraries(${holder} PRIVATE Qt6::Core QCoro6::Core Boost::json)
    else()
      target_link_libraries(${holder} PRIVATE Boost::json)
    endif()
    if(kind MATCHES "test")
      target_link_libraries(${holder} PRIVATE GTest::gmock GTest::gtest)
      # A precompiled header is refused by a source compiled with other code or debug options.
      target_compile_options(${holder} PRIVATE ${TESSALY_TEST_CODE_OPTIONS})
    endif()
    target_precompile_headers(${holder} PRIVATE ${TESSALY_PCH_DIR}/${kind}_pch.h)
  endif()
  target_compile_options(${target} PRIVATE -fPIC)
  target_precompile_headers(${target} REUSE_FROM ${holder})
endfunction()

# Sources are compiled in batches of one folder each, so a name in an anonymous namespace only
# has to be unique within its folder, and adding a file never regroups another folder.
function(_tessaly_unity target size)
  if(NOT TESSALY_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  set(folders "")
  foreach(source ${sources})
    get_filename_component(folder ${source} DIRECTORY)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
    string(MAKE_C_IDENTIFIER "${folder}" folder)
    list(APPEND folders ${folder})
    list(APPEND in_${folder} ${source})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  foreach(folder ${folders})
    # Batches of about the same size, each at most the batch size.
    list(SORT in_${folder})
    list(LENGTH in_${folder} count)
    math(EXPR batches "(${count} + ${size} - 1) / ${size}")
    set(index 0)
    foreach(source ${in_${folder}})
      math(EXPR batch "${index} * ${batches} / ${count}")
      math(EXPR index "${index} + 1")
      set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                                  PROPERTIES UNITY_GROUP ${folder}_${batch})
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# tessaly_watch_folder(<folder> [RECURSE])
# CMake runs again once a file or folder is added to, removed from or renamed in <folder> (or, with
# RECURSE, in any folder below it), so that globbed lists stay current. The folders are inputs of
# the build files, whose times the build tool checks anyway: unlike CONFIGURE_DEPENDS, which runs
# every glob again at each build, a build with nothing to do starts at once. (An editor that saves
# by renaming a new file over the old one changes the folder too: the next build configures again.)
function(tessaly_watch_folder folder)
  cmake_parse_arguments(ARG "RECURSE" "" "" ${ARGN})
  set(folders ${folder})
  if(ARG_RECURSE)
    file(GLOB_RECURSE below LIST_DIRECTORIES true ${folder}/*)
    foreach(path ${below})
      if(IS_DIRECTORY ${path})
        list(APPEND folders ${path})
      endif()
    endforeach()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${folders})
endfunction()

# What the targets of a library folder link, and what those link in turn, as far as the folder sees
# them (an imported target is seen only in the folder that found it, unless found globally), once
# the folder's own CMakeLists.txt has run: one line for the folder, "src/<folder>: target;...",
# and one a target, "target: linked;...", appended to the global property TESSALY_LINKS, which
# the architecture check reads.
function(_tessaly_record_links)
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(lines "${folder}: ${targets}\n")
  set(pending ${targets})
  set(walked "")
  while(pending)
    list(POP_FRONT pending target)
    if(target IN_LIST walked)
      continue()
    endif()
    list(APPEND walked ${target})
    get_target_property(linked ${target} INTERFACE_LINK_LIBRARIES)
    if(NOT linked)
      set(linked "")
    endif()
    # What a static library links privately is still linked into every program that uses it.
    string(REGEX REPLACE "\\$<LINK_ONLY:([^>]*)>" "\\1" linked "${linked}")
    set(linked_targets "")
    foreach(item ${linked})
      if(TARGET ${item})
        list(APPEND linked_targets ${item})
        list(APPEND pending ${item})
      endif()
    endforeach()
    string(APPEND lines "${target}: ${linked_targets}\n")
  endwhile()
  set_property(GLOBAL APPEND_STRING PROPERTY TESSALY_LINKS "${lines}")
endfunction()

# tessaly_library(<name> [QT] DEPS <targets...>)
# One library per folder: every .cpp under the folder is a source (tessaly_watch_folder keeps the
# list current). A folder without sources yet is an interface library of its dependencies.
function(tessaly_library name)
  cmake_parse_arguments(ARG "QT;SHARED" "" "DEPS" ${ARGN})
  get_property(recorded DIRECTORY PROPERTY TESSALY_LINKS_RECORDED)
  if(NOT recorded)
    set_property(DIRECTORY PROPERTY TESSALY_LINKS_RECORDED ON)
    cmake_language(DEFER CALL _tessaly_record_links)
  endif()
  file(GLOB_RECURSE sources ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  tessaly_watch_folder(${CMAKE_CURRENT_SOURCE_DIR} RECURSE)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  # The screenshot program's folder is a program of its own.
  list(FILTER sources EXCLUDE REGEX "/screenshots/")
  if(sources)
    if(ARG_SHARED)
      add_library(${name} SHARED ${sources})
    else()
      add_library(${name} STATIC ${sources})
      set_property(GLOBAL APPEND PROPERTY TESSALY_STATIC_LIBRARIES ${name})
    endif()
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
    if(ARG_QT)
      set_target_properties(${name} PROPERTIES AUTOMOC ON)
      _tessaly_use_pch(${name} qt)
    else()
      _tessaly_use_pch(${name} core)
    endif()
    _tessaly_unity(${name} ${TESSALY_UNITY_BATCH_SIZE})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
  endif()
endfunction()

# The libraries of ours that <target...> link, however deeply.
function(_tessaly_our_libraries out)
  get_property(ours GLOBAL PROPERTY TESSALY_STATIC_LIBRARIES)
  set(pending ${ARGN})
  set(walked "")
  set(found "")
  while(pending)
    list(POP_FRONT pending item)
    if(item IN_LIST walked OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND walked ${item})
    if(item IN_LIST ours)
      list(APPEND found ${item})
    endif()
    get_target_property(linked ${item} INTERFACE_LINK_LIBRARIES)
    if(linked)
      string(REGEX REPLACE "\\$<LINK_ONLY:([^>]*)>" "\\1" linked "${linked}")
      list(APPEND pending ${linked})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# What every test program runs in: a test that forgets to point the data folder elsewhere still
# never writes to the real home, nor reaches the user's keyring.
set(TESSALY_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;TZ=UTC;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data-home;TESSALY_KEYRING=off")

# tessaly_test(<name> [QT] [SOURCES <files or globs>] DEPS <targets...>)
# One GoogleTest executable per test folder; CTest lists its cases one by one.
function(tessaly_test name)
  cmake_parse_arguments(ARG "QT" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  tessaly_watch_folder(${CMAKE_CURRENT_SOURCE_DIR} RECURSE)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} tessaly_test_support_qt GTest::gmock)
    _tessaly_use_pch(${name} qt_test)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} tessaly_test_support GTest::gmock GTest::gtest_main)
    _tessaly_use_pch(${name} test)
  endif()
  target_compile_options(${name} PRIVATE ${TESSALY_TEST_CODE_OPTIONS})
  # A test program's objects hold their own copy of every inline or template function of the
  # libraries they call, and the linker keeps the first copy it meets: the libraries come whole
  # before the objects, so that their copies, compiled as for the app, are the ones kept and tested
  # (tests/architecture/library_code_in_tests.py checks it).
  get_target_property(linked ${name} LINK_LIBRARIES)
  _tessaly_our_libraries(libraries ${linked})
  list(TRANSFORM libraries REPLACE "(.+)" "$<TARGET_FILE:\\1>")
  target_link_options(${name} PRIVATE LINKER:--whole-archive ${libraries} LINKER:--no-whole-archive)
  # For that check (the list is written by tests/CMakeLists.txt).
  set_property(GLOBAL APPEND_STRING PROPERTY TESSALY_TEST_PROGRAMS
               "$<TARGET_FILE:${name}>\t$<TARGET_OBJECTS:${name}>\t${libraries}\n")
  _tessaly_unity(${name} ${TESSALY_TEST_UNITY_BATCH_SIZE})
  if(DEFINED TESSALY_LINK_ALSO_${name}_LINKERS)
    # A deferred call reads its arguments when it runs: the name goes in as text.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _tessaly_link_also_with [[${name}]])")
  endif()
  # Below the interface: what the sanitized run covers (scripts/test-sanitized).
  set(labels "")
  if(NOT tessaly_ui IN_LIST ARG_DEPS AND NOT tessaly_app IN_LIST ARG_DEPS)
    set(labels below_ui)
    add_dependencies(tessaly_tests_below_ui ${name})
  endif()
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
       "set(tessaly_name ${name})
set(tessaly_program [==[$<TARGET_FILE:${name}>]==])
set(tessaly_dir [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(tessaly_cases [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_cases.cmake]==])
set(tessaly_environment [==[${TESSALY_TEST_ENVIRONMENT}]==])
set(tessaly_labels [==[${labels}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/TessalyTestCases.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# tessaly_link_also_with(<test program> FILTER <cases> LINKERS <linkers...>)
# Before the program's folder is added: once that folder is read, the objects of the test program
# are linked once more with each of the linkers this machine has (<program>_<linker>), and the
# cases <cases> (a GoogleTest filter) of each run as the test "<linker>.<program>". Each link is as
# a user's own linker flags would make it; the unwind table check reads these programs too.
function(tessaly_link_also_with target)
  cmake_parse_arguments(ARG "" "FILTER" "LINKERS" ${ARGN})
  set(TESSALY_LINK_ALSO_${target}_FILTER ${ARG_FILTER} PARENT_SCOPE)
  set(TESSALY_LINK_ALSO_${target}_LINKERS ${ARG_LINKERS} PARENT_SCOPE)
endfunction()

# Run at the end of the test program's own folder, where what it links is known by name.
function(_tessaly_link_also_with target)
  if(TESSALY_CHECK_ONLY)
    return()
  endif()
  include(CheckLinkerFlag)
  get_target_property(libraries ${target} LINK_LIBRARIES)
  get_target_property(options ${target} LINK_OPTIONS)
  if(NOT options)
    set(options "")
  endif()
  foreach(linker ${TESSALY_LINK_ALSO_${target}_LINKERS})
    check_linker_flag(CXX -fuse-ld=${linker} TESSALY_HAS_LINKER_${linker})
    if(NOT TESSALY_HAS_LINKER_${linker})
      continue()
    endif()
    set(program ${target}_${linker})
    add_executable(${program} $<TARGET_OBJECTS:${target}>)
    target_link_libraries(${program} PRIVATE ${libraries})
    target_link_options(${program} PRIVATE ${options} -fuse-ld=${linker})
    set_target_properties(${program} PROPERTIES LINKER_LANGUAGE CXX)
    add_test(NAME ${linker}.${target} COMMAND ${program} --gtest_filter=${TESSALY_LINK_ALSO_${target}_FILTER})
    set_tests_properties(${linker}.${target} PROPERTIES ENVIRONMENT "${TESSALY_TEST_ENVIRONMENT}")
  endforeach()
endfunction()
