#pragma once
// The built plug-in binaries that host tests load, one per format.

#include <ostream>

namespace zorvtest
{
struct Build
{
    const char* format;
    const char* path;
};

inline std::ostream& operator<<(std::ostream& stream, const Build& build)
{
    return stream << build.format;
}

inline constexpr Build builds[] = { { "VST3", ZORV_VST3_PATH }, { "LV2", ZORV_LV2_PATH }, { "VST2", ZORV_VST2_PATH } };
} // namespace zorvtest
