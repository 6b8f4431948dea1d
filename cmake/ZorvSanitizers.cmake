# Sanitizer and fuzzing builds of the library and the tests (the plug-in binaries are left out:
# they are the same objects and cost several minutes more to instrument).
#   -DZORV_SANITIZE=address   AddressSanitizer + UndefinedBehaviorSanitizer, no recovery
#   -DZORV_SANITIZE=thread    ThreadSanitizer
#   -DZORV_FUZZ=ON            libFuzzer targets (needs clang)
set(ZORV_SANITIZE "" CACHE STRING "address, thread or empty")
option(ZORV_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(ZORV_SANITIZE STREQUAL "address")
  # UndefinedBehaviorSanitizer checks what AddressSanitizer cannot see (overflowing and shifted integers,
  # float-to-int conversions out of range, bad enum and bool values, out-of-bounds indices of arrays of
  # known size, falling off a function). Left out: the null and object-size checks, whose faults
  # AddressSanitizer reports itself (a null access as a crash with its stack, an access past an object
  # as an overflow); alignment, which x86-64 and arm64 load either way; and the dynamic-type check of
  # every virtual call and downcast, which AddressSanitizer covers where it comes from a freed object
  # and which alone cost a third of the editor's instrumented compile.
  set(ZORV_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize=vptr,null,alignment,object-size
                           -fno-sanitize-recover=all -fno-omit-frame-pointer)
elseif(ZORV_SANITIZE STREQUAL "thread")
  set(ZORV_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT ZORV_SANITIZE STREQUAL "")
  message(FATAL_ERROR "ZORV_SANITIZE must be address, thread or empty")
endif()

if(ZORV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZORV_FUZZ needs clang")
  endif()
endif()

# zorv_fuzz_coverage(<target>...): the targets whose code the fuzzers explore carry libFuzzer's coverage
# counters. The unit tests do not, nor does the framework beyond the two modules that hold the parsers
# our targets feed (ZorvJuce.cmake): coverage elsewhere only steers the fuzzers away from the parsers,
# and it doubles what the framework costs to compile.
function(zorv_fuzz_coverage)
  if(ZORV_FUZZ)
    foreach(target IN LISTS ARGN)
      target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endforeach()
  endif()
endfunction()

if(ZORV_SANITIZER_FLAGS)
  # A report names file and line of every frame; that is all the debug information a run needs, and
  # line tables alone compile a tenth faster than full information.
  add_compile_options(${ZORV_SANITIZER_FLAGS} -gline-tables-only)
  # Tests that measure the process's own memory or time know they run instrumented.
  add_compile_definitions(ZORV_SANITIZED=1)
  add_link_options(${ZORV_SANITIZER_FLAGS})
  # Instrumented binaries are large: the LLVM linker links them several times faster than the default
  # one (the test binary in seconds instead of half a minute).
  find_program(ZORV_LLD NAMES ld.lld-14 ld.lld)
  if(ZORV_LLD AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_link_options(-fuse-ld=lld)
  endif()
  set(ZORV_BUILD_PLUGIN OFF CACHE BOOL "" FORCE)
  set(ZORV_HOSTING OFF CACHE BOOL "" FORCE)
endif()
