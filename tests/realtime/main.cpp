// Proves that the audio callback is realtime-safe: once prepared, processBlock neither allocates,
// frees nor locks a mutex, at pairs of sample rate and block size (every pair with --all) and with
// block sizes that vary from block to block, over 10,000 blocks each (fewer for blocks above 512, so
// that a pair renders no more than 512-frame blocks would), while notes storm past full polyphony
// (voices are stolen), the sustain pedal moves, host automation reaches every parameter on the
// audio thread (as the plug-in formats deliver it), another thread restores saved states, pattern
// keys start the strum sequencer, the riff key and the riff page's commands play riffs, roll the dice
// and preview chords, a tab with every note effect plays, loops, follows the host and is replaced by a
// reload from another thread, the host's transport starts, stops, jumps and changes tempo, and the EQ's
// analyser runs as it does while the EQ page shows it; on the effects page each editor shows in turn
// with its display timer reading what the audio thread records.
// While the sequencer plays, another thread publishes edited patterns as the strum page's grid does.
// The storm's voice peak shows that it reaches full polyphony. Prints what it counted and the call
// stacks of the first findings (mangled: pipe them through c++filt); any finding fails.

#include "AmpChainRealtime.h"
#include "AudioThreadCounter.h"
#include "BenchLibrary.h"
#include "GuitarAmpRealtime.h"
#include "MesaDoubleRealtime.h"
#include "MetalTrebleRealtime.h"
#include "RealtimeSweep.h"
#include "dsp/circuits/TriodeTableCache.h"
#include "engine/NXInstrument.h"
#include "gui/pages/fx/NXFXPanel.h"
#include "music/NXConstants.h"
#include "shell/Zorv3AudioProcessor.h"
#include "shell/Zorv3AudioProcessorEditor.h"
#include "tab/NXTabPlayer.h"
#include <atomic>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <thread>
// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{
/** Set before main, before anything reads a folder: the settings, presets, tabs and table caches
    the plug-in finds are this run's own, not the machine's home folder's, which changes what the
    processor loads at start and so what the test exercises. */
juce::File makeFreshHome()
{
    auto home = juce::File::createTempFile("zorv-realtime-home");
    home.getChildFile(".local/share").createDirectory();
    home.getChildFile(".cache").createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv("XDG_DATA_HOME", home.getChildFile(".local/share").getFullPathName().toRawUTF8(), 1);
    setenv("XDG_CONFIG_HOME", home.getChildFile(".config").getFullPathName().toRawUTF8(), 1);
    setenv("XDG_CACHE_HOME", home.getChildFile(".cache").getFullPathName().toRawUTF8(), 1);
    return home;
}

const juce::File freshHome = makeFreshHome();

constexpr int blocksPerPair = 10000;
constexpr int framesPerPair = blocksPerPair * 512;
constexpr int varyingBlocks = -1; // block size drawn anew for every block, up to the prepared maximum
constexpr int varyingMaximum = 512;
constexpr int automatedPerBlock = 3;

/** A player who hits keys all over the keyboard, key switches and effect notes included, holds
    some, releases others, presses some twice and rides the sustain pedal and the wheels. */
class NoteStorm
{
public:
    explicit NoteStorm(int seed) : random(seed) {}

    void fill(juce::MidiBuffer& midi, int block, int numFrames)
    {
        midi.clear();
        const int events = numFrames < 17 ? random.nextInt(2) : 2 + random.nextInt(8);
        for (int e = 0; e < events; ++e)
            midi.addEvent(nextEvent(), random.nextInt(numFrames));
        if (block % 97 == 0)
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, (block / 97) % 2 == 0 ? 127 : 0), 0);
        // Strum mode and a pattern key now and then: the sequencer plays, restarts and stops.
        // The tab-play key, on and now and then off.
        if (block % 53 == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 105, static_cast<juce::uint8>(block % 212 == 0 ? 20 : 100)), 0);
        if (block % 61 == 0)
        {
            midi.addEvent(juce::MidiMessage::noteOn(1, 97, static_cast<juce::uint8>(127)), 0);
            midi.addEvent(juce::MidiMessage::noteOn(1, patternKeys[random.nextInt(8)], static_cast<juce::uint8>(100)),
                          random.nextInt(numFrames));
        }
    }

