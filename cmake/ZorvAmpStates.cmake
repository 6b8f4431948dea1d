# The warm-start documents of the Mesa Double's triode stages: zorv-ampstates settles each stage
# at build time and the documents are embedded as binary data (never committed). The generator
# compiles the circuit sources itself, with a stand-in that has no documents, since the product
# library embeds its output.
include(${CMAKE_SOURCE_DIR}/cmake/ZorvGeneratedBinaryData.cmake)

set(ZORV_AMP_STATES_RATES 176400 192000 352800 384000)
set(ZORV_AMP_STATES_NAMES)
foreach(rate IN LISTS ZORV_AMP_STATES_RATES)
  set(ZORV_AMP_STATES_NAMES_${rate})
  foreach(name ch1_v1a_${rate}_psh ch1_v1a_${rate}_cln ch1_v2a_${rate}_psh ch1_v2a_${rate}_cln ch3_v2a_${rate}
               ch3_v1a_${rate}_raw ch3_v1a_${rate}_noraw)
    list(APPEND ZORV_AMP_STATES_NAMES_${rate} DualRectifier_${name}.xml)
  endforeach()
  list(APPEND ZORV_AMP_STATES_NAMES ${ZORV_AMP_STATES_NAMES_${rate}})
endforeach()
zorv_generated_files(ZORV_AMP_STATES_FILES ZORV_AMP_STATES_SHARED amp-states ${ZORV_AMP_STATES_NAMES})

if(NOT ZORV_AMP_STATES_SHARED)
  add_executable(zorv-ampstates
    ${CMAKE_SOURCE_DIR}/tools/zorv-ampstates/main.cpp ${CMAKE_SOURCE_DIR}/tools/zorv-ampstates/NoStates.cpp
    ${CMAKE_SOURCE_DIR}/dsp/circuits/WaveDigitalFilter.cpp ${CMAKE_SOURCE_DIR}/dsp/circuits/WdfLinearForm.cpp ${CMAKE_SOURCE_DIR}/dsp/circuits/TriodeWdf.cpp
    ${CMAKE_SOURCE_DIR}/platform/NXBoundedSemaphore.cpp ${CMAKE_SOURCE_DIR}/platform/NXSemaphorePosix.cpp
    ${CMAKE_SOURCE_DIR}/dsp/amps/DualRectifierToneStacks.cpp ${CMAKE_SOURCE_DIR}/dsp/amps/DualRectifierTubeStages.cpp)
  target_include_directories(zorv-ampstates PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(zorv-ampstates PRIVATE zorv_juce zorv_juce_api)
  # One run per rate, so that the build settles them side by side (a minute of work in all).
  foreach(rate IN LISTS ZORV_AMP_STATES_RATES)
    list(TRANSFORM ZORV_AMP_STATES_NAMES_${rate} PREPEND ${CMAKE_BINARY_DIR}/amp-states/ OUTPUT_VARIABLE files)
    add_custom_command(OUTPUT ${files}
      COMMAND zorv-ampstates ${CMAKE_BINARY_DIR}/amp-states ${rate}
      DEPENDS zorv-ampstates
      COMMENT "Settling the Mesa Double's tube stages at ${rate} Hz for their warm-start documents")
  endforeach()
endif()
zorv_add_generated_binary_data(zorv_amp_states BinaryDataAmpStates ZorvAmpStates.h ${ZORV_AMP_STATES_FILES})
set_target_properties(zorv_amp_states PROPERTIES POSITION_INDEPENDENT_CODE ON)
