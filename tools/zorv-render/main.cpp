// Offline host: loads the built plug-in binary as a DAW does, plays a MIDI file through it with a
// running transport and writes what it plays as a WAV file; it reports the peak level and warns when
// the output clipped.
//
//   zorv-render --plugin <.vst3 | .lv2 bundle | VST2 .so> [--info]
//               [--midi <file.mid> --out <file.wav>] [--rate <Hz>] [--block <frames>] [--tail <seconds>]
//               [--settle <seconds>] [--tempo <bpm>] [--load-state <file>] [--save-state <file>]
//               [--midi-out <file.txt>] [--param <name or index>=<value>]... [--automation <file>]
//
// --param sets a host parameter before the render, in the parameter's own units ("M-Master Vol=0.25",
// "2=0.25", "AMP-Type-Index=3"); --automation moves parameters during the render, one change per
// line: "<name or index> <seconds> <value>" (a name may hold spaces; "#" starts a comment). The
// plug-in converts the values (VST3 and LV2 builds; the VST2 interface has no such conversion); a
// switch takes On/Off, 1/0 or true/false.
//
// Exit status: 0 rendered, 1 failed, 2 bad command line, 3 rendered while the plug-in had not loaded
// its sample library (it says why; the render is silent).

#include "base/NXSafeXml.h"
#include "tools/zorv-render/OfflineHost.h"
#include <iostream>
#include <map>
#include <mutex>

namespace
{
const char* const usage =
    "usage: zorv-render --plugin <bundle or .so> [--info] [--midi <file.mid> --out <file.wav>] [--rate <Hz>]\n"
    "                   [--block <frames>] [--tail <seconds>] [--settle <seconds>] [--tempo <bpm>] [--load-state "
    "<file>]\n"
    "                   [--save-state <file>] [--midi-out <file.txt>] [--param <name or index>=<value>]...\n"
    "                   [--automation <file>]\n";

const juce::StringArray valueOptions { "--plugin",     "--midi",     "--out",    "--rate",
                                       "--block",      "--tail",     "--tempo",  "--save-state",
                                       "--load-state", "--midi-out", "--settle", "--automation" };

struct Options
{
    std::map<juce::String, juce::String> values;
    juce::StringArray params; // --param, in order
    bool info = false;

    bool has(const juce::String& name) const { return values.count(name) > 0; }
    juce::String get(const juce::String& name, const juce::String& fallback = {}) const
    {
        return has(name) ? values.at(name) : fallback;
    }
    juce::File file(const juce::String& name) const
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile(get(name));
    }
};

struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

Options parse(int argc, char* argv[])
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        if (arg == "--info")
            options.info = true;
        else if (arg == "--param" && i + 1 < argc)
            options.params.add(juce::String(argv[++i]));
        else if (valueOptions.contains(arg) && i + 1 < argc)
            options.values[arg] = juce::String(argv[++i]);
        else
            throw UsageError("unexpected argument " + arg.toStdString());
    }
    if (!options.has("--plugin"))
        throw UsageError("--plugin is required");
    if (options.has("--midi") != options.has("--out"))
        throw UsageError("--midi and --out go together");
    return options;
}

/** A number from the command line that must lie in a range. */
double number(const Options& options, const juce::String& name, double fallback, double minimum, double maximum)
{
    if (!options.has(name))
        return fallback;
    const auto text = options.get(name).trim();
    const double value = text.getDoubleValue();
    if (!text.containsOnly("0123456789.") || text.isEmpty() || value < minimum || value > maximum)
        throw UsageError(name.toStdString() + " must be a number from " + juce::String(minimum).toStdString() + " to " +
                         juce::String(maximum).toStdString());
    return value;
}

/** Passes standard output through and notes whether the plug-in, which runs in this process and
    writes to the same stream, said that its sample library did not load. */
class LibraryReportWatch : public std::streambuf
{
public:
    LibraryReportWatch() : original(std::cout.rdbuf(this)) {}
    ~LibraryReportWatch() override { std::cout.rdbuf(original); }
    LibraryReportWatch(const LibraryReportWatch&) = delete;
    LibraryReportWatch& operator=(const LibraryReportWatch&) = delete;

