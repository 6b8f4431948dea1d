# The plug-in in every format this platform can build: VST3, VST2, LV2 and Standalone.
# Audio Unit and AAX need Apple's and Avid's SDKs, which do not exist here.

juce_set_vst2_sdk_path(${CMAKE_SOURCE_DIR}/platform/vst2)

set(ZORV_LV2_URI "http://kestro-zorv.example.org/plugins/zorv")

juce_add_plugin(ZORV
  PRODUCT_NAME "ZORV"
  PLUGIN_NAME "Kestro Zorv"
  VERSION 3.2.0
  COMPANY_NAME "Norvox"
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
  JUCE_VST3_CAN_REPLACE_VST2=0)
target_link_libraries(ZORV
  PRIVATE ${ZORV_JUCE_MODULES} stk zorv_impulse_responses
  PUBLIC juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)