private:
    juce::MidiMessage nextEvent()
    {
        const int kind = random.nextInt(20);
        const int note = 20 + random.nextInt(100);
        if (kind < 11)
            return juce::MidiMessage::noteOn(1 + random.nextInt(2), note,
                                             static_cast<juce::uint8>(1 + random.nextInt(127)));
        if (kind < 18)
            return juce::MidiMessage::noteOff(1 + random.nextInt(2), note);
        if (kind == 18)
            return juce::MidiMessage::pitchWheel(1, random.nextInt(16384));
        return juce::MidiMessage::controllerEvent(1, 1, random.nextInt(128));
    }

    static constexpr int patternKeys[8] = { 60, 61, 63, 66, 68, 70, 73, 75 };
    juce::Random random;
};

/** A host transport that plays and stops, jumps back as a loop does, and changes its tempo. */
class HostTransport : public juce::AudioPlayHead
{
public:
    explicit HostTransport(int seed) : random(seed) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(playing);
        info.setBpm(bpm);
        info.setTimeSignature(TimeSignature { 4, 4 });
        info.setPpqPosition(ppq);
        return info;
    }

    /** Moves on by the block before it, and now and then stops, starts, loops or changes tempo. */
    void advance(int frames, double sampleRate)
    {
        if (playing)
            ppq += frames / sampleRate * bpm / 60.0;
        const int change = random.nextInt(100);
        if (change == 0)
            playing = !playing;
        else if (change == 1)
            ppq = std::max(0.0, ppq - 4.0);
        else if (change == 2)
            bpm = 40.0 + random.nextInt(200);
    }

private:
    juce::Random random;
    bool playing = true;
    double ppq = 0.0;
    double bpm = 120.0;
};

/** Every pattern slot gets strum and single-string events, some past the loop end. */
void fillPatterns(QOMParameterList& params)
{
    for (size_t k = 0; k < params.patterns.size(); ++k)
        for (int step = 0; step < 16; step += 2)
            params.patterns[k].notes.push_back(
                { STRUM_NOTES[static_cast<size_t>(step / 2)], 100, step, step + static_cast<int>(k % 3) * 4 });
}

/** A riff that asks for everything the riffer plays: bends, vibrato, legato, slide outs, shortened
    notes, FX sounds and strummed chords, some notes reaching past the loop end. */
void fillRiff(QOMParameterList& params)
{
    auto& riff = params.riff;
    riff.measures = 1;
    for (int step = 0; step < 16; step += 2)
    {
        NXRiffNote note;
        note.row = step % 6;
        note.begin = step;
        note.end = step + 1 + (step == 14 ? 4 : 0);
        note.fret = step % 5;
        note.legato = (step / 2) % 6;
        note.vibratoType = (step / 2) % 5;
        note.durationPercentage = step % 4 == 0 ? 100 : 50;
        note.setBendType((step / 2) % 4);
        riff.rows[static_cast<size_t>(note.row)].push_back(note);
    }
    NXRiffNote fx;
    fx.kind = NXRiffNote::FxNote;
    fx.row = NXRiff::fxRow;
    fx.begin = fx.end = 3;
    riff.rows[NXRiff::fxRow].push_back(fx);
    for (int step : { 4, 12 })
    {
        NXRiffNote entry;
        entry.kind = NXRiffNote::ChordEntry;
        entry.row = NXRiff::chordRow;
        entry.begin = step;
        entry.end = step + 3;
        riff.rows[NXRiff::chordRow].push_back(entry);
    }
}

