// A minimal LV2 host on lilv, the library that LV2 hosts (Ardour, jalv, Carla) build on: it reads the
// bundle as they do and runs the plug-in as they do, and prints what such a host would show.
//
//   lv2_probe <bundle> <plug-in URI> parameters
//       one line per parameter, in the order hosts on lilv list them (by URI):
//       identifier, label, default, minimum, maximum, unit, toggled/enumeration/-, scale points
//   lv2_probe <bundle> <plug-in URI> values [<identifier>=<value>...]
//       creates the plug-in, sends the given values (real units), runs it, saves its state, creates a
//       second instance from that state (a session reload) and runs it; prints every value the plug-in
//       reports as "<instance> <identifier> <value>", instance "first" or "reloaded"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t blockLength = 256;
constexpr uint32_t atomCapacity = 1 << 16;
constexpr double sampleRate = 48000.0;

/** The URID map every host hands its plug-ins. */
struct UridMap
{
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris { "" };

    LV2_URID map(const char* uri)
    {
        auto [entry, added] = ids.emplace(uri, static_cast<LV2_URID>(uris.size()));
        if (added)
            uris.emplace_back(uri);
        return entry->second;
    }
    static LV2_URID mapCallback(LV2_URID_Map_Handle handle, const char* uri)
    {
        return static_cast<UridMap*>(handle)->map(uri);
    }
    static const char* unmapCallback(LV2_URID_Unmap_Handle handle, LV2_URID id)
    {
        auto& self = *static_cast<UridMap*>(handle);
        return id < self.uris.size() ? self.uris[id].c_str() : nullptr;
    }
};

std::string text(const LilvNode* node)
{
    if (node == nullptr)
        return "-";
    return lilv_node_is_uri(node) ? lilv_node_as_uri(node) : lilv_node_as_string(node);
}

std::string afterSeparator(const std::string& uri)
{
    const auto at = uri.find_last_of(":#/");
    return at == std::string::npos ? uri : uri.substr(at + 1);
}

std::string valueOf(LilvWorld* world, const LilvNode* subject, const char* predicateUri)
{
    LilvNode* predicate = lilv_new_uri(world, predicateUri);
    LilvNode* value = lilv_world_get(world, subject, predicate, nullptr);
    auto result = text(value);
    lilv_node_free(value);
    lilv_node_free(predicate);
    return result;
}

bool has(LilvWorld* world, const LilvNode* subject, const char* predicateUri, const char* objectUri)
{
    LilvNode* predicate = lilv_new_uri(world, predicateUri);
    LilvNode* object = lilv_new_uri(world, objectUri);
    const bool found = lilv_world_ask(world, subject, predicate, object);
    lilv_node_free(object);
    lilv_node_free(predicate);
    return found;
}

std::string scalePoints(LilvWorld* world, const LilvNode* parameter)
{
    LilvNode* predicate = lilv_new_uri(world, LILV_NS_LV2 "scalePoint");
    LilvNodes* points = lilv_world_find_nodes(world, parameter, predicate, nullptr);
    std::multimap<float, std::string> byValue; // hosts offer the choices in the order of their values
    LILV_FOREACH(nodes, i, points)
    {
        const LilvNode* point = lilv_nodes_get(points, i);
        const auto value = valueOf(world, point, LILV_NS_RDF "value");
        byValue.emplace(std::stof(value), value + "=" + valueOf(world, point, LILV_NS_RDFS "label"));
    }
    std::string listed;
    for (const auto& [value, entry] : byValue)
        listed += (listed.empty() ? "" : ",") + entry;
    lilv_nodes_free(points);
    lilv_node_free(predicate);
    return listed.empty() ? "-" : listed;
}

void printParameters(LilvWorld* world, const LilvPlugin* plugin)
{
    LilvNode* writable = lilv_new_uri(world, LV2_PATCH__writable);
    // As hosts do: through the plug-in, which loads its data files first. lilv's own order is that of
    // its nodes in memory; hosts list the parameters sorted by URI.
    LilvNodes* parameters = lilv_plugin_get_value(plugin, writable);
    std::map<std::string, const LilvNode*> byUri;
    LILV_FOREACH(nodes, i, parameters)
    byUri[text(lilv_nodes_get(parameters, i))] = lilv_nodes_get(parameters, i);
    for (const auto& [uri, parameter] : byUri)
    {
        const char* kind = has(world, parameter, LILV_NS_LV2 "portProperty", LILV_NS_LV2 "toggled") ? "toggled"
                           : has(world, parameter, LILV_NS_LV2 "portProperty", LILV_NS_LV2 "enumeration")
                               ? "enumeration"
                               : "-";
        std::printf("%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", afterSeparator(text(parameter)).c_str(),
                    valueOf(world, parameter, LILV_NS_RDFS "label").c_str(),
                    valueOf(world, parameter, LILV_NS_LV2 "default").c_str(),
                    valueOf(world, parameter, LILV_NS_LV2 "minimum").c_str(),
                    valueOf(world, parameter, LILV_NS_LV2 "maximum").c_str(),
                    afterSeparator(valueOf(world, parameter, "http://lv2plug.in/ns/extensions/units#unit")).c_str(),
                    kind, scalePoints(world, parameter).c_str());
    }
    lilv_nodes_free(parameters);
    lilv_node_free(writable);
}

