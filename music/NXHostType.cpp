/*
 * Defines the shared host detection object; static initialisers elsewhere must not read it, as
 * their order is unspecified.
 */
#include "music/NXHostType.h"

const juce::PluginHostType HOST_TYPE;
