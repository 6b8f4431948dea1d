// zorv-starter: writes the starter content a new installation has to play and browse: eight strum
// patterns, chord banks, riffs, a global preset for each amp head, amp presets and effect presets.
// The files are written by the product's own writers, into a maker folder laid out as a user's is
// ("<folder>/Norvox/..."), which run.sh copies into the user's data folder, keeping any file the
// user has already.
//
//   zorv-starter <folder>          (the repository keeps its output in resources/starter)

#include "base/LocalAppInfo.h"
#include "base/NXSafeFile.h"
#include "base/NXSafeXml.h"
#include "params/QOMParamIds.h"
#include "shell/Zorv3AudioProcessor.h"
#include "state/NXPatternFile.h"
#include "tools/zorv-starter/StarterMusic.h"
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <utility>
#include <vector>

namespace
{
namespace id = QOMParamId;
using Settings = std::vector<std::pair<const char*, float>>;
// Values for switch parameters. Off is -1, not 0, so write these names in the tables rather than a
// bare number.
constexpr float on = 1.0f, off = -1.0f;

// One amp head's sound, used twice: its amp settings alone become an amp preset, and amp plus
// effects become a global preset of the same name. The category must be a valid index into
// CATEGORIES, because writeGlobalPresets looks its text up there.
struct Head
{
    const char* presetName;
    const char* dist;
    const char* type;
    int category;
    // Parameter short names with their values. The names are looked up only when the tool runs, so
    // a misspelt one compiles and then stops the run in idOf.
    Settings amp;
    /** What the global preset adds in the effects rack. */
    Settings effects;
};

// Shared by two heads. It switches the rack's bypass off as well as the reverb on.
const Settings roomReverb { { "FX-Bypassed", off },
                            { "FX-Reverb-Toggle", on },
                            { "FX-Reverb-IRType", 1 },
                            { "FX-Reverb-Size", 60 },
                            { "FX-Reverb-Send", -18 } };

// Each head selects its amp by AMP-Type-Index and then sets only controls of that amp; everything
// left out stays at its default, since the writer resets the parameters before each preset. The
// channel index counts from zero, so ChannelIndex 2 goes with the Ch3 controls. An empty effects
// list, as in the last head, leaves the rack at its defaults.
std::vector<Head> heads()
{
    return {
        { "Tweed Breakup",
          "Overdrive",
          "Rhythm",
          4,
          { { "AMP-Type-Index", 0 },
            { "AMP-Cabinet Type Index", 0 },
            { "AMP-57D-Gain", 6.5f },
            { "AMP-57D-Tone", 7 },
            { "AMP-57D-Master", 6 } },
          roomReverb },
        { "Twang Sparkle",
          "Clean",
          "Strum",
          8,
          { { "AMP-Type-Index", 1 },
            { "AMP-Cabinet Type Index", 1 },
            { "AMP-65T-Volume", 3 },
            { "AMP-65T-Treble", 6.5f },
            { "AMP-65T-Mid", 4.5f },
            { "AMP-65T-Bass", 5 },
            { "AMP-65T-Bright", on } },
          { { "FX-Bypassed", off },
            { "FX-Delay-Toggle", on },
            { "FX-Delay-Time1", 1 },
            { "FX-Delay-Time2", 2 },
            { "FX-Delay-Feedback1", 15 },
            { "FX-Delay-Feedback2", 15 },
            { "FX-Delay-Send", -16 } } },
        { "Jazz Chorus Clean",
          "Clean",
          "Ambience",
          3,
          { { "AMP-Type-Index", 2 },
            { "AMP-Cabinet Type Index", 2 },
            { "AMP-JC120-Volume", 4 },
            { "AMP-JC120-Treble", 4.5f },
            { "AMP-JC120-Bass", 6 },
            { "AMP-JC120-Chorus", 1 },
            { "AMP-JC120-Speed", 2.5f },
            { "AMP-JC120-Depth", 4 } },
          { { "FX-Bypassed", off },
            { "FX-Reverb-Toggle", on },
            { "FX-Reverb-IRType", 3 },
            { "FX-Reverb-Size", 110 },
            { "FX-Reverb-Send", -12 } } },
        { "Lead 800 Crunch",
          "Distortion",
          "Rhythm",
          0,
          { { "AMP-Type-Index", 3 },
            { "AMP-Cabinet Type Index", 3 },
            { "AMP-Rock800-Preamp", 6 },
            { "AMP-Rock800-Bass", 5 },
            { "AMP-Rock800-Mid", 6.5f },
            { "AMP-Rock800-Treble", 6 },
            { "AMP-Rock800-Presence", 5.5f },
            { "AMP-Rock800-Master", 5 } },
          roomReverb },
        { "Metal Treble Lead",
          "Metal",
          "Lead",
          2,
          { { "AMP-Type-Index", 4 },
            { "AMP-Cabinet Type Index", 5 },
            { "AMP-Triple-ChannelIndex", 2 },
            { "AMP-Triple-Ch3-Gain", 7 },
            { "AMP-Triple-Ch3-Mid", 6 },
            { "AMP-Triple-Ch3-Treble", 6 } },
          { { "FX-Bypassed", off },
            { "FX-Delay-Toggle", on },
            { "FX-Delay-Feedback1", 30 },
            { "FX-Delay-Feedback2", 30 },
            { "FX-Delay-Send", -18 },
            { "FX-Reverb-Toggle", on },
            { "FX-Reverb-Send", -20 } } },
        { "Double Rhythm",
          "Metal",
          "Rhythm",
          2,
          { { "AMP-Type-Index", 5 },
            { "AMP-Cabinet Type Index", 6 },
            { "AMP-Double-ChannelIndex", 2 },
            { "AMP-Double-Ch3-Gain", 6 },
            { "AMP-Double-Ch3-Bass", 6 },
            { "AMP-Double-Ch3-Mid", 4 },
            { "AMP-Double-Ch3-Treble", 6 } },
          {} },
    };
}

// The settings of a single effect. The kind picks the preset manager, and through it the folder
// and file extension that save uses.
struct EffectPreset
{
    PresetType kind;
    const char* name;
    int category;
    Settings settings;
};

// Two presets for each of four effects. Each one switches its own effect on explicitly, because it
// is applied to freshly reset parameters.
std::vector<EffectPreset> effectPresets()
{
    return {
        { PresetFXComp,
          "Gentle Squeeze",
          1,
          { { "FX-Comp-Toggle", on },
            { "FX-Comp-Thres", -20 },
            { "FX-Comp-Ratio", 2.5f },
            { "FX-Comp-AttackTime", 12 },
            { "FX-Comp-ReleaseTime", 250 },
            { "FX-Comp-MakeupGain", 3 } } },
        { PresetFXComp,
          "Country Snap",
          8,
          { { "FX-Comp-Toggle", on },
            { "FX-Comp-Thres", -28 },
            { "FX-Comp-Ratio", 5 },
            { "FX-Comp-AttackTime", 2 },
            { "FX-Comp-ReleaseTime", 120 },
            { "FX-Comp-MakeupGain", 6 } } },
        { PresetFXEQ,
          "Mid Scoop",
          2,
          { { "FX-EQ-Toggle", on }, { "FX-EQ-Freq1", 700 }, { "FX-EQ-Q1", 0.8f }, { "FX-EQ-Gain1", -5 } } },
        { PresetFXEQ,
          "Presence Lift",
          0,
          { { "FX-EQ-Toggle", on }, { "FX-EQ-Freq1", 3500 }, { "FX-EQ-Q1", 0.9f }, { "FX-EQ-Gain1", 4 } } },
        { PresetFXEcho,
          "Slapback",
          8,
          { { "FX-Delay-Toggle", on },
            { "FX-Delay-Time1", 1 },
            { "FX-Delay-Time2", 1 },
            { "FX-Delay-Feedback1", 8 },
            { "FX-Delay-Feedback2", 8 },
            { "FX-Delay-Send", -10 } } },
        { PresetFXEcho,
          "Wide Echo",
          9,
          { { "FX-Delay-Toggle", on },
            { "FX-Delay-Time1", 3 },
            { "FX-Delay-Time2", 4 },
            { "FX-Delay-Feedback1", 40 },
            { "FX-Delay-Feedback2", 40 },
            { "FX-Delay-Send", -14 } } },
        { PresetFXReverb,
          "Small Room",
          0,
          { { "FX-Reverb-Toggle", on },
            { "FX-Reverb-IRType", 1 },
            { "FX-Reverb-Size", 50 },
            { "FX-Reverb-Send", -16 } } },
        { PresetFXReverb,
          "Big Hall",
          9,
          { { "FX-Reverb-Toggle", on },
            { "FX-Reverb-IRType", 4 },
            { "FX-Reverb-Size", 140 },
            { "FX-Reverb-PreDelay", 30 },
            { "FX-Reverb-Send", -10 } } },
    };
}

// Turns a failed result into an exception that names the item, which main reports before ending
// with status 1. Nothing is skipped: the first failure stops the run.
void check(const juce::Result& result, const juce::String& what)
{
    if (result.failed())
        throw std::runtime_error((what + ": " + result.getErrorMessage()).toStdString());
}

// Writes presets by putting the wanted sound into the parameter list of a live instance and having
// the product save it. That list is shared by all the methods and keeps what the last one set, so
// each preset starts with resetSound.
class StarterWriter
{
public:
    explicit StarterWriter(Zorv3AudioProcessor& owner) : list(owner.getParameterList()) {}

