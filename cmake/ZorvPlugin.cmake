# The plug-in in every format this platform can build: VST3, VST2, LV2 and Standalone.
# Audio Unit and AAX need Apple's and Avid's SDKs, which do not exist here.

juce_set_vst2_sdk_path(${CMAKE_SOURCE_DIR}/platform/vst2)

set(ZORV_HOMEPAGE "http://kestro-zorv.example.org")
set(ZORV_LV2_URI "${ZORV_HOMEPAGE}/plugins/zorv")

juce_add_plugin(ZORV
  PRODUCT_NAME "ZORV"
  PLUGIN_NAME "Kestro Zorv"
  VERSION 3.2.0
  COMPANY_NAME "Norvox"
  COMPANY_WEBSITE "${ZORV_HOMEPAGE}"
  COMPANY_EMAIL "support@kestro-zorv.example.org"
  DESCRIPTION "Sampled electric guitar: plays recorded guitar notes as a guitarist would, with strummer, riffer, tab player, amp and effects"
  PLUGIN_MANUFACTURER_CODE Nvxd
  PLUGIN_CODE Zorv
  IS_SYNTH TRUE
  NEEDS_MIDI_INPUT TRUE
  NEEDS_MIDI_OUTPUT TRUE
  IS_MIDI_EFFECT FALSE
  EDITOR_WANTS_KEYBOARD_FOCUS TRUE
  VST3_CATEGORIES Instrument Synth
  VST2_CATEGORY kPlugCategSynth
  LV2URI ${ZORV_LV2_URI}
  COPY_PLUGIN_AFTER_BUILD FALSE
  NEEDS_CURL TRUE
  FORMATS VST3 VST LV2 Standalone)

target_sources(ZORV PRIVATE $<TARGET_OBJECTS:zorv_core_objects>)
target_include_directories(ZORV PRIVATE ${ZORV_FST_DIR})
target_compile_definitions(ZORV PUBLIC ${ZORV_JUCE_DEFINITIONS}
  "JucePlugin_LV2URI=\"${ZORV_LV2_URI}\""
  # The VST3 build is its own plug-in, not a stand-in for the VST2 one.
  JUCE_VST3_CAN_REPLACE_VST2=0
  # The Standalone offers JACK beside ALSA (headers from libjack-dev; JUCE loads libjack at run time).
  JUCE_JACK=1)
# The processor and audio-utility modules are the plug-in's own (its wrappers' settings, no hosting);
# every module below them comes compiled from zorv_juce_base.
target_sources(ZORV PRIVATE ${ZORV_JUCE_PROCESSOR_SOURCES})
target_link_libraries(ZORV
  PRIVATE ${ZORV_JUCE_MODULES} zorv_juce_base stk zorv_impulse_responses zorv_amp_states
  PUBLIC juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)

# Each binary exports its format's entry points and nothing else. A host's scan pays the loader for
# every exported symbol that the binary's own code refers to (thousands of look-ups through every
# library in the process), and two of our binaries loaded in one process (the VST3 build beside the
# LV2 one) would bind each other's inline statics.
set(ZORV_ENTRY_POINTS_VST3 GetPluginFactory ModuleEntry ModuleExit)
set(ZORV_ENTRY_POINTS_VST VSTPluginMain main)
set(ZORV_ENTRY_POINTS_LV2 lv2_descriptor lv2ui_descriptor)
# A host that destroys its last instance may close the binary, and the next instance would then load
# it again with its relocations and static initialisers: every binary stays open once loaded.
foreach(format VST3 VST LV2)
  list(JOIN ZORV_ENTRY_POINTS_${format} "; " entry_points)
  set(exports ${CMAKE_CURRENT_BINARY_DIR}/ZORV_${format}.exports)
  file(CONFIGURE OUTPUT ${exports} CONTENT "{\n  global: ${entry_points};\n  local: *;\n};\n")
  target_link_options(ZORV_${format} PRIVATE -Wl,-z,nodelete -Wl,--version-script=${exports})
  set_property(TARGET ZORV_${format} APPEND PROPERTY LINK_DEPENDS ${exports})
endforeach()

# The Standalone runs JUCE's application with our additions (shell/standalone): the wrapper takes it
# from there instead of defining its own.
target_sources(ZORV_Standalone PRIVATE ${CMAKE_SOURCE_DIR}/shell/standalone/Zorv3StandaloneApp.cpp
                                       ${CMAKE_SOURCE_DIR}/shell/standalone/NXJackMidiInput.cpp
                                       ${CMAKE_SOURCE_DIR}/shell/standalone/NXDeviceNotice.cpp)
# Its JACK MIDI input loads libjack at run time, as JUCE's JACK device does.
target_link_libraries(ZORV_Standalone PRIVATE ${CMAKE_DL_LIBS})
target_include_directories(ZORV_Standalone PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(ZORV_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)

# LV2 hosts get a control port for each parameter: our entry points wrap JUCE's LV2 client, whose
# own entry points are compiled under other names (in the other formats that file compiles to nothing).
target_sources(ZORV_LV2 PRIVATE ${CMAKE_SOURCE_DIR}/shell/lv2/Lv2ControlPorts.cpp)
target_include_directories(ZORV_LV2 PRIVATE ${CMAKE_SOURCE_DIR})
set_source_files_properties(${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp
  PROPERTIES COMPILE_DEFINITIONS "lv2_descriptor=juceLv2Descriptor;lv2ui_descriptor=juceLv2UiDescriptor")

# JUCE's wrapper leaves units, the licence and a usable e-mail out of the LV2 description and lists an
# unnamed program as a host preset; complete the files it has just written.
add_dependencies(ZORV_LV2 zorv-lv2meta)
add_custom_command(TARGET ZORV_LV2 POST_BUILD
  COMMAND zorv-lv2meta "$<TARGET_FILE_DIR:ZORV_LV2>" "${ZORV_HOMEPAGE}/licence"
  VERBATIM)
