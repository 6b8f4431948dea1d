// A minimal LV2 host on lilv, the library that LV2 hosts (Ardour, jalv, Carla) build on: it reads the
// bundle as they do and runs the plug-in as they do, and prints what such a host would show.
//
//   lv2_probe <bundle> <plug-in URI> parameters
//       one line per parameter (input control port), in port order:
//       symbol, name, default, minimum, maximum, unit, toggled/enumeration/integer/-, scale points
//   lv2_probe <bundle> <plug-in URI> values [<symbol>=<value>...]
//       creates the plug-in, sets the given values (real units) on its ports, runs it, saves its state,
//       creates a second instance from that state (a session reload) and runs it; prints every value
//       the plug-in reports as "<instance> <symbol> <value>" and every value the host shows (its
//       ports) as "shown <instance> <symbol> <value>", instance "first" or "reloaded"
//   lv2_probe <bundle> <plug-in URI> save <folder> [<symbol>=<value>...]
//       sets the values, runs the plug-in and saves its state with the port values into <folder>, as
//       a host saves a session (jalv -l loads it)
//   lv2_probe <bundle> <plug-in URI> window [<symbol>=<value>...]
//       sets the values, saves the plug-in's own state alone (no port values, as a state the plug-in
//       restores by itself), creates a second instance at default port values, restores that state
//       and opens the plug-in's window (an X display is needed) as a host does; prints each value the
//       window writes to the host's ports as "written <symbol> <value>"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>
// Last: Xlib defines macros (Bool, Status) that the LV2 headers use as names.
#include <X11/Xlib.h>

namespace
{
constexpr uint32_t blockLength = 256;
constexpr uint32_t atomCapacity = 1 << 16;
constexpr double sampleRate = 48000.0;

/** Where the results go: standard output, which the plug-in's own messages are kept off. */
FILE* results = stdout;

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

std::string textOf(LilvNode* node)
{
    auto result = text(node);
    lilv_node_free(node);
    return result;
}

struct Vocabulary
{
    explicit Vocabulary(LilvWorld* world) : world(world) {}
    ~Vocabulary()
    {
        for (auto* node : { control, input, designation, unit, toggled, enumeration, integer })
            lilv_node_free(node);
    }
    LilvWorld* world;
    LilvNode* control = lilv_new_uri(world, LILV_URI_CONTROL_PORT);
    LilvNode* input = lilv_new_uri(world, LILV_URI_INPUT_PORT);
    LilvNode* designation = lilv_new_uri(world, LV2_CORE__designation);
    LilvNode* unit = lilv_new_uri(world, "http://lv2plug.in/ns/extensions/units#unit");
    LilvNode* toggled = lilv_new_uri(world, LV2_CORE__toggled);
    LilvNode* enumeration = lilv_new_uri(world, LV2_CORE__enumeration);
    LilvNode* integer = lilv_new_uri(world, LV2_CORE__integer);

