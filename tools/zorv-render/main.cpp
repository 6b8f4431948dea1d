// Offline host: loads the built plug-in binary as a DAW does, plays a MIDI file through it with a
// running transport and writes what it plays as a WAV file; it reports the peak level and warns when
// the output clipped.
//
//   zorv-render --plugin <.vst3 | .lv2 bundle | VST2 .so> [--info]
//               [--midi <file.mid> --out <file.wav>] [--rate <Hz>] [--block <frames>] [--tail <seconds>]
//               [--settle <seconds>] [--tempo <bpm>] [--load-state <file>] [--save-state <file>]
//               [--midi-out <file.txt>]

#include "tools/zorv-render/OfflineHost.h"
#include <iostream>
#include <map>

namespace
{
const char* const usage =
    "usage: zorv-render --plugin <bundle or .so> [--info] [--midi <file.mid> --out <file.wav>] [--rate <Hz>]\n"
    "                   [--block <frames>] [--tail <seconds>] [--settle <seconds>] [--tempo <bpm>] [--load-state <file>]\n"
    "                   [--save-state <file>] [--midi-out <file.txt>]\n";

const juce::StringArray valueOptions { "--plugin", "--midi",  "--out",        "--rate",       "--block",
                                       "--tail",   "--tempo", "--save-state", "--load-state", "--midi-out",
                                       "--settle" };

struct Options
{
    std::map<juce::String, juce::String> values;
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

void check(const juce::Result& result)
{
    if (result.failed())
        throw std::runtime_error(result.getErrorMessage().toStdString());
}

void renderSong(const Options& options, OfflineHost& host, double rate)
{
    std::optional<double> tempo;
    if (options.has("--tempo"))
        tempo = number(options, "--tempo", 120.0, 1.0, 1000.0);
    const double tail = number(options, "--tail", 2.0, 0.0, 600.0);

    MidiSong song;
    check(song.load(options.file("--midi"), tempo));
    RenderResult result;
    check(host.render(song, tail, result));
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
        check(host.loadStateFile(options.file("--load-state")));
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
    try
    {
        run(parse(argc, argv));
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
