// The LV2 build's entry points: JUCE's LV2 client with one input control port per host parameter in
// front of it. JUCE's client describes parameters as patch:writable properties set by patch:Set
// messages; console jalv and Ardour 7 keep no value of their own for those and show 0 for every one,
// while they show, save, restore and automate control ports. The bundle's description declares port
// "p007" at index firstPort + 7 for parameter 7 (tools/zorv-lv2meta), in the parameter's real units.
//
// The DSP side applies a port's value when the host changes it (a port still at its default leaves
// a value the plug-in chose itself, such as the default preset's). The window side writes every value
// the plug-in changes itself (its editor, its presets, a restored state) to the host's port, as LV2
// lets a plug-in's interface do: that is how the host learns it and saves it with the session.
//
// JUCE's own descriptors are compiled under other names (cmake/ZorvPlugin.cmake) and get their own
// instance handles: these wrappers hand them on, including in the instance-access feature.
//
// The build writes the bundle's description with JUCE's helper program, which asks this binary for
// an extension of JUCE's own that no host knows: its instances are made only to be described, load
// neither the sample library nor the tab, and the build shows what they print only if it fails.

#include "shell/PluginEntry.h"
#include "shell/Zorv3AudioProcessor.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <memory>
#include <unistd.h>
#include <vector>

extern "C" const LV2_Descriptor* juceLv2Descriptor(uint32_t index);
extern "C" const LV2UI_Descriptor* juceLv2UiDescriptor(uint32_t index);

namespace
{
/** A parameter's value in the units of its port. */
float realValueOf(const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1(parameter.getValue());
}

/** Ports carry text-rounded values: a difference below this share of the range is no change. */
bool differs(const juce::RangedAudioParameter& parameter, float a, float b)
{
    const auto& range = parameter.getNormalisableRange();
    return std::abs(a - b) > 1.0e-5f * (range.end - range.start);
}

struct PluginInstance
{
    const LV2_Descriptor& client = *juceLv2Descriptor(0);
    LV2_Handle handle = nullptr;
    Zorv3AudioProcessor* processor = nullptr;
    uint32_t firstPort = 0;
    std::vector<juce::RangedAudioParameter*> parameters;
    std::vector<const float*> ports;
    std::vector<float> applied; // the value of each port that the plug-in has taken on
    /** Each port's value when last looked at. A port the host wrote with its text-rounded default
        (or any value within rounding of the applied one) keeps differing from `applied` exactly:
        against this, it costs a block one comparison, not a visit to its parameter. */
    std::vector<float> looked;
    /** The first port's value when the host keeps all the values side by side: a block then reads
        the values and the looked-at ones, not every port's pointer too (half the memory, which counts
        when many instances take turns). Null when they are not, or not known yet. */
    const float* portBlock = nullptr;
    bool portsMoved = true;

    /** JUCE's client numbers its ports: audio inputs, audio outputs, the atom input and output,
        latency, free-wheeling and enabled; ours follow. */
    bool attach(juce::AudioProcessor& created)
    {
        processor = dynamic_cast<Zorv3AudioProcessor*>(&created);
        if (processor == nullptr)
            return false;
        firstPort = static_cast<uint32_t>(created.getTotalNumInputChannels() + created.getTotalNumOutputChannels() + 5);
        for (auto* parameter : created.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
            if (ranged == nullptr)
                return false;
            parameters.push_back(ranged);
            applied.push_back(ranged->convertFrom0to1(ranged->getDefaultValue()));
        }
        looked = applied;
        ports.assign(parameters.size(), nullptr);
        return true;
    }

    void connect(size_t index, const float* value) noexcept
    {
        ports[index] = value;
        portsMoved = true;
    }

    const float* findPortBlock() const noexcept
    {
        for (size_t i = 0; i < ports.size(); ++i)
            if (ports[i] == nullptr || ports[i] != ports[0] + i)
                return nullptr;
        return ports.empty() ? nullptr : ports[0];
    }