    // Needs no parameters set up, unlike the other writers: a riff carries all its own data. Each
    // one is a copy, so that its folder can be filled in before saving.
    void writeRiffs() const
    {
        for (auto riff : starter::riffs())
        {
            riff.folder = LocalAppInfo::getInstance().getRiffPath().toStdString();
            if (!QOMParameterList::saveRiff(riff))
                throw std::runtime_error("cannot write the riff " + riff.name);
        }
    }

    /** Every bank under its name; the first bank stays in the instance for the global presets. */
    void writeChordBanks()
    {
        auto banks = starter::chordBanks();
        // Moves the Default bank from the front to the end, giving Pop, Blues, Jazz, Default. It
        // is then the last one applied and the one left in the parameter list.
        std::rotate(banks.begin(), banks.begin() + 1, banks.end());
        for (const auto& bank : banks)
        {
            // Has to come before saveChords: the NXChordFile filled in below holds only the
            // folder, name, author, category and key, so the chords are those currently in the
            // list.
            applyBank(bank);
            NXChordFile file;
            file.folder = LocalAppInfo::getInstance().getChordPath();
            file.name = bank.name;
            file.author = author;
            file.category = bank.category;
            file.key = bank.key;
            check(list.saveChords(file), "chord bank " + file.name);
        }
    }