    /** An input control port that carries a parameter (not one with a host-given role, such as
        free-wheeling or enabled). */
    bool isParameter(const LilvPlugin* plugin, const LilvPort* port) const
    {
        if (!lilv_port_is_a(plugin, port, control) || !lilv_port_is_a(plugin, port, input))
            return false;
        LilvNodes* roles = lilv_port_get_value(plugin, port, designation);
        const bool hasRole = roles != nullptr && lilv_nodes_size(roles) > 0;
        lilv_nodes_free(roles);
        return !hasRole;
    }
};

std::string scalePoints(const LilvPlugin* plugin, const LilvPort* port)
{
    LilvScalePoints* points = lilv_port_get_scale_points(plugin, port);
    std::multimap<float, std::string> byValue; // hosts offer the choices in the order of their values
    LILV_FOREACH(scale_points, i, points)
    {
        const LilvScalePoint* point = lilv_scale_points_get(points, i);
        const LilvNode* value = lilv_scale_point_get_value(point);
        byValue.emplace(lilv_node_as_float(value), text(value) + "=" + text(lilv_scale_point_get_label(point)));
    }
    lilv_scale_points_free(points);
    std::string listed;
    for (const auto& [value, entry] : byValue)
        listed += (listed.empty() ? "" : ",") + entry;
    return listed.empty() ? "-" : listed;
}

void printParameters(LilvWorld* world, const LilvPlugin* plugin)
{
    const Vocabulary vocabulary(world);
    for (uint32_t index = 0; index < lilv_plugin_get_num_ports(plugin); ++index)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, index);
        if (!vocabulary.isParameter(plugin, port))
            continue;
        LilvNode *fallback = nullptr, *minimum = nullptr, *maximum = nullptr;
        lilv_port_get_range(plugin, port, &fallback, &minimum, &maximum);
        LilvNodes* units = lilv_port_get_value(plugin, port, vocabulary.unit);
        const std::string unit = units == nullptr ? "-" : afterSeparator(text(lilv_nodes_get_first(units)));
        lilv_nodes_free(units);
        const char* kind = lilv_port_has_property(plugin, port, vocabulary.toggled)       ? "toggled"
                           : lilv_port_has_property(plugin, port, vocabulary.enumeration) ? "enumeration"
                           : lilv_port_has_property(plugin, port, vocabulary.integer)     ? "integer"
                                                                                          : "-";
        std::fprintf(results, "%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", text(lilv_port_get_symbol(plugin, port)).c_str(),
                     textOf(lilv_port_get_name(plugin, port)).c_str(), textOf(fallback).c_str(),
                     textOf(minimum).c_str(), textOf(maximum).c_str(), unit.c_str(), kind,
                     scalePoints(plugin, port).c_str());
    }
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

    /** Runs one block after setting the given values on the parameters' ports; returns what the
        plug-in reported on its notify port: symbol to value. */
    std::map<std::string, float> run(const std::map<std::string, float>& values = {})
    {
        for (const auto& [symbol, value] : values)
            controls.at(parameterPorts.at(symbol)) = value;
        writeEmptyInput();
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

    /** The values the host shows: those of the parameters' ports. */
    std::map<std::string, float> shown() const
    {
        std::map<std::string, float> values;
        for (const auto& [symbol, index] : parameterPorts)
            values[symbol] = controls[index];
        return values;
    }

    /** The plug-in's state, with the port values as a host saves a session, or the plug-in's own alone. */
    LilvState* saveState(bool withPorts)
    {
        return lilv_state_new_from_instance(plugin, instance, &mapFeature, nullptr, nullptr, nullptr, nullptr,
                                            withPorts ? &portValue : nullptr, this,
                                            LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, featureList);
    }

    void restoreState(const LilvState* state)
    {
        lilv_state_restore(state, instance, &setPortValue, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, featureList);
    }

    /** Opens the plug-in's window as a host does, gives it the ports' values and the idle calls it
        asks for, runs the plug-in between them, and takes the values it writes to the ports. */
    std::map<std::string, float> openWindow()
    {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            throw std::runtime_error("no X display for the window");
        // As toolkit hosts do: an X protocol error (the window names a property the bare server does
        // not know) is not fatal.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1250, 580, 0, 0, 0);
        XMapWindow(display, parent);
        XFlush(display);

        const LilvNode* libraryUri = lilv_plugin_get_library_uri(plugin);
        char* libraryPath = lilv_file_uri_parse(lilv_node_as_uri(libraryUri), nullptr);
        void* library = dlopen(libraryPath, RTLD_NOW);
        lilv_free(libraryPath);
        auto* descriptorOf = library == nullptr
                                 ? nullptr
                                 : reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library, "lv2ui_descriptor"));
        const LV2UI_Descriptor* ui = descriptorOf == nullptr ? nullptr : descriptorOf(0);
        if (ui == nullptr)
            throw std::runtime_error("the plug-in has no window");

        const LV2_Feature instanceAccess { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(instance) };
        const LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*>(parent) };
        const LV2_Feature idleFeature { LV2_UI__idleInterface, nullptr };
        const LV2_Feature* uiFeatures[] { &features[0],   &features[1], &features[2], &instanceAccess,
                                          &parentFeature, &idleFeature, nullptr };
        const auto* bundle = lilv_node_as_uri(lilv_plugin_get_bundle_uri(plugin));
        char* bundlePath = lilv_file_uri_parse(bundle, nullptr);
        LV2UI_Widget widget = nullptr;
        LV2UI_Handle window =
            ui->instantiate(ui, pluginUri.c_str(), bundlePath, &writeFromWindow, this, &widget, uiFeatures);
        lilv_free(bundlePath);
        if (window == nullptr)
            throw std::runtime_error("the plug-in's window did not open");
        // A host tells a new window the values of the ports it shows.
        for (const auto& [symbol, index] : parameterPorts)
            ui->port_event(window, index, sizeof(float), 0, &controls[index]);
        const auto* idle = static_cast<const LV2UI_Idle_Interface*>(ui->extension_data(LV2_UI__idleInterface));
        for (int cycle = 0; cycle < 10; ++cycle)
        {
            if (idle != nullptr)
                idle->idle(window);
            run();
        }
        ui->cleanup(window);
        XDestroyWindow(display, parent);
        XCloseDisplay(display);
        return written;
    }

