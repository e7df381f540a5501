# Run by CTest as it starts (a TEST_INCLUDE_FILES script): adds one test for each suite of a test
# program, so that a suite's tests share one process, with its sanitizers, SDL and Mesa started
# once. `ctest -L <Folder>` and `-R <Suite>` choose among them; a single test is chosen with the
# program's --gtest_filter. The program's list is read again only when the program or these scripts are newer.
#
# Set by the including script: SUITE_PROGRAM, SUITE_LABEL, SUITE_FOLDER (the working folder),
# SUITE_SECONDS_PER_TEST (the time a suite is given for each of its tests, at least 300 seconds in all;
# the longest limits start first, until CTest has timed the suites itself) and SUITE_CACHE.
if(NOT EXISTS "${SUITE_PROGRAM}")
  add_test(${SUITE_LABEL}_NOT_BUILT ${SUITE_PROGRAM})
  set_tests_properties(${SUITE_LABEL}_NOT_BUILT PROPERTIES LABELS ${SUITE_LABEL})
  return()
endif()

if("${SUITE_PROGRAM}" IS_NEWER_THAN "${SUITE_CACHE}" OR "${CMAKE_PARENT_LIST_FILE}" IS_NEWER_THAN "${SUITE_CACHE}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${SUITE_CACHE}")
  execute_process(COMMAND "${SUITE_PROGRAM}" --gtest_list_tests
                  WORKING_DIRECTORY "${SUITE_FOLDER}"
                  OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 120)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${SUITE_PROGRAM} could not list its tests: ${result}\n${listing}")
  endif()
  # A suite's line starts at the margin and ends its name with a dot, its tests' lines are indented
  # beneath it; the printed parameters after "  # " are dropped first, for they may hold anything.
  string(REGEX REPLACE "  # [^\n]*" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(text "")
  set(suite "")
  set(count 0)
  foreach(line IN LISTS lines ITEMS "")
    if(line MATCHES "^  ")
      math(EXPR count "${count} + 1")
      continue()
    endif()
    if(suite)
      math(EXPR limit "${count} * ${SUITE_SECONDS_PER_TEST}")
      if(limit LESS 300)
        set(limit 300)
      endif()
      string(APPEND text "add_test([==[${SUITE_LABEL}.${suite}]==] [==[${SUITE_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
             "set_tests_properties([==[${SUITE_LABEL}.${suite}]==] PROPERTIES LABELS ${SUITE_LABEL} TIMEOUT ${limit} COST ${limit}"
             " WORKING_DIRECTORY [==[${SUITE_FOLDER}]==])\n")
    endif()
    set(suite "")
    set(count 0)
    if(line MATCHES "^([^ #][^ ]*)\\.")
      set(suite "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  file(WRITE "${SUITE_CACHE}" "${text}")
endif()
include("${SUITE_CACHE}")
