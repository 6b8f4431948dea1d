/*
 * Drives one LV2 plug-in instance through lilv on the caller's thread. The constructor finds the
 * plug-in, instantiates it, connects every port to a buffer owned by the object and optionally
 * activates it; queued notes and input samples then pass through runInstance, which both run
 * overloads share. The plug-in calls back into the static map, unmap, schedule and respond
 * functions, whose handle is the host object itself, so the object must stay at one address. The
 * world is borrowed and must outlive the host.
 */
#include "PlainLv2Host.h"
#include <algorithm>
#include <cmath>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>

namespace
{
constexpr size_t atomBytes = 65536;
}

std::string PlainLv2Host::loadBundle(LilvWorld* world, const std::string& bundlePath)
{
    // Lilv names a bundle by its directory URI with a trailing slash, so "/x/amp.lv2" becomes
    // "/x/amp.lv2/"; without it neither the load nor the comparison below would match. The path
    // must not be empty, because back() reads its last character.
    const std::string folder = bundlePath.back() == '/' ? bundlePath : bundlePath + "/";
    LilvNode* bundle = lilv_new_file_uri(world, nullptr, folder.c_str());
    lilv_world_load_bundle(world, bundle);
    std::string uri;
    const LilvPlugins* plugins = lilv_world_get_all_plugins(world);
    LILV_FOREACH(plugins, i, plugins)
    {
        const LilvPlugin* plugin = lilv_plugins_get(plugins, i);
        // The world may hold plug-ins from other bundles too, so the list is filtered by bundle.
        if (lilv_node_equals(lilv_plugin_get_bundle_uri(plugin), bundle))
        {
            uri = lilv_node_as_uri(lilv_plugin_get_uri(plugin));
            break;
        }
    }
    lilv_node_free(bundle);
    return uri;
}

// Both early returns leave instance null, which ok() reports; check it before running or saving.
PlainLv2Host::PlainLv2Host(LilvWorld* w, const std::string& uri, double rate, int maxBlock, bool activate) : world(w)
{
    LilvNode* uriNode = lilv_new_uri(world, uri.c_str());
    plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uriNode);
    lilv_node_free(uriNode);
    if (plugin == nullptr)
        return;
    maxBlockLength = maxBlock;
    sampleRate = static_cast<float>(rate);
    const LV2_URID intType = map(this, LV2_ATOM__Int);
    // The options hold pointers to minBlock, maxBlockLength and sampleRate, so these are members,
    // already set here, and not locals. The zeroed last entry ends the list.
    options = {
        { LV2_OPTIONS_INSTANCE, 0, map(this, LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), intType, &minBlock },
        { LV2_OPTIONS_INSTANCE, 0, map(this, LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), intType, &maxBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, map(this, LV2_CORE__sampleRate), sizeof(float), map(this, LV2_ATOM__Float),
          &sampleRate },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr }
    };
    const LV2_Feature mapFeature { LV2_URID__map, &uridMap };
    const LV2_Feature unmapFeature { LV2_URID__unmap, &uridUnmap };
    const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, options.data() };
    const LV2_Feature scheduleFeature { LV2_WORKER__schedule, &workerSchedule };
    const LV2_Feature* features[] = { &mapFeature,     &unmapFeature,    &boundedFeature,
                                      &optionsFeature, &scheduleFeature, nullptr };
    instance = lilv_plugin_instantiate(plugin, rate, features);
    if (instance == nullptr)
        return;
    // Known only once the instance exists; until then, or if the plug-in offers no worker
    // interface, schedule answers with an error.
    worker =
        static_cast<const LV2_Worker_Interface*>(lilv_instance_get_extension_data(instance, LV2_WORKER__interface));
    lv2_atom_forge_init(&forge, &uridMap);
    midiEvent = map(this, LV2_MIDI__MidiEvent);
    sequenceType = map(this, LV2_ATOM__Sequence);
    chunkType = map(this, LV2_ATOM__Chunk);
    connectPorts(world);
    if (activate)
        lilv_instance_activate(instance);
    // Remembered so that the destructor deactivates only what was activated.
    active = activate;
}