    void applyHostChanges() noexcept
    {
        if (portsMoved)
        {
            portBlock = findPortBlock();
            portsMoved = false;
        }
        for (size_t i = 0; i < ports.size(); ++i)
        {
            const float* port = portBlock != nullptr ? portBlock + i : ports[i];
            if (port == nullptr)
                continue;
            // Most blocks change no port: the exact comparison spares them the parameter's range.
            const float value = *port;
            if (value == looked[i])
                continue;
            looked[i] = value;
            auto& parameter = *parameters[i];
            if (!std::isfinite(value) || !differs(parameter, value, applied[i]))
                continue;
            applied[i] = value;
            // As a host's automation arrives in the other formats: applied, not reported back.
            parameter.setValue(parameter.convertTo0to1(value));
        }
    }
};

PluginInstance& pluginOf(LV2_Handle handle)
{
    return *static_cast<PluginInstance*>(handle);
}

const LV2_State_Interface& clientState()
{
    return *static_cast<const LV2_State_Interface*>(juceLv2Descriptor(0)->extension_data(LV2_STATE__interface));
}

const LV2_State_Interface stateInterface {
    [](LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t flags,
       const LV2_Feature* const* features)
    { return clientState().save(pluginOf(handle).handle, store, state, flags, features); },
    [](LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t flags,
       const LV2_Feature* const* features)
    { return clientState().restore(pluginOf(handle).handle, retrieve, state, flags, features); }
};

constexpr auto turtleRecallUri = "https://lv2-extensions.juce.com/turtle_recall";

/** The extension's layout in JUCE's client. */
struct TurtleRecall
{
    int (*doRecall)(const char* libraryPath);
};

/** Runs the description step with standard error held in a temporary file, shown only when the step
    fails, and standard output dropped for the rest of the helper's short life, which ends with the
    step (the disk thread's end is printed at its exit). */
int describeQuietly(int (*describe)(const char*), const char* libraryPath)
{
    std::fflush(nullptr);
    if (const int nothing = ::open("/dev/null", O_WRONLY); nothing >= 0)
    {
        ::dup2(nothing, STDOUT_FILENO);
        ::close(nothing);
    }
    std::FILE* held = std::tmpfile();
    const int savedError = held != nullptr ? ::dup(STDERR_FILENO) : -1;
    if (savedError >= 0)
        ::dup2(::fileno(held), STDERR_FILENO);
    const int result = describe(libraryPath);
    std::fflush(nullptr);
    if (savedError >= 0)
    {
        ::dup2(savedError, STDERR_FILENO);
        ::close(savedError);
    }
    if (held != nullptr)
    {
        std::rewind(held);
        for (int c = std::fgetc(held); result != 0 && c != EOF; c = std::fgetc(held))
            std::fputc(c, stderr);
        std::fclose(held);
    }
    return result;
}

/** JUCE's description step, run quietly and with instances made only to be described. */
int describeBundle(const char* libraryPath)
{
    const auto* client = static_cast<const TurtleRecall*>(juceLv2Descriptor(0)->extension_data(turtleRecallUri));
    if (client == nullptr || client->doRecall == nullptr)
        return 1;
    const ScopedDescribingOnly describing;
    return describeQuietly(client->doRecall, libraryPath);
}

const TurtleRecall quietRecall { describeBundle };

const LV2_Descriptor pluginDescriptor {
    nullptr, // the client's URI, filled in on first use
    [](const LV2_Descriptor*, double sampleRate, const char* bundlePath,
       const LV2_Feature* const* features) -> LV2_Handle
    {
        auto plugin = std::make_unique<PluginInstance>();
        takeProcessorCreatedOnThisThread();
        plugin->handle = plugin->client.instantiate(&plugin->client, sampleRate, bundlePath, features);
        if (plugin->handle == nullptr)
            return nullptr;
        auto* created = takeProcessorCreatedOnThisThread();
        if (created == nullptr || !plugin->attach(*created))
        {
            plugin->client.cleanup(plugin->handle);
            return nullptr;
        }
        return plugin.release();
    },
    [](LV2_Handle handle, uint32_t port, void* data)
    {
        auto& plugin = pluginOf(handle);
        if (port >= plugin.firstPort && port - plugin.firstPort < plugin.ports.size())
            plugin.connect(port - plugin.firstPort, static_cast<const float*>(data));
        else
            plugin.client.connect_port(plugin.handle, port, data);
    },
    [](LV2_Handle handle)
    {
        auto& plugin = pluginOf(handle);
        plugin.processor->activateLv2();
        plugin.client.activate(plugin.handle);
    },
    [](LV2_Handle handle, uint32_t sampleCount)
    {
        auto& plugin = pluginOf(handle);
        plugin.applyHostChanges();
        plugin.client.run(plugin.handle, sampleCount);
    },
    [](LV2_Handle handle) { pluginOf(handle).client.deactivate(pluginOf(handle).handle); },
    [](LV2_Handle handle)
    {
        std::unique_ptr<PluginInstance> plugin(&pluginOf(handle));
        plugin->client.cleanup(plugin->handle);
    },
    [](const char* uri) -> const void*
    {
        if (std::strcmp(uri, LV2_STATE__interface) == 0)
            return &stateInterface;
        if (std::strcmp(uri, turtleRecallUri) == 0)
            return &quietRecall;
        return juceLv2Descriptor(0)->extension_data(uri);
    }
};

/** The plug-in's window as the host sees it: JUCE's, plus the values it writes to the ports. */
struct UiInstance
{
    const LV2UI_Descriptor& client = *juceLv2UiDescriptor(0);
    LV2UI_Handle handle = nullptr;
    PluginInstance* plugin = nullptr;
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
    std::vector<float> hostValues; // what the host's ports hold, as far as the window knows
    std::vector<float> seen;       // the plug-in's values at the last idle call

