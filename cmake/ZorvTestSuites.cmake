# The unit tests run one process per test suite: starting the instrumented test binary costs about
# half a second, which paid for each of a thousand tests was most of a sanitizer run on two cores.
#
# ThreadSanitizer only finds faults in tests that start a thread. The AddressSanitizer run (or a
# release run) lists them (tests/support/UnitTestMain.cpp); a ThreadSanitizer build given that list
# with -DZORV_THREADED_TESTS_LIST=<file> runs just the suites that hold such a test, whole (a sibling
# may use a thread an earlier test of the suite started), and compiles just their files and those
# that hold no test at all (fixtures and helpers). Without the list every suite runs.
set(ZORV_THREADED_TESTS_LIST "" CACHE FILEPATH "The list of unit tests that start a thread")
#
# Every unit test runs under AddressSanitizer, which is also an optimised build. A release build
# given -DZORV_UNIT_TESTS=unsanitized compiles and runs only the test files that measure what a
# sanitizer hides (memory, loudness) and skip themselves under one, with the files that hold no test.
set(ZORV_UNIT_TESTS "all" CACHE STRING "all, or unsanitized: only the tests a sanitizer build skips")

# "Prefix/Suite.Name/Parameter" or "Suite.Name" -> "Suite", for every line of <lines var>.
function(zorv_suite_names lines_var out_var)
  set(suites)
  foreach(name IN LISTS ${lines_var})
    string(REGEX REPLACE "\\..*" "" suite "${name}")
    string(REGEX REPLACE ".*/" "" suite "${suite}")
    list(APPEND suites ${suite})
  endforeach()
  list(REMOVE_DUPLICATES suites)
  set(${out_var} ${suites} PARENT_SCOPE)
endfunction()

# zorv_test_suites(<sources var> <suites out var>): the suites the sources define; under
# ThreadSanitizer with the list, only the threaded ones, and <sources var> shrinks to their files;
# likewise for the release build of only the tests a sanitizer build skips.
function(zorv_test_suites sources_var suites_var)
  set(unsanitized_only FALSE)
  if(ZORV_UNIT_TESTS STREQUAL "unsanitized" AND NOT ZORV_SANITIZE)
    set(unsanitized_only TRUE)
  elseif(NOT ZORV_UNIT_TESTS STREQUAL "all")
    message(FATAL_ERROR "ZORV_UNIT_TESTS must be all, or unsanitized in a build without a sanitizer")
  endif()
  set(threaded_only FALSE)
  if(ZORV_SANITIZE STREQUAL "thread" AND EXISTS "${ZORV_THREADED_TESTS_LIST}")
    set(threaded_only TRUE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZORV_THREADED_TESTS_LIST})
    file(STRINGS ${ZORV_THREADED_TESTS_LIST} names)
    zorv_suite_names(names threaded)
  endif()

  set(kept)
  set(suites)
  foreach(source IN LISTS ${sources_var})
    file(STRINGS ${source} lines REGEX "TEST(_F|_P)?\\([ \t]*[A-Za-z0-9_]+[ \t]*,")
    set(keep TRUE)
    if(lines AND threaded_only)
      set(keep FALSE)
    endif()
    if(lines AND unsanitized_only)
      file(STRINGS ${source} skips REGEX "ZORV_SANITIZED|_sanitizer\\)")
      if(NOT skips)
        continue()
      endif()
    endif()
    foreach(line IN LISTS lines)
      string(REGEX MATCH "TEST(_F|_P)?\\([ \t]*([A-Za-z0-9_]+)" found "${line}")
      set(suite ${CMAKE_MATCH_2})
      if(NOT threaded_only OR suite IN_LIST threaded)
        set(keep TRUE)
        list(APPEND suites ${suite})
      endif()
    endforeach()
    if(keep)
      list(APPEND kept ${source})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  list(LENGTH ${sources_var} all)
  list(LENGTH kept count)
  if(threaded_only)
    message(STATUS "ThreadSanitizer: ${count} of ${all} test files hold a test that starts a thread")
  elseif(unsanitized_only)
    message(STATUS "Unit tests: ${count} of ${all} test files, those a sanitizer build skips")
  endif()
  set(${sources_var} ${kept} PARENT_SCOPE)
  set(${suites_var} ${suites} PARENT_SCOPE)
endfunction()
