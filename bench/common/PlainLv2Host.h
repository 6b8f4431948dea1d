#pragma once
// A host as plain as an LV2 host can be, for the benchmarks (the scan and instance ones, and the
// peers beside our amps and effects): lilv and nothing else. One instance of a plug-in by URI, with
// urid:map and unmap, the block-length options, bounded block length and a worker that does
// scheduled work at once (Guitarix's amps need it); its control ports at their defaults, its audio
// ports on its own buffers, MIDI notes through its atom input; its state saved as a host saves a
// session.

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>
#include <map>
#include <string>
#include <vector>

class PlainLv2Host
{
public:
    /** The URI of the first plug-in of a bundle (a folder), loaded into the world; empty when none. */
    static std::string loadBundle(LilvWorld* world, const std::string& bundlePath);

    /** Activated, ready to run; a scan (instantiate, save state, free) does not activate. */
    PlainLv2Host(LilvWorld* world, const std::string& uri, double rate, int maxBlock, bool activate = true);
    ~PlainLv2Host();
    PlainLv2Host(const PlainLv2Host&) = delete;
    PlainLv2Host& operator=(const PlainLv2Host&) = delete;

    bool ok() const noexcept { return instance != nullptr; }
    int numAudioInputs() const noexcept { return static_cast<int>(audioIn.size()); }
    /** A note-on (velocity above 0) or note-off at the start of the next run. */
    void queueNote(int note, int velocity);
    /** Runs n frames of silent input; the output stays in the plug-in's output buffers. */
    void run(int n);
    /** Runs n frames: the channels are the plug-in's inputs, and take its first two outputs. */
    void run(int n, float* const* channels);
    /** The first output channel's peak in the last run. */
    float outputPeak(int n) const;
    /** The plug-in's state as a host saves it (a session or a scan); false when it has none. */
    bool saveState();

private:
    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri);
    static const char* unmap(LV2_URID_Unmap_Handle handle, LV2_URID urid);
    static LV2_Worker_Status schedule(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data);
    static LV2_Worker_Status respond(LV2_Worker_Respond_Handle handle, uint32_t size, const void* data);
    void connectPorts(LilvWorld* world);
    void runInstance(int n);

    LilvWorld* world;
    const LilvPlugin* plugin = nullptr;
    std::map<std::string, LV2_URID> urids;
    std::vector<std::string> names;
    LV2_URID_Map uridMap { this, &PlainLv2Host::map };
    LV2_URID_Unmap uridUnmap { this, &PlainLv2Host::unmap };
    LV2_Worker_Schedule workerSchedule { this, &PlainLv2Host::schedule };
    const LV2_Worker_Interface* worker = nullptr;
    int32_t minBlock = 1, maxBlockLength = 0;
    float sampleRate = 0.0f;
    std::vector<LV2_Options_Option> options;
    LilvInstance* instance = nullptr;
    bool active = false;
    std::vector<float> controls;
    std::vector<std::vector<float>> audioIn, audioOut;
    std::vector<std::vector<uint8_t>> atomOut;
    std::vector<uint8_t> midiIn;
    uint32_t midiPort = UINT32_MAX;
    std::vector<std::pair<int, int>> notes;
    LV2_Atom_Forge forge {};
    LV2_URID midiEvent = 0, sequenceType = 0, chunkType = 0;
};
