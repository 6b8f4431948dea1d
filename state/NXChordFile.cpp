/*
 * Turns a chord bank into a "Chords" XML element and back. Slots and voicings count from 1 in the
 * document and from 0 in memory, strings are numbered in reverse, and keys, roots, types and
 * categories travel as names that are looked up in the music tables. Reading fills an intermediate
 * document instead of the bank, so a caller can refuse a faulty file before anything in use
 * changes. Apply that document only when the result is ok.
 */
#include "state/NXChordFile.h"
#include "base/NXSafeXml.h"
#include "music/NXConstants.h"

namespace
{
constexpr int stringCount = 6;
/** The highest fret a slot can hold: transposing a drawn chord up wraps 24 to 13. */
constexpr int highestFret = 24;
/** Far more elements than any bank has: a document beyond it is not a bank. */
constexpr int maxElements = 256;

template <size_t size> int indexOr(const std::array<const char*, size>& table, const juce::String& text, int fallback)
{
    const int index = indexOfName(table, text.toStdString());
    return index >= 0 ? index : fallback;
}
} // namespace

std::unique_ptr<juce::XmlElement>
NXChordBankDocument::create(const NXChordFile& file, const std::array<NXChordV1, NXChordFile::slotCount>& chords,
                            const std::array<int, NXChordFile::slotCount>& voicings)
{
    auto root = std::make_unique<juce::XmlElement>("Chords");
    root->setAttribute("Author", file.author);
    root->setAttribute("Category", nameAt(CATEGORIES, file.category));
    root->setAttribute("Key", nameAt(NOTE_NAMES, file.key));
    for (int k = 0; k < NXChordFile::slotCount; ++k)
    {
        const auto& chord = chords[static_cast<size_t>(k)];
        auto* element = root->createNewChildElement("Chord");
        element->setAttribute("ID", k + 1);
        element->setAttribute("Root", juce::String(chord.root));
        element->setAttribute("Type", juce::String(chord.type));
        element->setAttribute("Pos", voicings[static_cast<size_t>(k)] + 1);
        // String 6 is the lowest, fret index 0.
        for (int string = stringCount; string >= 1; --string)
        {
            auto* fret = element->createNewChildElement("String");
            fret->setAttribute("ID", string);
            fret->setAttribute("Fret", chord.frets[static_cast<size_t>(stringCount - string)]);
        }
    }
    return root;
}

juce::Result NXChordBankDocument::read(const juce::XmlElement& element, NXChordBankDocument& document)
{
    if (element.getNumChildElements() > maxElements)
        return juce::Result::fail("The chord bank has more elements than a bank holds.");
    // Reset first, so nothing from an earlier read survives; a failure further down leaves the
    // slots read so far in the document.
    document = {};
    document.author = element.getStringAttribute("Author");
    document.category = indexOr(CATEGORIES, element.getStringAttribute("Category"), 12);
    document.key = indexOr(NOTE_NAMES, element.getStringAttribute("Key"), 11);
    for (const auto* chord : element.getChildIterator())
    {
        Slot slot;
        // A missing ID reads as 0 and becomes slot -1, which is skipped below, yet only after its
        // strings pass the fret check: one bad fret rejects the whole bank even in a chord that
        // would be skipped.
        slot.slot = NXSafeXml::readInt(*chord, "ID", 0) - 1;
        if (chord->getNumChildElements() > maxElements)
            return juce::Result::fail("A chord of the bank has more elements than a chord holds.");
        for (const auto* string : chord->getChildIterator())
        {
            const int id = NXSafeXml::readInt(*string, "ID", 0);
            const int fret = NXSafeXml::readInt(*string, "Fret", 0);
            if (fret < -1 || fret > highestFret)
                return juce::Result::fail("Chord " + juce::String(slot.slot + 1) + " has a fret (" +
                                          juce::String(fret) + ") that no guitar string has.");
            // File string 6 goes to index 0 and string 1 to index 5, as in create. A string that
            // is not named stays without a value, and a string named twice keeps the later fret.
            if (id >= 1 && id <= stringCount)
                slot.frets[static_cast<size_t>(stringCount - id)] = fret;
        }
        // A chord element that names no slot is skipped.
        if (slot.slot < 0 || slot.slot >= NXChordFile::slotCount)
            continue;
        slot.root = indexOr(NOTE_NAMES, chord->getStringAttribute("Root"), 0);
        slot.type = indexOr(CHORD_TYPE_NAMES, chord->getStringAttribute("Type"), 0);
        // Clamped before the shift: Pos 9 becomes 4 and then voicing 3, Pos 0 becomes 1 and then
        // voicing 0.
        slot.voicing = juce::jlimit(1, 4, NXSafeXml::readInt(*chord, "Pos", 1)) - 1;
        document.slots.push_back(slot);
    }
    return juce::Result::ok();
}
