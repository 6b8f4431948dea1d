#pragma once
// Hosts one LV2 plug-in with lilv for the benchmark: its control ports at their defaults, its audio
// ports on our buffers, other ports on scratch memory; urid:map, bounded block length and a worker
// that runs scheduled work at once (enough for Guitarix's amps).

#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

class GuitarixHost
{
public:
    /** Loads the plug-in by URI at the rate; ok() tells whether it could be started. */
    GuitarixHost(LilvWorld* world, const std::string& uri, double rate, int maxBlock);
    ~GuitarixHost();

    bool ok() const noexcept { return instance != nullptr; }
    int numAudioInputs() const noexcept { return static_cast<int>(audioIn.size()); }
    /** Runs n frames: the inputs are the plug-in's input buffers, the outputs go to its outputs. */
    void run(int n, float* const* channels);

private:
    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri);
    static LV2_Worker_Status schedule(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data);
    static LV2_Worker_Status respond(LV2_Worker_Respond_Handle handle, uint32_t size, const void* data);

    std::map<std::string, LV2_URID> urids;
    LV2_URID_Map uridMap { this, &GuitarixHost::map };
    LV2_Worker_Schedule workerSchedule { this, &GuitarixHost::schedule };
    int32_t minBlock = 1, maxBlockLength = 0;
    std::vector<LV2_Options_Option> options;
    const LV2_Worker_Interface* worker = nullptr;
    LilvInstance* instance = nullptr;
    std::vector<float> controls;
    std::vector<std::vector<float>> audioIn, audioOut;
    std::vector<std::vector<char>> scratch;
};
