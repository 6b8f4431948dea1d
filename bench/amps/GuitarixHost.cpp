/*
 * Starts an LV2 plug-in through lilv and connects each port once to memory the host owns, so that
 * a block is just a copy in, a run and a copy out. The buffers, option values and callback structs
 * are members because the plug-in holds pointers to them until the destructor frees it. A failed
 * start leaves instance null, and run must not be called then. The plug-in calls back into map,
 * schedule and respond, which find the host through the handle.
 */
#include "GuitarixHost.h"
#include <cmath>
#include <cstring>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>

GuitarixHost::GuitarixHost(LilvWorld* world, const std::string& uri, double rate, int maxBlock)
{
    LilvNode* uriNode = lilv_new_uri(world, uri.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uriNode);
    lilv_node_free(uriNode);
    if (plugin == nullptr)
        return;
    // Set before instantiation, because the options hold this member's address.
    maxBlockLength = maxBlock;
    const LV2_URID intType = map(this, LV2_ATOM__Int);
    options = {
        { LV2_OPTIONS_INSTANCE, 0, map(this, LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), intType, &minBlock },
        { LV2_OPTIONS_INSTANCE, 0, map(this, LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), intType, &maxBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr }
    };
    const LV2_Feature mapFeature { LV2_URID__map, &uridMap };
    const LV2_Feature scheduleFeature { LV2_WORKER__schedule, &workerSchedule };
    const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, options.data() };
    const LV2_Feature* features[] = { &mapFeature, &scheduleFeature, &boundedFeature, &optionsFeature, nullptr };
    instance = lilv_plugin_instantiate(plugin, rate, features);
    if (instance == nullptr)
        return;
    // Null when the plug-in has no worker interface; schedule then returns an error.
    worker =
        static_cast<const LV2_Worker_Interface*>(lilv_instance_get_extension_data(instance, LV2_WORKER__interface));

    LilvNode* audio = lilv_new_uri(world, LV2_CORE__AudioPort);
    LilvNode* control = lilv_new_uri(world, LV2_CORE__ControlPort);
    LilvNode* input = lilv_new_uri(world, LV2_CORE__InputPort);
    const uint32_t numPorts = lilv_plugin_get_num_ports(plugin);
    std::vector<float> defaults(numPorts, 0.0f);
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
    // Sized in full before the loop: control ports are given the addresses of elements, which
    // later growth would move.
    controls.assign(numPorts, 0.0f);
    for (uint32_t p = 0; p < numPorts; ++p)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
        if (lilv_port_is_a(plugin, port, audio))
        {
            auto& list = lilv_port_is_a(plugin, port, input) ? audioIn : audioOut;
            list.emplace_back(static_cast<size_t>(maxBlock), 0.0f);
            // The list may still grow: moving an inner vector keeps its heap buffer, so this
            // address stays valid.
            lilv_instance_connect_port(instance, p, list.back().data());
        }
        else if (lilv_port_is_a(plugin, port, control))
        {
            // A port without a default reads as NaN and starts at 0.
            controls[p] = std::isnan(defaults[p]) ? 0.0f : defaults[p];
            lilv_instance_connect_port(instance, p, &controls[p]);
        }
        else
        {
            // Atom ports: an empty sequence in, a chunk of the scratch's size out.
            scratch.emplace_back(65536, 0);
            auto* atom = reinterpret_cast<LV2_Atom*>(scratch.back().data());
            const bool in = lilv_port_is_a(plugin, port, input);
            // An empty sequence still counts its 8-byte body; an output offers 65536 bytes less
            // the 8-byte header, 65528.
            atom->size = in ? sizeof(LV2_Atom_Sequence_Body) : static_cast<uint32_t>(65536 - sizeof(LV2_Atom));
            atom->type = map(this, in ? LV2_ATOM__Sequence : LV2_ATOM__Chunk);
            lilv_instance_connect_port(instance, p, scratch.back().data());
        }
    }
    lilv_node_free(audio);
    lilv_node_free(control);
    lilv_node_free(input);
    lilv_instance_activate(instance);
}

GuitarixHost::~GuitarixHost()
{
    if (instance == nullptr)
        return;
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
}

// n must not exceed the constructor's maxBlock, the length of each buffer, and channels needs a
// pointer for each audio input. A mono plug-in leaves channels[1] as it was.
void GuitarixHost::run(int n, float* const* channels)
{
    for (size_t c = 0; c < audioIn.size(); ++c)
        std::memcpy(audioIn[c].data(), channels[c], sizeof(float) * static_cast<size_t>(n));
    lilv_instance_run(instance, static_cast<uint32_t>(n));
    for (size_t c = 0; c < audioOut.size() && c < 2; ++c)
        std::memcpy(channels[c], audioOut[c].data(), sizeof(float) * static_cast<size_t>(n));
}

LV2_URID GuitarixHost::map(LV2_URID_Map_Handle handle, const char* uri)
{
    auto& urids = static_cast<GuitarixHost*>(handle)->urids;
    // emplace keeps an existing entry, so a URI gets the same number each time. Numbers start at
    // 1, as LV2 reserves 0: the constructor's LV2_ATOM__Int gets 1, the minimum block length 2.
    return urids.emplace(uri, static_cast<LV2_URID>(urids.size() + 1)).first->second;
}

// The benchmark's worker works at once, in the caller's thread.
LV2_Worker_Status GuitarixHost::schedule(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data)
{
    auto* host = static_cast<GuitarixHost*>(handle);
    if (host->worker == nullptr || host->worker->work == nullptr)
        return LV2_WORKER_ERR_UNKNOWN;
    return host->worker->work(lilv_instance_get_handle(host->instance), &GuitarixHost::respond, host, size, data);
}

LV2_Worker_Status GuitarixHost::respond(LV2_Worker_Respond_Handle handle, uint32_t size, const void* data)
{
    auto* host = static_cast<GuitarixHost*>(handle);
    // worker is not null here, since only schedule hands out this function.
    if (host->worker->work_response != nullptr)
        host->worker->work_response(lilv_instance_get_handle(host->instance), size, data);
    return LV2_WORKER_SUCCESS;
}