/** The riff page's and the dice panel's commands, and the riff key now and then. */
void riffCommands(Zorv3AudioProcessor& processor, juce::MidiBuffer& midi, int block)
{
    static constexpr int32_t commands[] = { KRLocalPluginController::riffOnCommand,
                                            KRLocalPluginController::diceCommand,
                                            KRLocalPluginController::chordPreviewCommand,
                                            KRLocalPluginController::reloadRiffCommand,
                                            KRLocalPluginController::riffOffCommand };
    if (block % 53 == 0)
        midi.addEvent(juce::MidiMessage::noteOn(1, 106, static_cast<juce::uint8>(127)), 0);
    if (block % 89 == 0)
    {
        NXCtrlMsg msg;
        msg.type = commands[(block / 89) % 5];
        msg.ext.auxValue1 = 4;
        processor.getController().queueCommand(msg);
    }
}

/** A four-measure tab whose beats carry every effect the player plays: strokes, bends, the tremolo
    bar, vibrato, trills, tremolo picking, slides, grace notes, harmonics, let ring, staccato, dead and
    tied notes, rests and a repeat. */
NXTabSong busyTab(int variant)
{
    NXTabSong song;
    song.tempo = 100 + variant;
    NXTabTrack track;
    const int tuning[6] = { 64, 59, 55, 50, 45, 40 };
    for (int s = 0; s < 6; ++s)
        track.strings.push_back({ s + 1, tuning[s] - variant % 3 });
    const auto note = [](int string, int fret)
    {
        NXTabNote n;
        n.string = string;
        n.value = fret;
        return n;
    };
    for (int m = 0; m < 4; ++m)
    {
        NXTabMeasure measure;
        measure.header.repeatOpen = m == 1;
        measure.header.repeatClose = m == 2 ? 1 : 0;
        for (int b = 0; b < 8; ++b)
        {
            NXTabBeat beat;
            beat.firstVoice().duration.value = 8;
            auto& notes = beat.firstVoice().notes;
            const int kind = (m * 8 + b) % 12;
            if (kind != 11)
                notes = { note(1 + b % 6, 3 + b), note(1 + (b + 2) % 6, 5) };
            NXTabNoteEffect unused;
            auto& fx = notes.empty() ? unused : notes[0].effect;
            switch (kind)
            {
            case 0:
                beat.effect.strokeDirection = 2;
                beat.effect.strokeValue = 16;
                break;
            case 1:
                fx.bend = true;
                fx.bendPoints = { { 0, 0, false }, { 600, 4, false }, { 1200, 0, false } };
                break;
            case 2:
                beat.effect.hasTremoloBar = true;
                beat.effect.tremoloBarPoints = { { 0, 0, false }, { 1200, -8, false } };
                beat.effect.vibrato = true;
                break;
            case 3:
                fx.trill = true;
                fx.trillFret = 7;
                fx.trillDuration.value = 32;
                break;
            case 4:
                fx.tremoloPicking = true;
                fx.tremoloPickingDuration.value = 32;
                fx.letRing = true;
                break;
            case 5:
                fx.slide = true;
                fx.slideType = 3;
                beat.slide = true;
                beat.slideType = 2;
                break;
            case 6:
                fx.grace = true;
                fx.graceFret = 30;
                fx.slide = true;
                fx.slideType = 5;
                break;
            case 7:
                fx.harmonic = true;
                fx.harmonicType = variant % 2;
                beat.harmonic = true;
                fx.vibrato = true;
                break;
            case 8:
                fx.deadNote = true;
                beat.deadNote = true;
                beat.effect.slapping = true;
                break;
            case 9:
                fx.staccato = true;
                fx.hammer = true;
                beat.palmMute = true;
                break;
            case 10:
                notes[0].tied = true;
                beat.hasTiedNote = 1;
                break;
            default:
                break;
            }
            measure.beats.push_back(std::move(beat));
        }
        song.measureHeaders.push_back(measure.header);
        track.measures.push_back(std::move(measure));
    }
    song.tracks.push_back(std::move(track));
    return song;
}

