# JUCE is compiled once into zorv_juce for the tools and tests; the plug-in compiles its own copy
# with its wrapper definitions. zorv_core sees only JUCE's headers and settings (zorv_juce_api), so
# it links into either without pulling a second copy of JUCE's sources.
set(ZORV_JUCE_MODULES
  juce::juce_audio_utils juce::juce_audio_processors juce::juce_audio_formats juce::juce_audio_devices
  juce::juce_audio_basics juce::juce_dsp juce::juce_opengl juce::juce_gui_extra juce::juce_gui_basics
  juce::juce_graphics juce::juce_data_structures juce::juce_events juce::juce_core)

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

add_library(zorv_juce STATIC)
target_link_libraries(zorv_juce PRIVATE ${ZORV_JUCE_MODULES}
  juce::juce_recommended_config_flags juce::juce_recommended_warning_flags
  PUBLIC juce::pkgconfig_JUCE_CURL_LINUX_DEPS juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
target_compile_definitions(zorv_juce PRIVATE ${ZORV_JUCE_DEFINITIONS})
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