/** One running instance with its ports connected, as a host keeps it. */
class Instance
{
public:
    Instance(LilvWorld* world, const LilvPlugin* plugin, UridMap& uridMap, const std::string& pluginUri)
        : world(world), plugin(plugin), urids(uridMap), pluginUri(pluginUri)
    {
        mapFeature = { &urids, UridMap::mapCallback };
        unmapFeature = { &urids, UridMap::unmapCallback };
        const LV2_URID intType = urids.map(LV2_ATOM__Int);
        options = {
            { LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), intType, &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), intType, &minBlock },
            { LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__sequenceSize), sizeof(int32_t), intType, &sequenceSize },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr }
        };
        features[0] = { LV2_URID__map, &mapFeature };
        features[1] = { LV2_URID__unmap, &unmapFeature };
        features[2] = { LV2_OPTIONS__options, options.data() };
        features[3] = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        for (int i = 0; i < 4; ++i)
            featureList[i] = &features[i];
        featureList[4] = nullptr;

        instance = lilv_plugin_instantiate(plugin, sampleRate, featureList);
        if (instance == nullptr)
            throw std::runtime_error("the plug-in did not instantiate");
        connectPorts();
        lilv_instance_activate(instance);
    }

    ~Instance()
    {
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }

    /** Runs one block with the given parameter values as patch:Set messages; returns what the
        plug-in reported: identifier to value. */
    std::map<std::string, float> run(const std::map<std::string, float>& values = {})
    {
        writeInput(values);
        auto* out = reinterpret_cast<LV2_Atom_Sequence*>(output.data());
        out->atom.size = atomCapacity - sizeof(LV2_Atom);
        out->atom.type = urids.map(LV2_ATOM__Chunk);
        lilv_instance_run(instance, blockLength);

        std::map<std::string, float> reported;
        LV2_ATOM_SEQUENCE_FOREACH(out, event)
        {
            const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
            if (object->atom.type != urids.map(LV2_ATOM__Object) || object->body.otype != urids.map(LV2_PATCH__Set))
                continue;
            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get(object, urids.map(LV2_PATCH__property), &property, urids.map(LV2_PATCH__value), &value,
                                0);
            if (property != nullptr && value != nullptr && value->type == urids.map(LV2_ATOM__Float))
                reported[afterSeparator(urids.uris[reinterpret_cast<const LV2_Atom_URID*>(property)->body])] =
                    reinterpret_cast<const LV2_Atom_Float*>(value)->body;
        }
        return reported;
    }

    LilvState* saveState()
    {
        return lilv_state_new_from_instance(plugin, instance, &mapFeature, nullptr, nullptr, nullptr, nullptr, nullptr,
                                            nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, featureList);
    }

    void restoreState(const LilvState* state)
    {
        lilv_state_restore(state, instance, nullptr, nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, featureList);
    }