void PlainLv2Host::connectPorts(LilvWorld* w)
{
    LilvNode* audio = lilv_new_uri(w, LV2_CORE__AudioPort);
    LilvNode* control = lilv_new_uri(w, LV2_CORE__ControlPort);
    LilvNode* input = lilv_new_uri(w, LV2_CORE__InputPort);
    LilvNode* midi = lilv_new_uri(w, LV2_MIDI__MidiEvent);
    const uint32_t numPorts = lilv_plugin_get_num_ports(plugin);
    std::vector<float> defaults(numPorts, 0.0f);
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
    // Sized once and never resized, since each control port keeps the address of its element.
    controls.assign(numPorts, 0.0f);
    // Every buffer is made before any is connected: the lists never move them after.
    audioIn.reserve(numPorts);
    audioOut.reserve(numPorts);
    atomOut.reserve(numPorts);
    midiIn.assign(atomBytes, 0);
    for (uint32_t p = 0; p < numPorts; ++p)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
        const bool in = lilv_port_is_a(plugin, port, input);
        if (lilv_port_is_a(plugin, port, audio))
        {
            auto& list = in ? audioIn : audioOut;
            list.emplace_back(static_cast<size_t>(maxBlockLength), 0.0f);
            lilv_instance_connect_port(instance, p, list.back().data());
        }
        else if (lilv_port_is_a(plugin, port, control))
        {
            // Lilv reports NaN for a port without a default; such a control starts at 0.
            controls[p] = std::isnan(defaults[p]) ? 0.0f : defaults[p];
            lilv_instance_connect_port(instance, p, &controls[p]);
        }
        else if (in && midiPort == UINT32_MAX && lilv_port_supports_event(plugin, port, midi))
        {
            // Only the first MIDI input is taken; a later one falls through to the last branch.
            midiPort = p;
            lilv_instance_connect_port(instance, p, midiIn.data());
        }
        else
        {
            // Other atom ports: an empty sequence in, room for the plug-in's output.
            auto& buffer = atomOut.emplace_back(atomBytes, 0);
            auto* atom = reinterpret_cast<LV2_Atom*>(buffer.data());
            // An output's size tells the plug-in how much it may write after the 8-byte atom
            // header: 65536 - 8 = 65528 bytes.
            atom->size = in ? sizeof(LV2_Atom_Sequence_Body) : static_cast<uint32_t>(atomBytes - sizeof(LV2_Atom));
            atom->type = in ? map(this, LV2_ATOM__Sequence) : map(this, LV2_ATOM__Chunk);
            lilv_instance_connect_port(instance, p, buffer.data());
        }
    }
    for (auto* node : { audio, control, input, midi })
        lilv_node_free(node);
}

PlainLv2Host::~PlainLv2Host()
{
    // Null when construction stopped early. The instance is freed here, before the members go, so
    // its port buffers and URID tables outlive it.
    if (instance == nullptr)
        return;
    if (active)
        lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
}

// Notes keep their order of arrival. Both values are later cut to one byte, so they should lie
// within MIDI's 0 to 127.
void PlainLv2Host::queueNote(int note, int velocity)
{
    notes.emplace_back(note, velocity);
}

void PlainLv2Host::run(int n)
{
    // Clears what an earlier run with channels may have left in the inputs. n must not exceed the
    // maxBlock given at construction, the length of these buffers.
    for (auto& channel : audioIn)
        std::fill(channel.begin(), channel.begin() + n, 0.0f);
    runInstance(n);
}

void PlainLv2Host::run(int n, float* const* channels)
{
    // There must be a channel for each audio input and for each of the first two outputs: a
    // mono-in, stereo-out plug-in needs two. Results overwrite the input in place, and with a
    // single output channels[1] keeps its content.
    for (size_t c = 0; c < audioIn.size(); ++c)
        std::copy(channels[c], channels[c] + n, audioIn[c].begin());
    runInstance(n);
    for (size_t c = 0; c < audioOut.size() && c < 2; ++c)
        std::copy(audioOut[c].begin(), audioOut[c].begin() + n, channels[c]);
}