    void writeAmpAndEffectPresets()
    {
        for (const auto& head : heads())
        {
            // Without the reset, the controls set for the previous head would be saved into this
            // preset too.
            resetSound();
            apply(head.amp);
            save(PresetAmp, head.presetName, head.category);
        }
        for (const auto& preset : effectPresets())
        {
            // Clears the amp settings of the last head as well as the previous effect.
            resetSound();
            apply(preset.settings);
            save(preset.kind, preset.name, preset.category);
        }
    }

    // Saves the complete state for each head as a file directly in the presets folder, such as
    // "Tweed Breakup.zorvstate", and then strips that file.
    void writeGlobalPresets()
    {
        const auto folder = juce::File(LocalAppInfo::getInstance().getPresetsPath());
        for (const auto& head : heads())
        {
            resetSound();
            apply(head.amp);
            apply(head.effects);
            const auto file = folder.getChildFile(juce::String(head.presetName) + ".zorvstate");
            // The category is passed as its text here, whereas the amp, effect and chord files
            // take the number.
            check(list.saveGlobalPreset(
                      file, { author, CATEGORIES[static_cast<size_t>(head.category)], head.dist, head.type }),
                  file.getFileName());
            // Works on the file just written, so it must follow a successful save.
            keepOnlyWhatTravels(file);
        }
    }

private:
    /** Back to the defaults of every parameter but the bank's chords, which initParams resets too. */
    void resetSound()
    {
        // Must come first: run after applyBank, it would reset the chords again.
        list.initParams();
        applyBank(starter::chordBanks().front());
    }

