# JUCE's modules are compiled once per build kind. Their sources leave JUCE's interface targets (which
# would compile them again into every target that links one) and go into two static libraries:
#   zorv_juce_base  every module below the processor layer, with the plug-in's own settings when the
#                   plug-in is built, so that the plug-in, the tools and the tests share one copy;
#   zorv_juce       the processor and audio-utility modules with plug-in hosting, for the tools and
#                   tests (the plug-in compiles those two itself, without hosting).
# zorv_core sees only JUCE's headers and settings (zorv_juce_api), so it links into either.
set(ZORV_JUCE_BASE_MODULES
  juce_audio_devices juce_audio_formats juce_audio_basics juce_dsp juce_opengl juce_gui_extra juce_gui_basics
  juce_graphics juce_data_structures juce_events juce_core)
set(ZORV_JUCE_PROCESSOR_MODULES juce_audio_utils juce_audio_processors)
set(ZORV_JUCE_MODULES)
foreach(mod IN LISTS ZORV_JUCE_PROCESSOR_MODULES ZORV_JUCE_BASE_MODULES)
  list(APPEND ZORV_JUCE_MODULES juce::${mod})
endforeach()

# zorv_juce_module_sources(<out variable> <module>...): the sources JUCE would build for the modules.
function(zorv_juce_module_sources out_var)
  set(sources)
  foreach(mod IN LISTS ARGN)
    get_target_property(mod_sources ${mod} INTERFACE_JUCE_MODULE_SOURCES)
    list(APPEND sources ${mod_sources})
  endforeach()
  set(${out_var} ${sources} PARENT_SCOPE)
endfunction()
foreach(mod IN LISTS ZORV_JUCE_PROCESSOR_MODULES ZORV_JUCE_BASE_MODULES)
  set_property(TARGET ${mod} PROPERTY INTERFACE_SOURCES "")
endforeach()
zorv_juce_module_sources(ZORV_JUCE_BASE_SOURCES ${ZORV_JUCE_BASE_MODULES})
zorv_juce_module_sources(ZORV_JUCE_PROCESSOR_SOURCES ${ZORV_JUCE_PROCESSOR_MODULES})

# Under a sanitizer some of the framework's modules are the release build's own objects
# (-DZORV_GENERATED_FROM=<release build tree>, which compiled them already), uninstrumented.
# Under AddressSanitizer: the drawing and windowing modules (a third of the instrumented build's
# framework), the DSP module and the audio devices. That is sound: AddressSanitizer's allocator and its
# checks of the C library's memory calls still see every block they allocate or copy, every access our
# code makes (into their memory too) is checked, and no byte the fuzzers or the parsers read reaches
# them. What goes unchecked is an access that code makes itself. The modules that read outside data
# (text, XML, MIDI, audio files, state) and the processor layer stay instrumented.
# Under ThreadSanitizer: the modules that start no thread and hand nothing between threads themselves
# (the DSP module, the audio buffers and MIDI, the audio file readers, the audio devices, which no
# test opens, and the extra widgets), half of its instrumented framework. Where they lock, they lock
# through juce_core's mutexes, which the sanitizer sees whoever calls them; an access they make
# themselves goes unseen, never reported falsely. The core, the message loop, the data structures,
# the windowing, OpenGL and the processor layer, which run and synchronise the threads, stay
# instrumented: code the sanitizer cannot see synchronise would make it report races that are not.
set(ZORV_JUCE_RELEASE_MODULES)
if(ZORV_SANITIZE STREQUAL "address")
  set(ZORV_JUCE_RELEASE_MODULES juce_gui_basics juce_graphics juce_gui_extra juce_opengl juce_dsp juce_audio_devices)
elseif(ZORV_SANITIZE STREQUAL "thread")
  set(ZORV_JUCE_RELEASE_MODULES juce_dsp juce_audio_basics juce_audio_formats juce_audio_devices juce_gui_extra)
endif()
if(ZORV_GENERATED_FROM)
  foreach(mod IN LISTS ZORV_JUCE_RELEASE_MODULES)
    zorv_juce_module_sources(mod_sources juce::${mod})
    set(objects)
    foreach(source IN LISTS mod_sources)
      list(APPEND objects ${ZORV_GENERATED_FROM}/CMakeFiles/zorv_juce_base.dir${source}.o)
    endforeach()
    set(found TRUE)
    foreach(object IN LISTS objects)
      if(NOT EXISTS ${object})
        set(found FALSE)
      endif()
    endforeach()
    if(found)
      list(REMOVE_ITEM ZORV_JUCE_BASE_SOURCES ${mod_sources})
      list(APPEND ZORV_JUCE_BASE_SOURCES ${objects})
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${objects})
    endif()
  endforeach()
endif()

# Settings every copy of JUCE in this project shares, so that class layouts agree.
set(ZORV_JUCE_DEFINITIONS
  JUCE_WEB_BROWSER=0 JUCE_USE_CURL=1 JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0
  JUCE_MODAL_LOOPS_PERMITTED=0 JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_REPORT_APP_USAGE=0
  JUCE_STRICT_REFCOUNTEDPOINTER=1)


