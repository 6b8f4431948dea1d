// The chord bank and strum pattern files of the parameter list, and the rows of the plug-in state
// that hold them. Files come from users and presets: every document is checked whole before the
// bank or a slot changes, and a refused one leaves them as they were.

#include "base/KRLocalPluginController.h"
#include "base/NXPluginExtAPI.h"
#include "base/NXSafeFile.h"
#include "base/NXSafeXml.h"
#include "guitar/QOMLocalCtrlModule.h"
#include "music/NXConstants.h"
#include "music/NXSequencer.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include "state/NXPatternFile.h"
#include <mutex>

namespace
{
namespace id = QOMParamId;
constexpr int bankSlots = NXChordFile::slotCount;

/** A stored path is kept only while it still names something on this machine. */
bool isExistingPath(const juce::String& path)
{
    return juce::File::isAbsolutePath(path) && juce::File(path).exists();
}

/** Raises the loading flag for a scope and puts back what it was. */
struct LoadingScope
{
    explicit LoadingScope(std::atomic<bool>& flag) : flag(flag), before(flag.exchange(true)) {}
    ~LoadingScope() { flag = before; }
    std::atomic<bool>& flag;
    const bool before;
};

juce::Result parseDocument(const juce::File& file, size_t maxBytes, std::unique_ptr<juce::XmlElement>& document)
{
    if (!file.existsAsFile())
        return juce::Result::fail("File not found: " + file.getFullPathName());
    if (file.getSize() > static_cast<juce::int64>(maxBytes))
        return juce::Result::fail("File too large: " + file.getFullPathName());
    juce::String why;
    document = NXSafeXml::parseFile(file, maxBytes, &why);
    if (document == nullptr)
        return juce::Result::fail("Damaged or not an XML document (" + why + "): " + file.getFullPathName());
    return juce::Result::ok();
}

juce::Result writeDocument(const juce::XmlElement& document, const juce::String& folder, const juce::String& name,
                           const char* extension)
{
    if (!NXSafeFile::isPlainFileName(name) || !juce::File::isAbsolutePath(folder))
        return juce::Result::fail("Not a file name to save under: " + name);
    return NXSafeFile::replaceWithXml(juce::File(folder).getChildFile(name + extension), document);
}

juce::Result withContext(const juce::Result& result, const juce::String& what)
{
    return result.failed() ? juce::Result::fail(what + ": " + result.getErrorMessage()) : result;
}
} // namespace

std::unique_ptr<juce::XmlElement> QOMParameterList::createChordsXml(const NXChordFile& file) const
{
    std::array<NXChordV1, bankSlots> bank;
    std::array<int, bankSlots> voicings {};
    for (int k = 0; k < bankSlots; ++k)
    {
        bank[static_cast<size_t>(k)] = chords[static_cast<size_t>(k)];
        voicings[static_cast<size_t>(k)] = static_cast<int>(getParameter(id::firstChordPosition + k));
    }
    return NXChordBankDocument::create(file, bank, voicings);
}

juce::Result QOMParameterList::loadChordsFromXml(const juce::XmlElement& element)
{
    NXChordBankDocument document;
    if (const auto read = NXChordBankDocument::read(element, document); read.failed())
        return withContext(read, "Chord bank refused");
    chordFile.author = document.author;
    chordFile.category = document.category;
    chordFile.key = document.key;
    // The key is the bank's own: stored as it is, it moves no chord and tells no host.
    params[id::bankTranspose]->storeValue(static_cast<float>(document.key));
    for (const auto& entry : document.slots)
    {
        auto& chord = chords[static_cast<size_t>(entry.slot)];
        for (size_t string = 0; string < entry.frets.size(); ++string)
            if (entry.frets[string])
                chord.frets[string] = *entry.frets[string];
        int root = entry.root, type = entry.type, voicing = entry.voicing;
        if (type == USER_CHORD_TYPE && ctrlModule != nullptr)
        {
            // A drawn chord is named by what its frets sound.
            chord.updateChordFromChordmap(ctrlModule->openStringNotes);
            root = indexOfName(NOTE_NAMES, chord.root);
            const int detected = indexOfName(CHORD_TYPE_NAMES, chord.type);
            type = detected >= 0 ? detected : USER_CHORD_TYPE;
            voicing = chord.voicing;
        }
        pluginApi->setParameterFromAudio(id::firstChordPosition + entry.slot, static_cast<float>(voicing));
        pluginApi->setParameterFromAudio(id::firstChordType + entry.slot, static_cast<float>(type));
        pluginApi->setParameterFromAudio(id::firstChordRoot + entry.slot, static_cast<float>(root));
        setChord(entry.slot);
    }
    chordBankSaved = true;
    return juce::Result::ok();
}