    // Sets all 24 slots, so nothing of the previous bank remains. Roots, types and positions each
    // occupy a consecutive run of parameter ids, so slot 5 has its root at firstChordRoot + 5 and
    // its type at firstChordType + 5.
    void applyBank(const starter::ChordBank& bank)
    {
        for (int slot = 0; slot < static_cast<int>(bank.chords.size()); ++slot)
        {
            list.setParameter(id::firstChordRoot + slot,
                              static_cast<float>(bank.chords[static_cast<size_t>(slot)].root));
            list.setParameter(id::firstChordType + slot,
                              static_cast<float>(bank.chords[static_cast<size_t>(slot)].type));
            // The banks don't store a position, so each slot goes to 0 rather than keeping an
            // earlier one.
            list.setParameter(id::firstChordPosition + slot, 0.0f);
            // Is told only the slot, so the root, type and position must already be in the list.
            list.setChord(slot);
        }
    }

    // Applies the settings in listed order, so a later value for the same name wins. An empty list
    // changes nothing.
    void apply(const Settings& settings)
    {
        for (const auto& [name, value] : settings)
            list.setParameter(idOf(name), value);
    }

    // Searches all parameters for the short name; the index found is the id that setParameter
    // takes. An unknown name throws, so a typing mistake in a table can't quietly produce a preset
    // that lacks a setting.
    int idOf(const char* name) const
    {
        for (int i = 0; i < QOMParameterList::numParameters; ++i)
            if (list.params[static_cast<size_t>(i)]->shortName == name)
                return i;
        throw std::runtime_error(std::string("no parameter named ") + name);
    }

    // Saves the current parameters as a preset of one kind. The manager of that kind supplies the
    // folder and, as its first extension, the ending of the file name.
    void save(PresetType kind, const char* name, int category)
    {
        auto* manager = list.getPresetManager(kind);
        const auto file =
            juce::File(manager->rootNode.path).getChildFile(juce::String(name) + "." + manager->getExtensions()[0]);
        check(list.saveFXPreset(file, kind, author, category), file.getFileName());
    }

    /** A global preset brings its sound, chord bank and patterns; the folders, tab, riff and tune file
        of the machine that wrote it mean nothing on another. */
    static void keepOnlyWhatTravels(const juce::File& file)
    {
        // Null when the file can't be read or parsed, which ends the run rather than leaving a
        // preset with this machine's paths in it.
        auto state = NXSafeXml::parseFile(file);
        if (state == nullptr)
            throw std::runtime_error("cannot read back " + file.getFullPathName().toStdString());
        // The inner loop looks the tag up again after each removal, because the element found has
        // been deleted; it ends when none is left, so repeated elements go too.
        for (const auto* tag :
             { "Chord-Path", "Pattern-Path", "Riff-Path", "Riff", "Tab-Path", "Tune-Path", "PresetDirectory" })
            while (auto* row = state->getChildByName(tag))
                state->removeChildElement(row, true);
        // Covers the direct children of the root only. Removing an attribute that an element
        // doesn't have is harmless.
        for (auto* row : state->getChildIterator())
            row->removeAttribute("Path");
        check(NXSafeFile::replaceWithXml(file, *state), file.getFileName());
    }