/** Replaces the tab now and then from its own thread, as the tab page or a state restore does. */
class TabReloader
{
public:
    explicit TabReloader(NXTabPlayer& target) : player(target), thread([this] { run(); }) {}
    ~TabReloader()
    {
        stop = true;
        thread.join();
    }

private:
    void run()
    {
        for (int k = 0; !stop; ++k)
        {
            player.setSong(busyTab(k));
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    }

    NXTabPlayer& player;
    std::atomic<bool> stop { false };
    std::thread thread;
};

/** Edits the current strum pattern as the strum page's grid does, from its own thread: a copy with
    an event added or taken away is published whole while the sequencer may play the slot. */
class PatternEditor
{
public:
    explicit PatternEditor(QOMParameterList& target) : list(target), thread([this] { run(); }) {}
    ~PatternEditor()
    {
        stop = true;
        thread.join();
    }

private:
    void run()
    {
        for (int k = 0; !stop; ++k)
        {
            const int slot = juce::jlimit(0, 7, static_cast<int>(list.getParameter(QOMParamId::patternIndex)));
            auto edited = list.patternCopy(slot);
            if (k % 2 == 0 || edited.notes.empty())
                edited.notes.push_back({ 72 + (k % 3) * 2, 90, k % 16, k % 16 + 1 });
            else
                edited.notes.erase(edited.notes.begin());
            list.publishPattern(slot, edited);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    }

    QOMParameterList& list;
    std::atomic<bool> stop { false };
    std::thread thread;
};

/** Restores one of a few saved states, over and over, from its own thread. */
class StateRestorer
{
public:
    StateRestorer(Zorv3AudioProcessor& target, std::vector<juce::MemoryBlock> states)
        : processor(target), blobs(std::move(states)), thread([this] { run(); })
    {
    }
    ~StateRestorer()
    {
        stopping = true;
        thread.join();
    }
    int restored() const noexcept { return count; }

private:
    void run()
    {
        for (size_t k = 0; !stopping; ++k)
        {
            const auto& blob = blobs[k % blobs.size()];
            processor.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
            ++count;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    Zorv3AudioProcessor& processor;
    std::vector<juce::MemoryBlock> blobs;
    std::atomic<bool> stopping { false };
    std::atomic<int> count { 0 };
    std::thread thread;
};

std::vector<juce::MemoryBlock> savedStates(Zorv3AudioProcessor& processor, juce::Random& random)
{
    std::vector<juce::MemoryBlock> states;
    const auto& parameters = processor.getParameters();
    for (int k = 0; k < 4; ++k)
    {
        for (int i = 0; i < 40; ++i)
            parameters[random.nextInt(parameters.size())]->setValueNotifyingHost(random.nextFloat());
        states.emplace_back();
        processor.getStateInformation(states.back());
    }
    return states;
}

struct PairResult
{
    AudioThreadCounts counts;
    int blocks = 0;
    long blocksWithFindings = 0;
    size_t peakVoices = 0;
    int statesRestored = 0;
    std::vector<std::string> stacks;
};

PairResult runPair(double sampleRate, int blockSize, const char* page)
{
    Zorv3AudioProcessor processor;
    processor.waitUntilLoaded();
    processor.getParameterList().midiOut = true; // MIDI out must not allocate either
    fillPatterns(processor.getParameterList());
    fillRiff(processor.getParameterList());
    const int maximum = blockSize == varyingBlocks ? varyingMaximum : blockSize;
    juce::Random random(static_cast<juce::int64>(sampleRate) * 7919 + maximum);
    HostTransport transport(random.nextInt());
    processor.setPlayHead(&transport);
    processor.prepareToPlay(sampleRate, maximum);
    // The EQ page shows the analyser: it runs whenever automation has the rack and the EQ on.
    processor.getParameterList().fxModule->eq.displayActive = true;
    // The amp page shows its meters and the cabinet panel's: the amp module and its channels meter.
    auto& amp = *processor.getParameterList().ampModule;
    AmpHistory* const ampMeters[] = { &amp, &amp.micChannel1_, &amp.micChannel2_, &amp.roomChannel_, &amp.diChannel_ };
    for (auto* meters : ampMeters)
        meters->meteringOn = true;

    NoteStorm storm(random.nextInt());
    auto& tab = processor.getControlModule().getTabPlayer();
    tab.setSong(busyTab(0));
    processor.getParameterList().setParameter(QOMParamId::tabLoop, 1.0f);
    auto states = savedStates(processor, random);
    juce::AudioBuffer<float> buffer(2, maximum);
    juce::MidiBuffer midi;
    // The host's buffer carries our MIDI out back: as a plug-in wrapper's, it is reserved when
    // preparing, here with the room the instrument reserves for its MIDI out.
    midi.ensureSize(NXInstrument::midiOutBytesFor(maximum));
    const auto& parameters = processor.getParameters();

    PairResult result;
    result.blocks = std::min(blocksPerPair, framesPerPair / maximum);
    StateRestorer restorer(processor, std::move(states));
    TabReloader reloader(tab);
    // The window is open on the given page and its timers (the controller's refreshes, strings,
    // spinner, the page's own) run between blocks, as they do beside a host's audio thread.
    processor.getParameterList().pageName = page;
    // On the effects page every editor shows for a quarter of the pair, its effect and the rack on,
    // so that each editor's display timer reads what the audio thread records.
    const bool effectsPage = std::string(page) == "fx";
    if (effectsPage)
        for (const int id : { 60, 61, 73, 131, 195 })
            processor.getParameterList().setParameter(id, 1.0f);
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
    // On a display the window is really on screen, its pages painted and the effects page drawn with
    // OpenGL; without one a window would end the process, and the page's timers still run.
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isNotEmpty())
    {
        editor->setTopLeftPosition(0, 0);
        editor->addToDesktop(0);
    }
    editor->setVisible(true);
    auto* window = dynamic_cast<Zorv3AudioProcessorEditor*>(editor.get());
    FXPanelWrapped* effects = effectsPage && window != nullptr ? window->fxPage.get() : nullptr;
    const int editorBlocks = std::max(1, result.blocks / 4);
    PatternEditor patternEditor(processor.getParameterList());
    for (int block = 0; block < result.blocks; ++block)
    {
        if (effects != nullptr && block % editorBlocks == 0)
        {
            static const char* const editors[] = { "EnableComp", "EnableDelay", "EnableReverb", "EnableEQ" };
            effects->page->actionListenerCallback(editors[(block / editorBlocks) % 4]);
        }
        if (block % 16 == 0)
            for (int m = 0; m < 50 && juce::dispatchNextMessageOnSystemQueue(true); ++m)
            {
            }
        // The tab follows the host's position for a while, then plays on its own again.
        if (block % 500 == 0)
            processor.getParameterList().setParameter(QOMParamId::tabFollowsHost, (block / 500) % 2 != 0 ? 1.0f : 0.0f);
        const int frames = blockSize == varyingBlocks ? 1 + random.nextInt(varyingMaximum) : blockSize;
        buffer.setSize(2, frames, false, false, true);
        storm.fill(midi, block, frames);
        riffCommands(processor, midi, block);
        int automated[automatedPerBlock];
        float values[automatedPerBlock];
        for (int a = 0; a < automatedPerBlock; ++a)
        {
            automated[a] = (block * automatedPerBlock + a) % parameters.size(); // every parameter in turn
            values[a] = random.nextFloat();
        }

        // The page hides and shows again now and then: the audio thread carries out its metering reset.
        if (block % 200 == 100)
            for (auto* meters : ampMeters)
                meters->resetMetering();
        // The settings window's cycle reset: the audio thread restarts the cycles at its next block.
        if (block % 200 == 50)
            processor.getInstrument().requestCycleReset();
        // As a plug-in wrapper does: each block under the callback lock, which a state restore
        // takes to suspend processing (the lock is the wrapper's, not the block's: not counted).
        const juce::ScopedLock callback(processor.getCallbackLock());
        threadCounts() = {};
        {
            CountingScope audioThread;
            for (int a = 0; a < automatedPerBlock; ++a)
                parameters[automated[a]]->setValue(values[a]);
            processor.processBlock(buffer, midi);
        }
        transport.advance(frames, sampleRate);
        const auto counts = threadCounts();
        result.counts.allocations += counts.allocations;
        result.counts.frees += counts.frees;
        result.counts.locks += counts.locks;
        result.blocksWithFindings += counts.total() > 0 ? 1 : 0;
        result.peakVoices = std::max(result.peakVoices, processor.getInstrument().voiceModule.activeVoices.size());
    }
    result.statesRestored = restorer.restored();
    editor.reset();
    processor.setPlayHead(nullptr);
    result.stacks = takeFindingStacks();
    return result;
}

int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

std::string describe(int blockSize)
{
    return blockSize == varyingBlocks ? "1-" + std::to_string(varyingMaximum) : std::to_string(blockSize);
}
} // namespace

int main(int argc, char** argv)
{
    // As the window tests do: a window-manager-less Xvfb refuses some of the window's requests, and
    // Xlib's default handler would end the process for them.
    XSetErrorHandler(ignoreXError);
    juce::ScopedJuceInitialiser_GUI gui; // the editor's timers and images
    everyPair() = argc > 1 && std::string(argv[1]) == "--all";
    // The library's own static setting may have been made before the fresh home existed.
    TriodeTableCache::cacheDirPath = freshHome.getChildFile(".cache/Norvox/Table").getFullPathName();
    ZorvMakeOptions options;
    options.tagged = true;
    options.sets = { "ZORVNk", "ZORVCm" };
    BenchLibrary library(options);

    long findings = 0;
    std::cout << "   rate  block  blocks  allocations  frees  locks  peak voices  states restored meanwhile"
              << std::endl;
    const auto pairs =
        ratesAndBlocks({ 44100.0, 48000.0, 96000.0, 192000.0 }, { 1, 17, 64, 256, 512, 1024, 4096, varyingBlocks },
                       { { 44100.0, 1 },
                         { 44100.0, varyingBlocks },
                         { 48000.0, 17 },
                         { 48000.0, 512 },
                         { 48000.0, 4096 },
                         { 96000.0, 64 },
                         { 96000.0, varyingBlocks },
                         { 192000.0, 256 } });
    // Each pair shows another page of the window, so that every page's timers meet the audio thread.
    const char* const pages[] = { "main", "strum", "tab", "fx", "amp", "riff" };
    size_t pair = 0;
    for (const auto& [rate, blockSize] : pairs)
    {
        const auto result = runPair(rate, blockSize, pages[pair++ % std::size(pages)]);
        std::cout << std::setw(7) << rate << std::setw(7) << describe(blockSize) << std::setw(8) << result.blocks
                  << std::setw(13) << result.counts.allocations << std::setw(7) << result.counts.frees << std::setw(7)
                  << result.counts.locks << std::setw(13) << result.peakVoices << std::setw(8) << result.statesRestored
                  << std::endl;
        for (const auto& stack : result.stacks)
            std::cout << stack;
        findings += result.counts.total();
    }
    findings += checkAmpChains();
    findings += checkAmpModels();
    findings += checkMesaDouble();
    findings += checkMetalTreble();
    findings += checkGuitarAmp();
    std::cout << (findings == 0 ? "processBlock neither allocated, freed nor locked"
                                : "processBlock allocated, freed or locked: see the stacks above")
              << std::endl;
    freshHome.deleteRecursively();
    return findings == 0 ? 0 : 1;
}