void PlainLv2Host::runInstance(int n)
{
    if (midiPort != UINT32_MAX)
    {
        // The sequence is rewritten from the start on every run, so a run without notes gets an
        // empty one and not the last block's events.
        lv2_atom_forge_set_buffer(&forge, midiIn.data(), midiIn.size());
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_sequence_head(&forge, &frame, 0);
        for (const auto& [note, velocity] : notes)
        {
            // Note 60 at velocity 100 becomes 90 3C 64, and at velocity 0 it becomes 80 3C 00,
            // both on the first MIDI channel.
            const uint8_t message[3] = { static_cast<uint8_t>(velocity > 0 ? 0x90 : 0x80), static_cast<uint8_t>(note),
                                         static_cast<uint8_t>(velocity) };
            lv2_atom_forge_frame_time(&forge, 0);
            lv2_atom_forge_atom(&forge, sizeof(message), midiEvent);
            // The write pads the 3 bytes to 8, so an event takes 8 for time, 8 for the header and
            // 8 for data, 24 in all.
            lv2_atom_forge_write(&forge, message, sizeof(message));
        }
        lv2_atom_forge_pop(&forge, &frame);
        notes.clear();
    }
    for (auto& buffer : atomOut)
    {
        auto* atom = reinterpret_cast<LV2_Atom*>(buffer.data());
        if (atom->type == chunkType || atom->type == sequenceType)
            atom->size = static_cast<uint32_t>(atomBytes - sizeof(LV2_Atom));
        atom->type = chunkType;
    }
    lilv_instance_run(instance, static_cast<uint32_t>(n));
}

// Reads what the last run left in the buffer, so n should not exceed that run's length. Gives 0
// when there is no audio output.
float PlainLv2Host::outputPeak(int n) const
{
    if (audioOut.empty())
        return 0.0f;
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
        peak = std::max(peak, std::abs(audioOut[0][static_cast<size_t>(i)]));
    return peak;
}

bool PlainLv2Host::saveState()
{
    const LV2_Feature mapFeature { LV2_URID__map, &uridMap };
    const LV2_Feature unmapFeature { LV2_URID__unmap, &uridUnmap };
    const LV2_Feature* features[] = { &mapFeature, &unmapFeature, nullptr };
    // No port-value callback is passed, so the state holds the plug-in's own properties and no
    // control values.
    LilvState* state =
        lilv_state_new_from_instance(plugin, instance, &uridMap, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features);
    if (state == nullptr)
        return false;
    // As a session is written: the state serialised to Turtle.
    char* text = lilv_state_to_string(world, &uridMap, &uridUnmap, state, "urn:bench:state", nullptr);
    // The text itself is dropped; only whether it could be made is returned.
    const bool saved = text != nullptr;
    lilv_free(text);
    lilv_state_free(state);
    return saved;
}

LV2_URID PlainLv2Host::map(LV2_URID_Map_Handle handle, const char* uri)
{
    auto& host = *static_cast<PlainLv2Host*>(handle);
    // Ids start at 1, as LV2 keeps 0 for failure: the first URI gets 1 and sits in names[0], the
    // second gets 2. A known URI returns its old id and adds no name, which keeps both tables in
    // step.
    const auto [it, added] = host.urids.emplace(uri, static_cast<LV2_URID>(host.urids.size() + 1));
    if (added)
        host.names.push_back(uri);
    return it->second;
}

const char* PlainLv2Host::unmap(LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    const auto& names = static_cast<PlainLv2Host*>(handle)->names;
    // Reverses the offset of map: id 1 reads names[0], while 0 or an id never given out yields
    // null.
    return urid >= 1 && urid <= names.size() ? names[urid - 1].c_str() : nullptr;
}

LV2_Worker_Status PlainLv2Host::schedule(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data)
{
    auto& host = *static_cast<PlainLv2Host*>(handle);
    if (host.worker == nullptr || host.worker->work == nullptr)
        return LV2_WORKER_ERR_UNKNOWN;
    // The work runs inside the plug-in's own call, so it and its responses are finished when
    // schedule returns, and its time counts towards the run that asked for it.
    return host.worker->work(lilv_instance_get_handle(host.instance), &PlainLv2Host::respond, &host, size, data);
}

LV2_Worker_Status PlainLv2Host::respond(LV2_Worker_Respond_Handle handle, uint32_t size, const void* data)
{
    auto& host = *static_cast<PlainLv2Host*>(handle);
    // Only reached through schedule, which has already checked worker; the response callback is
    // optional and is checked here.
    if (host.worker->work_response != nullptr)
        host.worker->work_response(lilv_instance_get_handle(host.instance), size, data);
    return LV2_WORKER_SUCCESS;
}
