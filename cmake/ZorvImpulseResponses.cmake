# The cabinet and room impulse responses are synthetic: zorv-irgen writes them at build time and
# they are embedded as binary data (never committed). The file list is the generator's naming:
# prefix + microphone code + "2.wav" for each of 7 cabinets and 8 microphones, the room and the four reverbs.
include(${CMAKE_SOURCE_DIR}/cmake/ZorvGeneratedBinaryData.cmake)

set(ZORV_IR_NAMES RoomRecto87.wav SmallHall01SMS.wav Room01F.wav Hall01NXS.wav LargeHall01L.wav)
foreach(cab 57Deluxe 65Twin JC120 1960A 1960B Recto Rectifier)
  foreach(mic 57 421 87 414 414s 609 121 160)
    list(APPEND ZORV_IR_NAMES ${cab}${mic}2.wav)
  endforeach()
endforeach()
zorv_generated_files(ZORV_IR_FILES ZORV_IR_SHARED impulse-responses ${ZORV_IR_NAMES})

if(NOT ZORV_IR_SHARED)
  add_executable(zorv-irgen
    ${CMAKE_SOURCE_DIR}/tools/zorv-irgen/main.cpp ${CMAKE_SOURCE_DIR}/tools/zorv-irgen/ImpulseResponseDesign.cpp)
  target_link_libraries(zorv-irgen PRIVATE zorv_juce zorv_juce_api)
  add_custom_command(OUTPUT ${ZORV_IR_FILES}
    COMMAND zorv-irgen ${CMAKE_BINARY_DIR}/impulse-responses
    DEPENDS zorv-irgen
    COMMENT "Generating the cabinet and room impulse responses")
endif()
zorv_add_generated_binary_data(zorv_impulse_responses ZorvIR ZorvImpulseResponses.h ${ZORV_IR_FILES})
set_target_properties(zorv_impulse_responses PROPERTIES POSITION_INDEPENDENT_CODE ON)
