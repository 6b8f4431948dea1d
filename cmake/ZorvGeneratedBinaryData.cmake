# juce_add_binary_data for files that the build itself makes. Two gaps of the JUCE function are
# closed here: it insists that its files exist when CMake configures (files still missing get an
# empty stand-in dated 1970, older than anything that makes them, so the build's own rule always
# replaces it), and its encoding step depends only on the list of file names, not on the files
# (so a changed picture or font would never reach the binary).
function(zorv_add_generated_binary_data target namespace header)
  zorv_import_binary_data(imported ${target} ${header} ${ARGN})
  if(imported)
    return()
  endif()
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

# zorv_import_binary_data(<out var> <target> <header> <files...>): a sanitizer build whose files are
# the release build's takes the release build's compiled library of them as it is. Plain data needs no
# instrumentation, and its hundreds of small units cost a sixth of an instrumented build.
function(zorv_import_binary_data out_var target header first)
  set(${out_var} FALSE PARENT_SCOPE)
  if(NOT ZORV_GENERATED_FROM)
    return()
  endif()
  file(RELATIVE_PATH here ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  set(library ${ZORV_GENERATED_FROM}/${here}/lib${target}.a)
  set(headers ${ZORV_GENERATED_FROM}/${here}/juce_binarydata_${target}/JuceLibraryCode)
  string(FIND "${first}" "${ZORV_GENERATED_FROM}/" at)
  if(at EQUAL 0 AND EXISTS ${library} AND EXISTS ${headers}/${header})
    add_library(${target} STATIC IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${library} INTERFACE_INCLUDE_DIRECTORIES ${headers})
    set(${out_var} TRUE PARENT_SCOPE)
  endif()
endfunction()

# A sanitizer build embeds what the release build's generators wrote (-DZORV_GENERATED_FROM=<release
# build tree>) instead of building the generators instrumented and running them again: the files are
# the same, and the instrumented runs cost minutes. A file the other tree lacks (or holds only as an
# empty stand-in) makes this build generate its own.
set(ZORV_GENERATED_FROM "" CACHE PATH "A build tree whose generated files this build embeds")

# zorv_generated_files(<files variable> <shared variable> <subfolder> <file names...>)
function(zorv_generated_files files_var shared_var subdir)
  set(shared FALSE)
  if(ZORV_GENERATED_FROM)
    set(shared TRUE)
    foreach(name IN LISTS ARGN)
      set(size 0)
      if(EXISTS ${ZORV_GENERATED_FROM}/${subdir}/${name})
        file(SIZE ${ZORV_GENERATED_FROM}/${subdir}/${name} size)
      endif()
      if(size EQUAL 0)
        set(shared FALSE)
      endif()
    endforeach()
  endif()
  set(root ${CMAKE_BINARY_DIR})
  if(shared)
    set(root ${ZORV_GENERATED_FROM})
  endif()
  list(TRANSFORM ARGN PREPEND ${root}/${subdir}/ OUTPUT_VARIABLE files)
  if(shared)
    # Should the other tree lose them, configuring again makes this build generate its own.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files})
  endif()
  set(${files_var} ${files} PARENT_SCOPE)
  set(${shared_var} ${shared} PARENT_SCOPE)
endfunction()
