#pragma once

// The units of the host parameters' real values, for hosts that show them next to the value. The
// parameter texts themselves carry no unit.

namespace QOMParameterUnits
{
/** "ms", "dB", "Hz", "semitones", "%" or "frets" for a parameter id that has a unit, else "". */
const char* unitOf(int id) noexcept;
} // namespace QOMParameterUnits
