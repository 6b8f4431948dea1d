#pragma once
// Loads a built plug-in binary the way a DAW does (JUCE's VST3, VST2 and LV2 hosting) and renders a song
// through it offline.
//
// Message thread only: JUCE's plug-in hosting expects creation there, and the render runs there too
// (block by block, faster than real time). The host owns the plug-in instance; it is destroyed
// before the format that loaded it.

#include "tools/zorv-render/MidiSong.h"
#include "tools/zorv-render/RenderResult.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <map>

class OfflineHost
{
public:
    OfflineHost(double sampleRate, int blockSize);

    /** Loads a ".vst3" or ".lv2" bundle or a VST2 ".so"; replaces any plug-in loaded before. */
    juce::Result load(const juce::File& pluginPath);

    /** Destroys the loaded plug-in instance, as a host does when it closes one. */
    void unload() { plugin.reset(); }

    /** The loaded plug-in; only valid after a successful load. */
    juce::AudioPluginInstance& getPlugin() const { return *plugin; }

    /** Name, channel counts, MIDI abilities and number of parameters, one per line. */
    juce::String describe() const;

    juce::MemoryBlock saveState() const;
    juce::Result saveStateFile(const juce::File& file) const;
    /** Fails when the file cannot be read. A state the host library would drop unread (its wrapper is
        damaged, or unsafe to parse) is not handed over: the plug-in keeps its sound, the result is ok
        and *refusal (when given) says why. */
    juce::Result loadStateFile(const juce::File& file, juce::String* refusal = nullptr);

    /** Sets a host parameter before a render and keeps it set: some hosting (JUCE's LV2) replaces the
        plug-in instance when it prepares it, restoring only what the plug-in saved, so the host sets
        its values again on every preparation, as a DAW keeps its controls. */
    void setParameter(int index, float normalisedValue);

    /** Wall-clock time the plug-in gets after loading (or a state restore) before a render begins.
        None by default, as a DAW's export gives none: offline, the plug-in waits for its samples. */
    void setSettleSeconds(double seconds) noexcept { settleSeconds = seconds; }

    /** A host parameter moved during a render, as a DAW's automation lane does: the value lands
        with the first block that starts at or after the time. */
    struct AutomationPoint
    {
        double seconds;
        int parameterIndex;
        float normalisedValue;
    };

    /** Plays the song and renders until its last event plus the tail, applying the automation. */
    juce::Result render(const MidiSong& song, double tailSeconds, RenderResult& result,
                        const std::vector<AutomationPoint>& automation = {});

private:
    juce::Result findDescription(const juce::File& pluginPath, juce::PluginDescription& description);
    juce::Result findLv2Description(const juce::File& bundle, juce::AudioPluginFormat& format,
                                    juce::PluginDescription& description);
    void applyAutomation(const std::vector<AutomationPoint>& automation, size_t& next, juce::int64 blockStart) const;
    void collectMidiOut(const juce::MidiBuffer& midi, juce::int64 blockStart, RenderResult& result) const;

    void waitUntilSettled() const;

    /** What each plug-in file loaded so far said of itself, with the file's modification time. */
    std::map<juce::String, juce::PluginDescription> descriptions;

    const double sampleRate;
    const int blockSize;
    double settleSeconds = 0.0;
    double startedLoadingAtMs = 0.0;     // the plug-in's last load or state restore
    std::map<int, float> heldParameters; // setParameter's values, by parameter index
    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> plugin; // after the formats: destroyed before them
};
