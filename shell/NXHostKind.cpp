/*
 * Combines the wrapper format with the host's type and path to decide whether gestures are left
 * out for values set from audio.
 */
#include "shell/NXHostKind.h"
#include "music/NXHostType.h"

namespace
{
bool hostTakesNoGesture()
{
    const auto path = juce::PluginHostType::getHostPath().removeCharacters(" ").toLowerCase();
    const juce::StringArray olderCubase { "cubase4", "cubase4.5", "cubase5", "cubase5.5", "cubase6", "cubase6.5",
                                          "cubase7", "cubase7.5", "cubase8", "cubase8.5", "cubase9", "cubase9.5" };
    const bool namesOlderCubase = std::any_of(olderCubase.begin(), olderCubase.end(),
                                              [&](const juce::String& name) { return path.contains(name); });
    // Version 10 is excluded but 10.5 is not; its path also contains "cubase10", hence the second
    // test.
    const bool cubase =
        HOST_TYPE.isCubase() && !namesOlderCubase && (!path.contains("cubase10") || path.contains("cubase10.5"));
    return cubase || path.contains("mixcraft") || HOST_TYPE.isNuendo() || HOST_TYPE.isAbletonLive() ||
           HOST_TYPE.isFruityLoops() || HOST_TYPE.isWavelab() || HOST_TYPE.isStudioOne();
}
} // namespace

NXHostKind NXHostKind::detect(juce::AudioProcessor::WrapperType format)
{
    NXHostKind kind;
    kind.format = format;
    // The format must be stored first, because isVst3 reads it; other formats skip the host check
    // and keep false.
    kind.takesNoGestureFromAudio = kind.isVst3() && hostTakesNoGesture();
    return kind;
}
