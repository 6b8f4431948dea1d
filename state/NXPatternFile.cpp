/*
 * Converts a strum pattern to a "Pattern" XML element and back. Steps count from 1 in the document
 * and from 0 in memory, and two small helpers make that shift without overflowing at the ends of
 * the int range. Category, signature and grid travel as names, so reading looks each one up and
 * takes a fixed index when the name is unknown. The events are gathered apart and handed over
 * last, after the one check that can fail.
 */
#include "state/NXPatternFile.h"
#include "base/NXSafeXml.h"
#include "music/NXConstants.h"
#include <climits>

namespace
{
/** Patterns play the first six signatures only. */
constexpr int patternSignatures = 6;

/** Index of a text among the first count entries of a table, else the fallback. */
template <size_t size>
int indexAmong(const std::array<const char*, size>& table, int count, const juce::String& text, int fallback)
{
    const int index = indexOfName(table, text.toStdString());
    return index >= 0 && index < count ? index : fallback;
}

/** A step as the file counts it, from 1, made a step from 0. */
int32_t stepFromFile(const juce::XmlElement& element, const char* name)
{
    // A missing attribute reads as 0 and so becomes step -1; the lowest int stays as it is,
    // because taking one off would overflow.
    const int value = NXSafeXml::readInt(element, name, 0);
    return value == INT_MIN ? INT_MIN : value - 1;
}

juce::String stepForFile(int32_t step)
{
    // Widened before adding, so the highest step, 2147483647, is written as 2147483648 instead of
    // overflowing.
    return juce::String(static_cast<juce::int64>(step) + 1);
}
} // namespace

namespace NXPatternFile
{
std::unique_ptr<juce::XmlElement> create(const NXSEQPattern& pattern)
{
    auto root = std::make_unique<juce::XmlElement>("Pattern");
    root->setAttribute("Author", pattern.author);
    root->setAttribute("Category", nameAt(CATEGORIES, pattern.category));
    root->setAttribute("Time-Signature", nameAt(TIME_SIGNATURES, pattern.timeSignature));
    root->setAttribute("Quantize", nameAt(QUANTIZES, pattern.quantize));
    root->setAttribute("BPM", pattern.bpm);
    for (const auto& event : pattern.notes)
    {
        auto* note = root->createNewChildElement("Note");
        note->setAttribute("Note", event.note);
        note->setAttribute("Velocity", event.velocity);
        note->setAttribute("Begin", stepForFile(event.firstStep));
        note->setAttribute("End", stepForFile(event.lastStep));
    }
    return root;
}

juce::Result read(const juce::XmlElement& element, NXSEQPattern& pattern)
{
    // Checked before the reserve below, which takes its size from the document, and before any
    // field of the pattern is written.
    if (element.getNumChildElements() > maxEvents)
        return juce::Result::fail("The strum pattern has more events (" + juce::String(element.getNumChildElements()) +
                                  ") than a pattern grid holds.");
    std::vector<NXSEQNote> notes;
    notes.reserve(static_cast<size_t>(element.getNumChildElements()));
    for (const auto* child : element.getChildIterator())
    {
        NXSEQNote note;
        note.note = NXSafeXml::readInt(*child, "Note", 0);
        note.velocity = NXSafeXml::readInt(*child, "Velocity", 0);
        note.firstStep = stepFromFile(*child, "Begin");
        note.lastStep = stepFromFile(*child, "End");
        notes.push_back(note);
    }
    pattern.author = element.getStringAttribute("Author");
    pattern.category =
        indexAmong(CATEGORIES, static_cast<int>(CATEGORIES.size()), element.getStringAttribute("Category"), 12);
    // A signature name found at index 6 or later is treated like an unknown one and becomes index
    // 5, the last a pattern can play.
    pattern.timeSignature =
        indexAmong(TIME_SIGNATURES, patternSignatures, element.getStringAttribute("Time-Signature"), 5);
    pattern.quantize =
        indexAmong(QUANTIZES, static_cast<int>(QUANTIZES.size()), element.getStringAttribute("Quantize"), 6);
    pattern.bpm = NXSafeXml::readInt(element, "BPM", 120);
    pattern.notes = std::move(notes);
    return juce::Result::ok();
}
} // namespace NXPatternFile