juce::Result QOMParameterList::loadChords(NXChordFile file)
{
    std::unique_ptr<juce::XmlElement> document;
    if (const auto parsed = parseDocument(file.getFile(), NXChordBankDocument::maxFileBytes, document); parsed.failed())
        return withContext(parsed, "Chord bank not loaded");
    const auto previous = chordFile;
    chordFile = file;
    const LoadingScope scope(loading);
    const auto result = loadChordsFromXml(*document);
    if (result.failed())
        chordFile = previous;
    return result;
}

juce::Result QOMParameterList::saveChords(const NXChordFile& file)
{
    const auto written = writeDocument(*createChordsXml(file), file.folder, file.name, NXChordFile::extension);
    chordBankSaved = written.wasOk();
    if (written.failed())
        return withContext(written, "Chord bank not saved");
    chordFile = file;
    chordFolder = file.folder;
    chordBankManager->usePreset(file.getFile().getFullPathName(), true);
    return written;
}

std::unique_ptr<juce::XmlElement> QOMParameterList::createPatternXml(const NXSEQPattern& pattern)
{
    return NXPatternFile::create(pattern);
}

juce::Result QOMParameterList::commitPattern(NXSEQPattern pattern, const juce::XmlElement& element)
{
    if (const auto read = NXPatternFile::read(element, pattern); read.failed())
        return withContext(read, "Strum pattern refused");
    pattern.saved = true;
    auto& slot = patterns[static_cast<size_t>(currentPatternSlot())];
    {
        // The sequencer may be playing this slot: it never sees a half-replaced event list. The old
        // events are freed after the lock is let go, with this copy.
        std::unique_lock<NXRecursiveMutex> playing;
        if (sequencer != nullptr)
            playing = std::unique_lock<NXRecursiveMutex>(sequencer->lock);
        std::swap(slot, pattern);
    }
    // With the sync switch off the sequencer takes the pattern's own grid and tempo again.
    setParameter(id::sequencerSync, getParameter(id::sequencerSync));
    return juce::Result::ok();
}

juce::Result QOMParameterList::savePatternRecord(int slot, NXSEQPattern record)
{
    if (slot < 0 || slot >= static_cast<int>(patterns.size()))
        return juce::Result::fail("Strum pattern not saved: no such slot");
    const auto written = writeDocument(*createPatternXml(record), record.folder, record.name, NXPatternFile::extension);
    if (written.failed())
        return withContext(written, "Strum pattern not saved");
    record.saved = true;
    publishPattern(slot, record);
    patternFolder = record.folder;
    const auto file = record.getFile();
    patternManager->fileCreated(file);
    patternManager->usePreset(file.getFullPathName(), true);
    return written;
}

NXSEQPattern QOMParameterList::patternCopy(int slot) const
{
    std::unique_lock<NXRecursiveMutex> loads;
    if (sequencer != nullptr)
        loads = std::unique_lock<NXRecursiveMutex>(sequencer->lock);
    return patterns[static_cast<size_t>(std::clamp(slot, 0, static_cast<int>(patterns.size()) - 1))];
}

void QOMParameterList::publishPattern(int slot, const NXSEQPattern& edited)
{
    if (slot < 0 || slot >= static_cast<int>(patterns.size()))
        return;
    // Copied before the lock: the audio thread only tries it, and a swap keeps the hold short.
    NXSEQPattern replacement = edited;
    {
        std::unique_lock<NXRecursiveMutex> playing;
        if (sequencer != nullptr)
            playing = std::unique_lock<NXRecursiveMutex>(sequencer->lock);
        std::swap(patterns[static_cast<size_t>(slot)], replacement);
    }
}

void QOMParameterList::retimeSequencerToPattern()
{
    if (isOn(id::sequencerSync))
        return;
    setParameter(id::sequencerSync, getParameter(id::sequencerSync));
}

juce::Result QOMParameterList::loadPatternFromXml(const juce::XmlElement& element)
{
    // Copied under the lock: the strum page may publish an edit of this slot meanwhile.
    return commitPattern(patternCopy(currentPatternSlot()), element);
}

