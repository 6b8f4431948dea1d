# juce_add_binary_data for files that the build itself makes. Two gaps of the JUCE function are
# closed here: it insists that its files exist when CMake configures (files still missing get an
# empty stand-in dated 1970, older than anything that makes them, so the build's own rule always
# replaces it), and its encoding step depends only on the list of file names, not on the files
# (so a changed picture or font would never reach the binary).
function(zorv_add_generated_binary_data target namespace header)
  foreach(path IN LISTS ARGN)
    if(NOT EXISTS ${path})
      get_filename_component(folder ${path} DIRECTORY)
      file(MAKE_DIRECTORY ${folder})
      execute_process(COMMAND touch -d @0 ${path})
    endif()
  endforeach()
  juce_add_binary_data(${target} HEADER_NAME ${header} NAMESPACE ${namespace} SOURCES ${ARGN})
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode/BinaryData1.cpp
    APPEND DEPENDS ${ARGN})
endfunction()
