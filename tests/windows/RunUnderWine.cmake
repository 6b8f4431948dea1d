# Runs the Windows test program under Wine in a fresh prefix of its own, so that no run sees another's
# registry or files, and ends that prefix's Wine server afterwards. A passing run removes its prefix.
#   cmake -DPROGRAM=<exe> -DWINE=<wine64> -DWINESERVER=<wineserver> -DPREFIX=<folder> -P RunUnderWine.cmake
# Without the program (no cross compiler) or without Wine it says it skipped.
if(NOT PROGRAM OR NOT EXISTS "${PROGRAM}")
  message("Skipped: no Windows test program (the MinGW-w64 cross compiler and its zlib, packages "
          "g++-mingw-w64-x86-64-posix and libz-mingw-w64-dev)")
  return()
endif()
if(NOT WINE OR NOT EXISTS "${WINE}")
  message("Skipped: no Wine (package wine64)")
  return()
endif()

file(REMOVE_RECURSE "${PREFIX}")
set(ENV{WINEPREFIX} "${PREFIX}")
set(ENV{WINEDEBUG} "-all")
execute_process(COMMAND "${WINE}" "${PROGRAM}" RESULT_VARIABLE result)
if(WINESERVER)
  execute_process(COMMAND "${WINESERVER}" -k ERROR_QUIET)
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The Windows tests failed under Wine: ${result} (their prefix stays in ${PREFIX})")
endif()
# A prefix holds a copy of Wine's Windows (about 700 MB): the next run makes its own anyway.
file(REMOVE_RECURSE "${PREFIX}")