    /** Runs on the host's interface thread, where the host takes port writes. A value the plug-in has
        changed since the last call goes to the host; one that only lags the host's change does not. */
    void writeChangedValues()
    {
        for (size_t i = 0; i < seen.size(); ++i)
        {
            auto& parameter = *plugin->parameters[i];
            const float value = realValueOf(parameter);
            const bool changed = std::isnan(seen[i]) || differs(parameter, value, seen[i]);
            seen[i] = value;
            if (!changed || !differs(parameter, value, hostValues[i]))
                continue;
            hostValues[i] = value;
            write(controller, plugin->firstPort + static_cast<uint32_t>(i), sizeof(float), 0, &value);
        }
    }
};

UiInstance& uiOf(LV2UI_Handle handle)
{
    return *static_cast<UiInstance*>(handle);
}

template <typename Interface> const Interface& clientUiExtension(const char* uri)
{
    return *static_cast<const Interface*>(juceLv2UiDescriptor(0)->extension_data(uri));
}

const LV2UI_Idle_Interface idleInterface {
    [](LV2UI_Handle handle)
    {
        auto& ui = uiOf(handle);
        const int result = clientUiExtension<LV2UI_Idle_Interface>(LV2_UI__idleInterface).idle(ui.handle);
        ui.writeChangedValues();
        return result;
    }
};

const LV2UI_Resize resizeInterface {
    nullptr, [](LV2UI_Feature_Handle handle, int width, int height)
    { return clientUiExtension<LV2UI_Resize>(LV2_UI__resize).ui_resize(uiOf(handle).handle, width, height); }
};

const LV2_Options_Interface optionsInterface {
    [](LV2_Handle handle, LV2_Options_Option* options)
    { return clientUiExtension<LV2_Options_Interface>(LV2_OPTIONS__interface).get(uiOf(handle).handle, options); },
    [](LV2_Handle handle, const LV2_Options_Option* options)
    { return clientUiExtension<LV2_Options_Interface>(LV2_OPTIONS__interface).set(uiOf(handle).handle, options); }
};

const LV2UI_Descriptor uiDescriptor {
    nullptr, // the client's URI, filled in on first use
    [](const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath, LV2UI_Write_Function write,
       LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) -> LV2UI_Handle
    {
        auto ui = std::make_unique<UiInstance>();
        std::vector<LV2_Feature> own;
        for (auto* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        {
            own.push_back(**feature);
            if (std::strcmp((*feature)->URI, LV2_INSTANCE_ACCESS_URI) == 0 && (*feature)->data != nullptr)
            {
                ui->plugin = static_cast<PluginInstance*>((*feature)->data);
                own.back().data = ui->plugin->handle;
            }
        }
        if (ui->plugin == nullptr)
            return nullptr;
        std::vector<const LV2_Feature*> list;
        for (auto& feature : own)
            list.push_back(&feature);
        list.push_back(nullptr);
        ui->handle = ui->client.instantiate(&ui->client, pluginUri, bundlePath, write, controller, widget, list.data());
        if (ui->handle == nullptr)
            return nullptr;
        ui->write = write;
        ui->controller = controller;
        // Until the host tells its values, its ports hold the defaults; the first idle call writes every
        // value the plug-in holds otherwise.
        for (auto* parameter : ui->plugin->parameters)
            ui->hostValues.push_back(parameter->convertFrom0to1(parameter->getDefaultValue()));
        ui->seen.assign(ui->hostValues.size(), std::nanf(""));
        return ui.release();
    },
    [](LV2UI_Handle handle)
    {
        std::unique_ptr<UiInstance> ui(&uiOf(handle));
        ui->client.cleanup(ui->handle);
    },
    [](LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        auto& ui = uiOf(handle);
        const auto first = ui.plugin->firstPort;
        if (format == 0 && size == sizeof(float) && port >= first && port - first < ui.hostValues.size())
        {
            std::memcpy(&ui.hostValues[port - first], buffer, sizeof(float));
            return;
        }
        ui.client.port_event(ui.handle, port, size, format, buffer);
    },
    [](const char* uri) -> const void*
    {
        if (std::strcmp(uri, LV2_UI__idleInterface) == 0)
            return &idleInterface;
        if (std::strcmp(uri, LV2_UI__resize) == 0)
            return &resizeInterface;
        if (std::strcmp(uri, LV2_OPTIONS__interface) == 0)
            return &optionsInterface;
        return juceLv2UiDescriptor(0)->extension_data(uri);
    }
};
} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    static const LV2_Descriptor descriptor = []
    {
        auto result = pluginDescriptor;
        result.URI = juceLv2Descriptor(0)->URI;
        return result;
    }();
    return index == 0 ? &descriptor : nullptr;
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    static const LV2UI_Descriptor descriptor = []
    {
        auto result = uiDescriptor;
        result.URI = juceLv2UiDescriptor(0)->URI;
        return result;
    }();
    return index == 0 ? &descriptor : nullptr;
}