    // patternOf and riffOf set the same name on their own, and writePatterns and createFolders use
    // it as a folder name, so a change here has to be made there as well.
    static constexpr const char* author = "Kestro";
    // Belongs to the processor, which must outlive every use of this writer.
    QOMParameterList& list;
};

// Needs no running instance, only the folders from createFolders. Each pattern is written twice
// from one document: the first as "Default1" in the pattern folder and as "Straight Eighths" in
// the maker's subfolder.
void writePatterns()
{
    const juce::File folder(LocalAppInfo::getInstance().getPatternPath());
    const auto patterns = starter::strumPatterns();
    // k counts from 0 and the slot files from 1, hence the k + 1 in the names.
    for (size_t k = 0; k < patterns.size(); ++k)
    {
        const auto document = NXPatternFile::create(patterns[k].pattern);
        // The slots of a new instance load "Default1" to "Default8"; the browser also lists them by name.
        check(NXSafeFile::replaceWithXml(
                  folder.getChildFile("Default" + juce::String(k + 1) + NXPatternFile::extension), *document),
              "pattern " + juce::String(k + 1));
        check(NXSafeFile::replaceWithXml(
                  folder.getChildFile("Kestro").getChildFile(juce::String(patterns[k].name) + NXPatternFile::extension),
                  *document),
              patterns[k].name);
    }
}

// Runs after XDG_DATA_HOME is set and before anything is written. Missing parents are made along
// the way, so naming the maker's subfolder also creates the pattern folder; a folder that already
// exists is no error.
void createFolders()
{
    const auto& info = LocalAppInfo::getInstance();
    for (const auto& folder :
         { info.getPresetsPath(), info.getRiffPath(), info.getChordPath(), info.getPatternPath() + "/Kestro",
           info.getNXPath() + "/FX/Compressor", info.getNXPath() + "/FX/Echo", info.getNXPath() + "/FX/EQ",
           info.getNXPath() + "/FX/Reverb", info.getNXPath() + "/AMP/Guitar" })
        if (!juce::File(folder).createDirectory())
            throw std::runtime_error("cannot create " + folder.toStdString());
}

/** What the instance leaves in the product folder besides the presets (the sample pool's scratch files). */
void removeScratch()
{
    // Deletes every entry directly below the product folder except "Presets", so whatever should
    // be kept must lie in there. It relies on main having redirected the data home: otherwise this
    // would be the user's own product folder.
    const juce::File product(LocalAppInfo::getInstance().getRootPath());
    for (const auto& entry : product.findChildFiles(juce::File::findFilesAndDirectories, false))
        if (entry.getFileName() != "Presets")
            entry.deleteRecursively();
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: zorv-starter <folder>\n";
        return 2;
    }
    // A relative argument is resolved against the working directory; an absolute path is taken as
    // it is.
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    // The product finds its folders below XDG_DATA_HOME: here that is the output folder, written afresh.
    output.getChildFile("Norvox").deleteRecursively();
    // Has to happen before LocalAppInfo is first asked for a path. The last argument, 1, replaces
    // a value already set in the environment.
    setenv("XDG_DATA_HOME", output.getFullPathName().toRawUTF8(), 1);
    // Declared outside the try block so that JUCE stays up until the processor is destroyed, also
    // when an exception unwinds the block.
    juce::ScopedJuceInitialiser_GUI juce;
    try
    {
        createFolders();
        // Comes before the processor is built, because a new instance loads its slots from these
        // "Default" files and the global presets then save those patterns.
        writePatterns();
        auto processor = std::make_unique<Zorv3AudioProcessor>();
        StarterWriter writer(*processor);
        writer.writeRiffs();
        writer.writeChordBanks();
        writer.writeAmpAndEffectPresets();
        writer.writeGlobalPresets();
        // The instance must be gone before its scratch files are cleared. The writer still holds a
        // reference into it and must not be used from here on.
        processor.reset();
        removeScratch();
        std::cout << "Starter content written into " << output.getChildFile("Norvox").getFullPathName() << "\n";
        return 0;
    }
    catch (const std::exception& error)
    {
        // Files written before the failure stay in the output folder; the next run deletes them
        // when it starts afresh.
        std::cerr << "zorv-starter: " << error.what() << "\n";
        return 1;
    }
}