# VST2 comes from Debian's fst headers behind our own two-line shim. fst declares two trailing arrays
# as flexible while JUCE sizes them (8 speakers, 2 events): build against a copy that says so. The
# plug-in's VST2 client and the hosting tools use the same copy.
set(ZORV_FST_DIR ${CMAKE_BINARY_DIR}/fst)
file(READ /usr/include/pluginterfaces/fst/fst.h ZORV_FST_TEXT)
string(REPLACE "t_fstEvent*events[];" "t_fstEvent*events[2];" ZORV_FST_TEXT "${ZORV_FST_TEXT}")
string(REPLACE "t_fstSpeakerProperties speakers[];" "t_fstSpeakerProperties speakers[8];" ZORV_FST_TEXT "${ZORV_FST_TEXT}")
# Written only when it differs, so that configuring again does not rebuild what includes it.
set(ZORV_FST_COPY ${ZORV_FST_DIR}/pluginterfaces/fst/fst.h)
set(ZORV_FST_WRITTEN "")
if(EXISTS ${ZORV_FST_COPY})
  file(READ ${ZORV_FST_COPY} ZORV_FST_WRITTEN)
endif()
if(NOT ZORV_FST_WRITTEN STREQUAL ZORV_FST_TEXT)
  file(WRITE ${ZORV_FST_COPY} "${ZORV_FST_TEXT}")
endif()

add_library(zorv_juce_base STATIC ${ZORV_JUCE_BASE_SOURCES})
target_link_libraries(zorv_juce_base PRIVATE ${ZORV_JUCE_MODULES}
  juce::juce_recommended_config_flags juce::juce_recommended_warning_flags
  PUBLIC juce::pkgconfig_JUCE_CURL_LINUX_DEPS juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
target_compile_definitions(zorv_juce_base PRIVATE ${ZORV_JUCE_DEFINITIONS})
if(ZORV_BUILD_PLUGIN)
  # Exactly what the plug-in's shared code is compiled with (its name for JACK and screen readers
  # among them), and its symbols stay inside the plug-in binaries.
  target_compile_definitions(zorv_juce_base PRIVATE $<TARGET_PROPERTY:ZORV,COMPILE_DEFINITIONS>)
  set_target_properties(zorv_juce_base PROPERTIES CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden
                                                  VISIBILITY_INLINES_HIDDEN ON)
endif()

add_library(zorv_juce STATIC ${ZORV_JUCE_PROCESSOR_SOURCES})
target_link_libraries(zorv_juce PRIVATE ${ZORV_JUCE_MODULES}
  juce::juce_recommended_config_flags juce::juce_recommended_warning_flags
  PUBLIC zorv_juce_base)
target_compile_definitions(zorv_juce PRIVATE ${ZORV_JUCE_DEFINITIONS})
# Under a sanitizer the framework is what the tests stand on, not what they examine: at -O1 its largest
# files compile a fifth faster on a cold machine, and every access is still instrumented. Its undefined
# behaviour checks are left out too (they doubled its compile time and judge code we do not change):
# AddressSanitizer still checks every access it makes on our behalf.
if(ZORV_SANITIZE)
  target_compile_options(zorv_juce_base PRIVATE -O1)
  target_compile_options(zorv_juce PRIVATE -O1)
endif()
# The fuzz targets feed the framework's own parsers (XML, text and streams in juce_core, standard
# MIDI files in juce_audio_basics): those two modules carry coverage counters too, so that the fuzzers
# can steer into them. The other modules hold no parser our targets reach, and counters there would
# only cost compile time.
if(ZORV_FUZZ)
  set(ZORV_JUCE_FUZZED_SOURCES ${ZORV_JUCE_BASE_SOURCES})
  list(FILTER ZORV_JUCE_FUZZED_SOURCES INCLUDE REGEX "/(juce_core|juce_audio_basics)/[^/]*\\.(cpp|mm)$")
  set_source_files_properties(${ZORV_JUCE_FUZZED_SOURCES} PROPERTIES COMPILE_OPTIONS -fsanitize=fuzzer-no-link)
endif()
if(ZORV_SANITIZE STREQUAL "address")
  target_compile_options(zorv_juce_base PRIVATE -fno-sanitize=undefined)
  target_compile_options(zorv_juce PRIVATE -fno-sanitize=undefined)
endif()
if(ZORV_HOSTING)
  set(ZORV_HOSTING_DEFINITIONS JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_LV2=1 JUCE_PLUGINHOST_VST=1)
  target_compile_definitions(zorv_juce PRIVATE ${ZORV_HOSTING_DEFINITIONS})
  target_include_directories(zorv_juce PRIVATE ${ZORV_FST_DIR} ${CMAKE_SOURCE_DIR}/platform/vst2)
  # JUCE's VST2 host declares "struct AEffect" itself; FST2VST gives fst's effect struct that name.
  target_compile_definitions(zorv_juce PRIVATE FST2VST)
  # The hosting switches are public for the tools that host the built plug-in.
  target_compile_definitions(zorv_juce INTERFACE ${ZORV_HOSTING_DEFINITIONS})
endif()

add_library(zorv_juce_api INTERFACE)
target_include_directories(zorv_juce_api INTERFACE ${JUCE_MODULES_DIR})
target_compile_definitions(zorv_juce_api INTERFACE ${ZORV_JUCE_DEFINITIONS} JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1)
foreach(mod IN LISTS ZORV_JUCE_MODULES)
  string(REPLACE "juce::" "" mod_name ${mod})
  target_compile_definitions(zorv_juce_api INTERFACE JUCE_MODULE_AVAILABLE_${mod_name}=1)
endforeach()
