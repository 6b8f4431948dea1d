# JUCE's module headers are most of what a translation unit of ours costs to compile (seconds each,
# several hundred units per build kind). Targets of many units read them once, precompiled (building
# one costs about as much as five units save, so small targets go without). Only
# headers that change with the installed packages go in, so editing our own headers never
# invalidates a precompiled header.
set(ZORV_PRECOMPILED_HEADERS
  <juce_audio_processors/juce_audio_processors.h> <juce_dsp/juce_dsp.h>
  <algorithm> <array> <atomic> <cmath> <cstdint> <cstring> <functional> <map> <memory> <mutex> <string>
  <thread> <vector>)

# zorv_precompile(target [extra headers...])
function(zorv_precompile target)
  target_precompile_headers(${target} PRIVATE ${ZORV_PRECOMPILED_HEADERS} ${ARGN})
  # A compiler cache can reuse clang's precompiled headers only when they carry no timestamp.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()
