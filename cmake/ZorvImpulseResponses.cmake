# The cabinet and room impulse responses are synthetic: zorv-irgen writes them at build time and
# they are embedded as binary data (never committed). The file list is the generator's naming:
# prefix + microphone code + "2.wav" for each of 7 cabinets and 8 microphones, and the room.
add_executable(zorv-irgen
  ${CMAKE_SOURCE_DIR}/tools/zorv-irgen/main.cpp ${CMAKE_SOURCE_DIR}/tools/zorv-irgen/ImpulseResponseDesign.cpp)
target_link_libraries(zorv-irgen PRIVATE zorv_juce zorv_juce_api)

set(ZORV_IR_DIR ${CMAKE_BINARY_DIR}/impulse-responses)
set(ZORV_IR_FILES ${ZORV_IR_DIR}/RoomRecto87.wav)
foreach(cab 57Deluxe 65Twin JC120 1960A 1960B Recto Rectifier)
  foreach(mic 57 421 87 414 414s 609 121 160)
    list(APPEND ZORV_IR_FILES ${ZORV_IR_DIR}/${cab}${mic}2.wav)
  endforeach()
endforeach()
add_custom_command(OUTPUT ${ZORV_IR_FILES}
  COMMAND zorv-irgen ${ZORV_IR_DIR}
  DEPENDS zorv-irgen
  COMMENT "Generating the cabinet and room impulse responses")
# juce_add_binary_data wants its files to exist when configuring and then depends only on its file
# list: empty stand-ins satisfy the first, and the appended dependency makes the real files (written
# by the generator before juceaide runs) the ones that get embedded.
file(MAKE_DIRECTORY ${ZORV_IR_DIR})
foreach(ir IN LISTS ZORV_IR_FILES)
  if(NOT EXISTS ${ir})
    file(TOUCH ${ir})
  endif()
endforeach()
juce_add_binary_data(zorv_impulse_responses
  HEADER_NAME ZorvImpulseResponses.h NAMESPACE ZorvIR SOURCES ${ZORV_IR_FILES})
set_target_properties(zorv_impulse_responses PROPERTIES POSITION_INDEPENDENT_CODE ON)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_zorv_impulse_responses/JuceLibraryCode/BinaryData1.cpp
  APPEND DEPENDS ${ZORV_IR_FILES})