private:
    static const void* portValue(const char* symbol, void* self, uint32_t* size, uint32_t* type)
    {
        auto& instance = *static_cast<Instance*>(self);
        const auto found = instance.parameterPorts.find(symbol);
        if (found == instance.parameterPorts.end())
            return nullptr;
        *size = sizeof(float);
        *type = instance.urids.map(LV2_ATOM__Float);
        return &instance.controls[found->second];
    }

    static void setPortValue(const char* symbol, void* self, const void* value, uint32_t size, uint32_t type)
    {
        auto& instance = *static_cast<Instance*>(self);
        const auto found = instance.parameterPorts.find(symbol);
        if (found != instance.parameterPorts.end() && size == sizeof(float) &&
            type == instance.urids.map(LV2_ATOM__Float))
            std::memcpy(&instance.controls[found->second], value, sizeof(float));
    }

    static void writeFromWindow(LV2UI_Controller self, uint32_t port, uint32_t size, uint32_t protocol,
                                const void* buffer)
    {
        auto& instance = *static_cast<Instance*>(self);
        if (protocol != 0 || size != sizeof(float))
            return; // the window's messages to the plug-in's atom port
        for (const auto& [symbol, index] : instance.parameterPorts)
            if (index == port)
            {
                std::memcpy(&instance.controls[index], buffer, sizeof(float));
                instance.written[symbol] = instance.controls[index];
            }
    }

    void connectPorts()
    {
        const Vocabulary vocabulary(world);
        LilvNode* audioClass = lilv_new_uri(world, LILV_URI_AUDIO_PORT);
        LilvNode* atomClass = lilv_new_uri(world, LV2_ATOM__AtomPort);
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
                buffer = lilv_port_is_a(plugin, port, vocabulary.input) ? input.data() : output.data();
            else
            {
                LilvNode* fallback = nullptr;
                lilv_port_get_range(plugin, port, &fallback, nullptr, nullptr);
                controls[index] = fallback != nullptr ? lilv_node_as_float(fallback) : 0.0f;
                lilv_node_free(fallback);
                if (vocabulary.isParameter(plugin, port))
                    parameterPorts[lilv_node_as_string(lilv_port_get_symbol(plugin, port))] = index;
            }
            lilv_instance_connect_port(instance, index, buffer);
        }
        lilv_node_free(atomClass);
        lilv_node_free(audioClass);
    }

    void writeEmptyInput()
    {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, &mapFeature);
        lv2_atom_forge_set_buffer(&forge, input.data(), input.size());
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head(&forge, &sequence, 0);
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
    std::map<std::string, uint32_t> parameterPorts; // symbol to port index
    std::map<std::string, float> written;           // by the window, symbol to value
    std::vector<uint8_t> input = std::vector<uint8_t>(atomCapacity);
    std::vector<uint8_t> output = std::vector<uint8_t>(atomCapacity);
};

void printValues(const std::string& prefix, const std::map<std::string, float>& values)
{
    for (const auto& [symbol, value] : values)
        std::fprintf(results, "%s %s %g\n", prefix.c_str(), symbol.c_str(), value);
}

