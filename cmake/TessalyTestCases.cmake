# Read by CTest for one GoogleTest program: lists its cases and adds one test per case.
# Our own listing rather than gtest_discover_tests: that one marks every test whose output says
# "[  SKIPPED ]" as skipped, and GoogleTest prints so for every case of a suite whose set-up
# failed, although the program fails. Here the exit code alone decides.
# Set by the caller: tessaly_name, tessaly_program, tessaly_dir, tessaly_cases (a cache of the
# listing), tessaly_environment, tessaly_labels.
if(NOT EXISTS "${tessaly_program}")
  add_test(${tessaly_name}_NOT_BUILT ${tessaly_name}_NOT_BUILT)
  return()
endif()

if(NOT EXISTS "${tessaly_cases}" OR NOT "${tessaly_cases}" IS_NEWER_THAN "${tessaly_program}")
  execute_process(COMMAND "${tessaly_program}" --gtest_list_tests
                  WORKING_DIRECTORY "${tessaly_dir}"
                  OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE result
                  TIMEOUT 120)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${tessaly_program} could not list its tests (${result}):\n${listing}${listing_errors}")
  endif()
  set(script "")
  set(names "")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+)\\.( |$)")
      set(suite "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  ([^ ]+)( |$)" AND DEFINED suite)
      set(case "${suite}.${CMAKE_MATCH_1}")
      if(NOT case MATCHES "(^|[./])DISABLED_")
        string(APPEND script "add_test([==[${case}]==] [==[${tessaly_program}]==] [==[--gtest_filter=${case}]==])\n")
        string(APPEND names " [==[${case}]==]")
      endif()
    endif()
  endforeach()
  if(names)
    string(APPEND script "set_tests_properties(${names} PROPERTIES\n"
                         "  WORKING_DIRECTORY [==[${tessaly_dir}]==]\n"
                         "  ENVIRONMENT [==[${tessaly_environment}]==]\n"
                         "  LABELS [==[${tessaly_labels}]==])\n")
  endif()
  file(WRITE "${tessaly_cases}" "${script}")
endif()
include("${tessaly_cases}")
