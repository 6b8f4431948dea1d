#include "TabInfoPrinter.h"
#include <algorithm>

namespace
{
juce::String durationText(const NXTabDuration& d)
{
    juce::String text(d.value);
    if (d.dotted)
        text << ".";
    else if (d.doubleDotted)
        text << "..";
    if (d.tupletEnters != 1 || d.tupletTimes != 1)
        text << "t" << d.tupletEnters << "/" << d.tupletTimes;
    return text;
}

juce::String shown(const juce::String& modelText)
{
    return TabInfoPrinter::escape(displayText(modelText));
}

void line(std::ostream& out, std::initializer_list<juce::String> columns)
{
    out << juce::StringArray(columns.begin(), static_cast<int>(columns.size())).joinIntoString("\t") << "\n";
}
} // namespace

juce::String TabInfoPrinter::escape(const juce::String& text)
{
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r");
}

juce::String TabInfoPrinter::fileVersion(const juce::MemoryBlock& bytes, bool container)
{
    const auto* data = static_cast<const uint8_t*>(bytes.getData());
    if (container)
        return bytes.getSize() >= 4 ? juce::String(reinterpret_cast<const char*>(data), 4) : juce::String();
    if (bytes.getSize() < 31)
        return {};
    // The block is a length byte and 30 bytes of room, which may hold leftovers after the text.
    const auto block = NXTabInputStream::makeText(data, 1 + juce::jmin<size_t>(data[0], 30));
    return displayText(block).fromFirstOccurrenceOf("FICHIER GUITAR PRO ", false, false);
}

juce::String TabInfoPrinter::firstNotes(const NXTabTrack& track, int count)
{
    juce::StringArray beats;
    for (const auto& measure : track.measures)
        for (const auto& beat : measure.beats)
        {
            if (count <= 0)
                return beats.joinIntoString(" ");
            auto notes = beat.firstVoice().notes;
            if (notes.empty())
                continue;
            std::stable_sort(notes.begin(), notes.end(),
                             [](const NXTabNote& a, const NXTabNote& b) { return a.string < b.string; });
            juce::StringArray parts;
            for (const auto& note : notes)
            {
                if (count-- <= 0)
                    break;
                juce::String part;
                if (note.tied)
                    part << "t";
                if (track.percussion)
                    part << "p";
                part << note.string << ":" << note.value << ":" << durationText(beat.firstVoice().duration);
                parts.add(part);
            }
            beats.add(parts.joinIntoString("+"));
        }
    return beats.joinIntoString(" ");
}

void TabInfoPrinter::printTrack(std::ostream& out, int index, const NXTabTrack& track)
{
    juce::StringArray tuning;
    for (const auto& string : track.strings)
        tuning.add(juce::String(string.value));
    int beats = 0, notes = 0;
    for (const auto& measure : track.measures)
    {
        beats += static_cast<int>(measure.beats.size());
        for (const auto& beat : measure.beats)
            for (const auto& voice : beat.voices)
                notes += static_cast<int>(voice.notes.size());
    }
    line(out, { "T", juce::String(index), "0", shown(track.name), track.percussion ? "1" : "0",
                juce::String(track.strings.size()), tuning.joinIntoString(","), juce::String(track.capo),
                juce::String(track.measures.size()), "-", juce::String(beats), "-", "-", "-", juce::String(notes), "-",
                "-", firstNotes(track) });
}

void TabInfoPrinter::printHeader(std::ostream& out, int index, const NXTabMeasureHeader& header)
{
    // The model counts the extra passes of a repeat; the table counts every pass.
    const int passes = header.repeatClose > 0 ? header.repeatClose + 1 : 0;
    line(out, { "M", juce::String(index), juce::String(header.timeSignature.numerator),
                juce::String(header.timeSignature.denominator.value), header.repeatOpen ? "1" : "0",
                juce::String(passes), juce::String(header.alternateEndings), shown(header.markerName), "-" });
}

bool TabInfoPrinter::print(std::ostream& out, const juce::String& shownPath, const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (file.getSize() > NXTabFileReader::maxFileBytes || !file.loadFileAsData(bytes))
    {
        line(out, { "F", escape(shownPath), "-", "-", "error: cannot open file" });
        return false;
    }
    const auto extension = file.getFileExtension().fromFirstOccurrenceOf(".", false, false);
    const auto result =
        NXTabFileReader::readBytes(extension, static_cast<const uint8_t*>(bytes.getData()), bytes.getSize());
    const auto size = juce::String(static_cast<juce::int64>(bytes.getSize()));
    const juce::String hash = "-"; // no hash function in the modules we link
    if (result.song == nullptr)
    {
        line(out, { "F", escape(shownPath), size, hash, "error: " + result.error });
        return false;
    }
    const auto& song = *result.song;
    line(out, { "F", escape(shownPath), size, hash, "ok", shown(song.title), shown(song.artist), shown(song.album),
                juce::String(song.tempo), juce::String(song.tracks.size()), juce::String(song.measureHeaders.size()),
                fileVersion(bytes, extension == "gpx"), "-" });
    for (size_t i = 0; i < song.tracks.size(); ++i)
        printTrack(out, static_cast<int>(i), song.tracks[i]);
    for (size_t i = 0; i < song.measureHeaders.size(); ++i)
        printHeader(out, static_cast<int>(i), song.measureHeaders[i]);
    return true;
}