    bool libraryFailed()
    {
        const std::lock_guard<std::mutex> guard(lock);
        return failed;
    }

protected:
    int overflow(int c) override
    {
        if (c == traits_type::eof())
            return 0;
        const char character = static_cast<char>(c);
        return xsputn(&character, 1) == 1 ? c : traits_type::eof();
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        // The plug-in's loading thread writes while this thread may.
        const std::lock_guard<std::mutex> guard(lock);
        line.append(text, static_cast<size_t>(count));
        for (auto end = line.find('\n'); end != std::string::npos; end = line.find('\n'))
        {
            failed = failed || line.compare(0, marker.size(), marker) == 0;
            line.erase(0, end + 1);
        }
        return original->sputn(text, count);
    }

    int sync() override { return original->pubsync(); }

private:
    const std::string marker = "Sample library not loaded";
    std::streambuf* const original;
    std::mutex lock;
    std::string line;
    bool failed = false;
};

void check(const juce::Result& result)
{
    if (result.failed())
        throw std::runtime_error(result.getErrorMessage().toStdString());
}

/** The host parameter named (exactly, or ignoring case) or numbered by the text; throws when none is. */
int parameterIndex(OfflineHost& host, const juce::String& nameOrIndex)
{
    const auto& parameters = host.getPlugin().getParameters();
    const auto text = nameOrIndex.trim();
    if (text.isNotEmpty() && text.containsOnly("0123456789"))
    {
        const int index = text.getIntValue();
        if (index < parameters.size())
            return index;
        throw UsageError("no parameter " + text.toStdString() + " (the plug-in has " +
                         std::to_string(parameters.size()) + ")");
    }
    for (auto* parameter : parameters)
        if (parameter->getName(1024) == text)
            return parameter->getParameterIndex();
    for (auto* parameter : parameters)
        if (parameter->getName(1024).equalsIgnoreCase(text))
            return parameter->getParameterIndex();
    throw UsageError("no parameter named \"" + text.toStdString() + "\" (--info does not list them; try its index)");
}

/** A parameter whose two values read "Off" and "On" (formats flag switches differently, or not). */
bool isSwitch(const juce::AudioProcessorParameter& parameter)
{
    return parameter.isBoolean() || (parameter.getNumSteps() == 2 && parameter.getText(0.0f, 64) == "Off" &&
                                     parameter.getText(1.0f, 64) == "On");
}

/** A switch is on or off whatever words a script uses for it; anything else is refused, rather
    than read as off. */
float switchValue(const juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    for (const auto* word : { "On", "1", "true", "yes" })
        if (text.equalsIgnoreCase(word))
            return 1.0f;
    for (const auto* word : { "Off", "0", "false", "no" })
        if (text.equalsIgnoreCase(word))
            return 0.0f;
    throw UsageError(parameter.getName(1024).toStdString() + " is a switch: On, Off, 1, 0, true or false, not \"" +
                     text.toStdString() + "\"");
}

/** The normalised value of a value in the parameter's own units, as the plug-in converts it. */
float normalisedValue(OfflineHost& host, int index, const juce::String& value)
{
    // The VST2 interface passes no text to the plug-in: the host would take the number as a fraction.
    if (host.getPlugin().getPluginDescription().pluginFormatName == "VST")
        throw UsageError("the VST2 build cannot take parameter values in their own units: use the VST3 or LV2 build");
    const auto text = value.trim();
    if (text.isEmpty())
        throw UsageError("a parameter value is missing");
    auto* parameter = host.getPlugin().getParameters()[index];
    if (isSwitch(*parameter))
        return switchValue(*parameter, text);
    return juce::jlimit(0.0f, 1.0f, parameter->getValueForText(text));
}

void applyParams(const Options& options, OfflineHost& host)
{
    for (const auto& setting : options.params)
    {
        if (!setting.containsChar('='))
            throw UsageError("--param takes <name or index>=<value>, not " + setting.toStdString());
        const int index = parameterIndex(host, setting.upToLastOccurrenceOf("=", false, false));
        auto* parameter = host.getPlugin().getParameters()[index];
        host.setParameter(index, normalisedValue(host, index, setting.fromLastOccurrenceOf("=", false, false)));
        std::cout << parameter->getName(1024) << " = " << parameter->getCurrentValueAsText() << "\n";
    }
}