juce::Result QOMParameterList::loadPattern(NXSEQPattern pattern)
{
    std::unique_ptr<juce::XmlElement> document;
    if (const auto parsed = parseDocument(pattern.getFile(), NXPatternFile::maxFileBytes, document); parsed.failed())
        return withContext(parsed, "Strum pattern not loaded");
    const auto result = commitPattern(std::move(pattern), *document);
    if (result.failed())
        return result;
    if (isRunning(sequencer))
        setParameter(id::sequencerPlay, 1.0f);
    if (controller != nullptr)
        controller->raiseRefreshFlag(KRLocalPluginController::patternLoadedFlag);
    return result;
}

juce::Result QOMParameterList::savePattern(const juce::String& folder, const juce::String& name)
{
    auto& slot = patterns[static_cast<size_t>(currentPatternSlot())];
    const auto written = writeDocument(*createPatternXml(slot), folder, name, NXPatternFile::extension);
    slot.saved = written.wasOk();
    if (written.failed())
        return withContext(written, "Strum pattern not saved");
    slot.folder = folder;
    slot.name = name;
    patternManager->usePreset(slot.getFile().getFullPathName(), true);
    return written;
}

void QOMParameterList::loadStartUpChordsAndPatterns()
{
    // A missing or refused file leaves the defaults: the plug-in starts either way.
    loadChords(chordFile);
    const auto firstExtension = "." + chordBankManager->getExtensions()[0];
    chordBankManager->usePreset(chordFile.folder + "/" + chordFile.name + firstExtension, true);
    for (size_t k = 0; k < patterns.size(); ++k)
    {
        params[id::patternIndex]->storeValue(static_cast<float>(k));
        loadPattern(patterns[k]);
    }
    params[id::patternIndex]->storeValue(0.0f);
    const auto& first = patterns[0];
    patternManager->usePreset(first.folder + "/" + first.name + "." + patternManager->getExtensions()[0], true);
}

void QOMParameterList::writeStrumStateRows(juce::XmlElement& state) const
{
    state.createNewChildElement("Chord-Path")->setAttribute("Value", chordFolder);
    auto chordsRow = createChordsXml(chordFile);
    chordsRow->setAttribute("Path", chordFile.folder);
    chordsRow->setAttribute("Name", chordFile.name);
    state.addChildElement(chordsRow.release());
    state.createNewChildElement("Pattern-Path")->setAttribute("Value", patternFolder);
    // A host may save while a page loads a pattern into a slot: the slots are read under the lock
    // that the loads swap them under (the sequencer only tries it).
    std::unique_lock<NXRecursiveMutex> loads;
    if (sequencer != nullptr)
        loads = std::unique_lock<NXRecursiveMutex>(sequencer->lock);
    for (size_t k = 0; k < patterns.size(); ++k)
    {
        auto row = createPatternXml(patterns[k]);
        row->setAttribute("ID", static_cast<int>(k) + 1);
        row->setAttribute("Path", patterns[k].folder);
        row->setAttribute("Name", patterns[k].name);
        state.addChildElement(row.release());
    }
}

bool QOMParameterList::readStrumStateRow(const juce::XmlElement& row)
{
    const auto tag = row.getTagName();
    const auto value = row.getStringAttribute("Value");
    const auto path = row.getStringAttribute("Path");
    const auto name = row.getStringAttribute("Name");
    if (tag.equalsIgnoreCase("Chord-Path") || tag.equalsIgnoreCase("Pattern-Path"))
    {
        if (isExistingPath(value))
            (tag.equalsIgnoreCase("Chord-Path") ? chordFolder : patternFolder) = value;
        return true;
    }
    if (tag.equalsIgnoreCase("Chords"))
    {
        // The record names the bank's file only when the bank itself was taken.
        const auto previous = chordFile;
        if (isExistingPath(path))
            chordFile.folder = path;
        if (NXSafeFile::isPlainFileName(name))
            chordFile.name = name;
        if (loadChordsFromXml(row).failed())
            chordFile = previous;
        return true;
    }
    if (!tag.equalsIgnoreCase("Pattern"))
        return false;
    const int number = NXSafeXml::readInt(row, "ID", 1);
    if (number < 1 || number > static_cast<int>(patterns.size()))
        return true;
    params[id::patternIndex]->storeValue(static_cast<float>(number - 1));
    // A restore may run on a host thread while the strum page publishes an edit of this slot.
    auto record = patternCopy(number - 1);
    if (isExistingPath(path))
        record.folder = path;
    if (NXSafeFile::isPlainFileName(name))
        record.name = name;
    commitPattern(std::move(record), row);
    return true;
}
