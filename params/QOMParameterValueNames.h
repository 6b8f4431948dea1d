#pragma once

// The names of the values of the host parameters that are choices (an amp model, a grid, a play
// mode), for hosts that show a parameter's values by name and offer them as a menu. Numbers and
// switches have none. Constant tables, any thread.

#include <juce_core/juce_core.h>

namespace QOMParameterValueNames
{
/** The name of each value from the parameter's lowest up, or an empty list for a number or a switch. */
const juce::StringArray& namesOf(int id);
} // namespace QOMParameterValueNames