std::vector<OfflineHost::AutomationPoint> readAutomation(const juce::File& file, OfflineHost& host)
{
    std::vector<OfflineHost::AutomationPoint> points;
    juce::MemoryBlock bytes;
    if (!file.existsAsFile() || file.getSize() > 16 * 1024 * 1024 || !file.loadFileAsData(bytes))
        throw std::runtime_error("cannot read automation file " + file.getFullPathName().toStdString());
    if (!NXSafeXml::isStrictUtf8(bytes.getData(), bytes.getSize()))
        throw UsageError(file.getFileName().toStdString() + ": not UTF-8 text");
    juce::StringArray lines;
    lines.addLines(bytes.toString());
    for (int n = 0; n < lines.size(); ++n)
    {
        const auto line = lines[n].upToFirstOccurrenceOf("#", false, false).trim();
        if (line.isEmpty())
            continue;
        juce::StringArray words;
        words.addTokens(line, " \t", "");
        words.removeEmptyStrings();
        const auto where = file.getFileName().toStdString() + " line " + std::to_string(n + 1);
        const auto seconds = words.size() >= 3 ? words[words.size() - 2] : juce::String();
        if (words.size() < 3 || !seconds.containsOnly("0123456789.") || seconds.isEmpty())
            throw UsageError(where + ": expected \"<name or index> <seconds> <value>\"");
        const auto name = words.joinIntoString(" ", 0, words.size() - 2);
        const int index = parameterIndex(host, name);
        points.push_back({ seconds.getDoubleValue(), index, normalisedValue(host, index, words[words.size() - 1]) });
    }
    return points;
}

void renderSong(const Options& options, OfflineHost& host, double rate)
{
    std::optional<double> tempo;
    if (options.has("--tempo"))
        tempo = number(options, "--tempo", 120.0, 1.0, 1000.0);
    const double tail = number(options, "--tail", 2.0, 0.0, 600.0);

    MidiSong song;
    check(song.load(options.file("--midi"), tempo));
    const auto automation = options.has("--automation") ? readAutomation(options.file("--automation"), host)
                                                        : std::vector<OfflineHost::AutomationPoint>();
    RenderResult result;
    check(host.render(song, tail, result, automation));
    check(result.writeWav(options.file("--out"), rate));
    std::cout << "Rendered " << options.file("--out").getFullPathName() << " (" << result.audio.getNumSamples() / rate
              << " s, " << result.audio.getNumChannels() << " channels)\n";
    // The level goes to the output, its warnings to the error stream, so that scripts which keep only
    // errors still show them.
    const auto report = result.levelReport();
    std::cout << report.upToFirstOccurrenceOf("\n", false, false) << "\n";
    if (report.containsChar('\n'))
        std::cerr << report.fromFirstOccurrenceOf("\n", false, false) << "\n";
    if (options.has("--midi-out"))
        check(result.writeMidiLog(options.file("--midi-out")));
}

void run(const Options& options)
{
    const double rate = number(options, "--rate", 48000.0, 8000.0, 384000.0);
    const int block = static_cast<int>(number(options, "--block", 256.0, 1.0, 65536.0));

    OfflineHost host(rate, block);
    host.setSettleSeconds(number(options, "--settle", 0.0, 0.0, 600.0));
    check(host.load(options.file("--plugin")));
    if (options.info)
    {
        std::cout << host.describe();
        return;
    }
    if (options.has("--load-state"))
    {
        juce::String refusal;
        check(host.loadStateFile(options.file("--load-state"), &refusal));
        if (refusal.isNotEmpty())
            std::cerr << "zorv-render: " << refusal << "\n";
    }
    applyParams(options, host);
    if (options.has("--midi"))
        renderSong(options, host, rate);
    if (options.has("--save-state"))
        check(host.saveStateFile(options.file("--save-state")));
}
} // namespace

int main(int argc, char* argv[])
{
    // JUCE's plug-in hosting creates and runs plug-ins on the message thread: this one.
    juce::ScopedJuceInitialiser_GUI juce;
    LibraryReportWatch watch;
    try
    {
        run(parse(argc, argv));
        if (watch.libraryFailed())
        {
            std::cerr << "zorv-render: the plug-in did not load its sample library (its reason is above); the render "
                         "is silent\n";
            return 3;
        }
        return 0;
    }
    catch (const UsageError& error)
    {
        std::cerr << "zorv-render: " << error.what() << "\n" << usage;
        return 2;
    }
    catch (const std::exception& error)
    {
        std::cerr << "zorv-render: " << error.what() << "\n";
        return 1;
    }
}