/** Runs twice, as a host does before anyone looks, and keeps the last report of each value. */
std::map<std::string, float> runTwice(Instance& instance, const std::map<std::string, float>& values = {})
{
    auto reported = instance.run();
    for (const auto& [symbol, value] : instance.run(values))
        reported[symbol] = value;
    return reported;
}

void runAndReload(LilvWorld* world, const LilvPlugin* plugin, const std::string& uri,
                  const std::map<std::string, float>& values)
{
    UridMap urids;
    LilvState* state = nullptr;
    {
        Instance first(world, plugin, urids, uri);
        printValues("first", runTwice(first, values));
        printValues("shown first", first.shown());
        state = first.saveState(true);
    }
    if (state == nullptr)
        throw std::runtime_error("the plug-in saved no state");
    Instance reloaded(world, plugin, urids, uri);
    reloaded.restoreState(state);
    printValues("reloaded", runTwice(reloaded));
    printValues("shown reloaded", reloaded.shown());
    lilv_state_free(state);
}

void saveSession(LilvWorld* world, const LilvPlugin* plugin, const std::string& uri, const std::string& folder,
                 const std::map<std::string, float>& values)
{
    UridMap urids;
    Instance instance(world, plugin, urids, uri);
    runTwice(instance, values);
    LilvState* state = instance.saveState(true);
    LV2_URID_Map map { &urids, UridMap::mapCallback };
    LV2_URID_Unmap unmap { &urids, UridMap::unmapCallback };
    const int failed =
        state == nullptr ? 1 : lilv_state_save(world, &map, &unmap, state, nullptr, folder.c_str(), "state.ttl");
    lilv_state_free(state);
    if (failed != 0)
        throw std::runtime_error("the state was not saved in " + folder);
}

void restoreWithWindow(LilvWorld* world, const LilvPlugin* plugin, const std::string& uri,
                       const std::map<std::string, float>& values)
{
    UridMap urids;
    LilvState* state = nullptr;
    {
        Instance first(world, plugin, urids, uri);
        runTwice(first, values);
        state = first.saveState(false);
    }
    if (state == nullptr)
        throw std::runtime_error("the plug-in saved no state");
    Instance second(world, plugin, urids, uri);
    runTwice(second);
    second.restoreState(state);
    lilv_state_free(state);
    printValues("written", second.openWindow());
}

std::map<std::string, float> parseValues(int argc, char* argv[], int first)
{
    std::map<std::string, float> values;
    for (int i = first; i < argc; ++i)
    {
        const std::string assignment(argv[i]);
        const auto equals = assignment.find('=');
        if (equals == std::string::npos)
            throw std::runtime_error("expected <symbol>=<value>, got " + assignment);
        values[assignment.substr(0, equals)] = std::stof(assignment.substr(equals + 1));
    }
    return values;
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: lv2_probe <bundle> <plug-in URI> parameters | values [symbol=value...] |\n"
                             "       save <folder> [symbol=value...] | window [symbol=value...]\n");
        return 2;
    }
    // The plug-in prints messages of its own on standard output, from threads of its own too: they go
    // to standard error, so that no message lands inside a line of results.
    results = fdopen(dup(STDOUT_FILENO), "w");
    dup2(STDERR_FILENO, STDOUT_FILENO);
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
        const std::string mode = argv[3];
        if (mode == "parameters")
            printParameters(world, plugin);
        else if (mode == "values")
            runAndReload(world, plugin, argv[2], parseValues(argc, argv, 4));
        else if (mode == "save" && argc >= 5)
            saveSession(world, plugin, argv[2], argv[4], parseValues(argc, argv, 5));
        else if (mode == "window")
            restoreWithWindow(world, plugin, argv[2], parseValues(argc, argv, 4));
        else
            throw std::runtime_error("unknown mode " + mode);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "lv2_probe: %s\n", error.what());
        result = 1;
    }
    lilv_world_free(world);
    std::fflush(results);
    // The plug-in's framework keeps threads of its own; leave without waiting for their teardown.
    std::_Exit(result);
}