private:
    void connectPorts()
    {
        LilvNode* audioClass = lilv_new_uri(world, LILV_URI_AUDIO_PORT);
        LilvNode* atomClass = lilv_new_uri(world, LV2_ATOM__AtomPort);
        LilvNode* inputClass = lilv_new_uri(world, LILV_URI_INPUT_PORT);
        const uint32_t count = lilv_plugin_get_num_ports(plugin);
        audio.assign(count, std::vector<float>(blockLength, 0.0f));
        controls.assign(count, 0.0f);
        for (uint32_t index = 0; index < count; ++index)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, index);
            void* buffer = &controls[index];
            if (lilv_port_is_a(plugin, port, audioClass))
                buffer = audio[index].data();
            else if (lilv_port_is_a(plugin, port, atomClass))
                buffer = lilv_port_is_a(plugin, port, inputClass) ? input.data() : output.data();
            else
            {
                LilvNode* fallback = nullptr;
                lilv_port_get_range(plugin, port, &fallback, nullptr, nullptr);
                controls[index] = fallback != nullptr ? lilv_node_as_float(fallback) : 0.0f;
                lilv_node_free(fallback);
            }
            lilv_instance_connect_port(instance, index, buffer);
        }
        lilv_node_free(inputClass);
        lilv_node_free(atomClass);
        lilv_node_free(audioClass);
    }

    void writeInput(const std::map<std::string, float>& values)
    {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, &mapFeature);
        lv2_atom_forge_set_buffer(&forge, input.data(), input.size());
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head(&forge, &sequence, 0);
        for (const auto& [identifier, value] : values)
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time(&forge, 0);
            lv2_atom_forge_object(&forge, &object, 0, urids.map(LV2_PATCH__Set));
            lv2_atom_forge_key(&forge, urids.map(LV2_PATCH__property));
            lv2_atom_forge_urid(&forge, urids.map((pluginUri + ":" + identifier).c_str()));
            lv2_atom_forge_key(&forge, urids.map(LV2_PATCH__value));
            lv2_atom_forge_float(&forge, value);
            lv2_atom_forge_pop(&forge, &object);
        }
        lv2_atom_forge_pop(&forge, &sequence);
    }

    LilvWorld* world;
    const LilvPlugin* plugin;
    UridMap& urids;
    const std::string pluginUri;
    int32_t maxBlock = blockLength, minBlock = 1, sequenceSize = atomCapacity;
    LV2_URID_Map mapFeature {};
    LV2_URID_Unmap unmapFeature {};
    std::vector<LV2_Options_Option> options;
    LV2_Feature features[4] {};
    const LV2_Feature* featureList[5] {};
    LilvInstance* instance = nullptr;
    std::vector<std::vector<float>> audio;
    std::vector<float> controls;
    std::vector<uint8_t> input = std::vector<uint8_t>(atomCapacity);
    std::vector<uint8_t> output = std::vector<uint8_t>(atomCapacity);
};

void printValues(const char* instance, const std::map<std::string, float>& values)
{
    for (const auto& [identifier, value] : values)
        std::printf("%s %s %g\n", instance, identifier.c_str(), value);
}

void runAndReload(LilvWorld* world, const LilvPlugin* plugin, const std::string& uri,
                  const std::map<std::string, float>& values)
{
    UridMap urids;
    LilvState* state = nullptr;
    {
        Instance first(world, plugin, urids, uri);
        auto reported = first.run();
        for (const auto& [identifier, value] : first.run(values))
            reported[identifier] = value;
        printValues("first", reported);
        state = first.saveState();
    }
    if (state == nullptr)
        throw std::runtime_error("the plug-in saved no state");
    Instance reloaded(world, plugin, urids, uri);
    reloaded.restoreState(state);
    auto reported = reloaded.run();
    for (const auto& [identifier, value] : reloaded.run())
        reported[identifier] = value;
    printValues("reloaded", reported);
    lilv_state_free(state);
}

std::map<std::string, float> parseValues(int argc, char* argv[], int first)
{
    std::map<std::string, float> values;
    for (int i = first; i < argc; ++i)
    {
        const std::string assignment(argv[i]);
        const auto equals = assignment.find('=');
        if (equals == std::string::npos)
            throw std::runtime_error("expected <identifier>=<value>, got " + assignment);
        values[assignment.substr(0, equals)] = std::stof(assignment.substr(equals + 1));
    }
    return values;
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: lv2_probe <bundle> <plug-in URI> parameters | values [id=value...]\n");
        return 2;
    }
    LilvWorld* world = lilv_world_new();
    int result = 0;
    try
    {
        std::string bundlePath = argv[1];
        if (bundlePath.back() != '/')
            bundlePath += '/';
        LilvNode* bundle = lilv_new_file_uri(world, nullptr, bundlePath.c_str());
        // LV2's own vocabulary comes from the system's bundles; the user's folders are left out, since
        // they may hold an installed copy of this plug-in under the same URI.
        LilvNode* systemFolder = lilv_new_string(world, "/usr/lib/lv2");
        lilv_world_set_option(world, LILV_OPTION_LV2_PATH, systemFolder);
        lilv_node_free(systemFolder);
        lilv_world_load_all(world);
        lilv_world_load_bundle(world, bundle);
        lilv_node_free(bundle);
        LilvNode* uri = lilv_new_uri(world, argv[2]);
        const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        lilv_node_free(uri);
        if (plugin == nullptr)
            throw std::runtime_error(std::string("no plug-in ") + argv[2] + " in " + argv[1]);
        if (std::strcmp(argv[3], "parameters") == 0)
            printParameters(world, plugin);
        else
            runAndReload(world, plugin, argv[2], parseValues(argc, argv, 4));
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "lv2_probe: %s\n", error.what());
        result = 1;
    }
    lilv_world_free(world);
    std::fflush(stdout);
    // The plug-in's framework keeps threads of its own; leave without waiting for their teardown.
    std::_Exit(result);
}
