/*
 * Turns one tab file into tab-separated rows: the bytes are loaded once, parsed by
 * NXTabFileReader, and the resulting song is walked to write an F row, then the T rows, then the M
 * rows. A file that can't be loaded or parsed gets just an F row with an error, and print returns
 * false. Names and titles from the song pass through displayText and then escape, so that a tab or
 * line break inside them can't break the row. The per-track summaries are built separately: effect
 * and note totals visit every voice, while the note preview and the beats' durations use the first
 * voice only.
 */
#include "TabInfoPrinter.h"
#include <algorithm>
#include <array>

namespace
{
juce::String durationText(const NXTabDuration& d)
{
    // Builds up the value, then the dots, then the tuplet: an eighth with one dot in a 3/2 tuplet
    // gives "8.t3/2".
    juce::String text(d.value);
    if (d.dotted)
        text << ".";
    else if (d.doubleDotted)
        text << "..";
    // A ratio of 1/1 means no tuplet and adds nothing.
    if (d.tupletEnters != 1 || d.tupletTimes != 1)
        text << "t" << d.tupletEnters << "/" << d.tupletTimes;
    return text;
}

juce::String shown(const juce::String& modelText)
{
    // Escaping comes last, so it also covers whatever displayText returns.
    return TabInfoPrinter::escape(displayText(modelText));
}

void line(std::ostream& out, std::initializer_list<juce::String> columns)
{
    // Columns are joined as they come, without escaping, so free text has to be escaped by the
    // caller before it gets here.
    out << juce::StringArray(columns.begin(), static_cast<int>(columns.size())).joinIntoString("\t") << "\n";
}
} // namespace

juce::String TabInfoPrinter::escape(const juce::String& text)
{
    // The backslash has to be replaced first. Done later, it would double the backslashes that the
    // other replacements put in, and a tab would come out as two backslashes and a "t".
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r");
}

juce::String TabInfoPrinter::fileVersion(const juce::MemoryBlock& bytes, bool container)
{
    const auto* data = static_cast<const uint8_t*>(bytes.getData());
    // For a container the first four bytes are the answer; shorter data gives an empty string.
    if (container)
        return bytes.getSize() >= 4 ? juce::String(reinterpret_cast<const char*>(data), 4) : juce::String();
    // 31 is the length byte plus its 30 bytes of room, so the reads below stay inside the data.
    if (bytes.getSize() < 31)
        return {};
    // The block is a length byte and 30 bytes of room, which may hold leftovers after the text.
    const auto block = NXTabInputStream::makeText(data, 1 + juce::jmin<size_t>(data[0], 30));
    // Gives an empty string when the prefix is absent; the match is case-sensitive.
    return displayText(block).fromFirstOccurrenceOf("FICHIER GUITAR PRO ", false, false);
}

juce::String TabInfoPrinter::firstNotes(const NXTabTrack& track, int count)
{
    juce::StringArray beats;
    for (const auto& measure : track.measures)
        for (const auto& beat : measure.beats)
        {
            // Checked before each beat, so the walk stops as soon as the budget is used up, and a
            // count of zero or less gives an empty string.
            if (count <= 0)
                return beats.joinIntoString(" ");
            // A copy, because the sort below must not reorder the track's own notes.
            auto notes = beat.firstVoice().notes;
            if (notes.empty())
                continue;
            // Lower string numbers go first; the stable sort keeps notes on the same string in
            // their stored order.
            std::stable_sort(notes.begin(), notes.end(),
                             [](const NXTabNote& a, const NXTabNote& b) { return a.string < b.string; });
            juce::StringArray parts;
            for (const auto& note : notes)
            {
                // The limit counts notes, not beats, so a chord can be cut. With 15 of 16 notes
                // printed, a three-note chord adds one note, then count is 0 and the loop ends.
                if (count-- <= 0)
                    break;
                juce::String part;
                if (note.tied)
                    part << "t";
                if (track.percussion)
                    part << "p";
                // The duration belongs to the voice, so every note of a chord repeats it, as in
                // "1:5:8+2:5:8".
                part << note.string << ":" << note.value << ":" << durationText(beat.firstVoice().duration);
                parts.add(part);
            }
            beats.add(parts.joinIntoString("+"));
        }
    return beats.joinIntoString(" ");
}

juce::String TabInfoPrinter::noteEffects(const NXTabTrack& track)
{
    // The order must match the enum below, since a counter's index picks its key.
    static const char* const keys[] = { "tie",       "hp_raw",       "sl_shift_raw", "sl_legato_raw", "sl_out_down",
                                        "sl_out_up", "sl_in_below",  "sl_in_above",  "bend",          "bend_pts_raw",
                                        "h_natural", "h_artificial", "h_tap",        "h_pinch",       "h_semi",
                                        "dead",      "pm",           "lr",           "vib_slight",    "stacc",
                                        "grace",     "trem",         "ghost",        "acc",           "acc_heavy",
                                        "trill" };
    // Slide types 0 to 5 fill slots 2 to 7 and harmonic types 0 to 4 fill slots 10 to 14, which is
    // why bend is set to 8 and dead to 15. A new key needs its place in both lists, and these
    // fixed numbers moved if it comes before them.
    enum
    {
        tie,
        hammer,
        slide0,
        bend = 8,
        bendPoints,
        harmonic0,
        dead = 15,
        pm,
        lr,
        vib,
        stacc,
        grace,
        trem,
        ghost,
        acc,
        accHeavy,
        trill,
        keyCount
    };
    std::array<int, keyCount> counts {};
    // One note can raise several counters, so the counts don't add up to the number of notes.
    forEachNote(track,
                [&counts](const NXTabNote& note)
                {
                    const auto& e = note.effect;
                    counts[tie] += note.tied;
                    counts[hammer] += e.hammer;
                    // The range check keeps an unexpected type from raising a neighbouring
                    // counter; such a slide is left out of the counts.
                    if (e.slide && e.slideType >= 0 && e.slideType < 6)
                        ++counts[static_cast<size_t>(slide0 + e.slideType)];
                    counts[bend] += e.bend;
                    // Adds the number of points, not 1 per note: two bends with three points each
                    // give bend=2 and bend_pts_raw=6.
                    counts[bendPoints] += static_cast<int>(e.bendPoints.size());
                    if (e.harmonic && e.harmonicType >= 0 && e.harmonicType < 5)
                        ++counts[static_cast<size_t>(harmonic0 + e.harmonicType)];
                    counts[dead] += e.deadNote;
                    counts[pm] += e.palmMute;
                    counts[lr] += e.letRing;
                    counts[vib] += e.vibrato;
                    counts[stacc] += e.staccato;
                    counts[grace] += e.grace;
                    counts[trem] += e.tremoloPicking;
                    counts[ghost] += e.ghostNote;
                    counts[acc] += e.accentuated;
                    counts[accHeavy] += e.heavyAccentuated;
                    counts[trill] += e.trill;
                });
    juce::StringArray items;
    for (size_t k = 0; k < counts.size(); ++k)
        items.add(juce::String(keys[k]) + "=" + juce::String(counts[k]));
    return items.joinIntoString(" ");
}

juce::String TabInfoPrinter::beatEffects(const NXTabTrack& track)
{
    int dotted = 0, tuplet = 0, vib = 0, whammy = 0, tap = 0, slap = 0, pop = 0, up = 0, down = 0, fade = 0, text = 0,
        chord = 0, trem = 0;
    for (const auto& measure : track.measures)
        for (const auto& beat : measure.beats)
        {
            // Dots and tuplets are taken from the first voice alone; the other counts come from
            // the beat itself.
            const auto& d = beat.firstVoice().duration;
            const auto& e = beat.effect;
            dotted += d.dotted;
            tuplet += d.tupletEnters != 1 || d.tupletTimes != 1;
            vib += e.vibrato;
            whammy += e.hasTremoloBar;
            tap += e.tapping;
            slap += e.slapping;
            pop += e.popping;
            // Direction 1 counts as up and 2 as down; any other value counts as neither.
            up += e.strokeDirection == 1;
            down += e.strokeDirection == 2;
            fade += e.fadeIn;
            text += beat.text.isNotEmpty();
            chord += !e.chord.frets.empty();
            trem += beat.tremoloPicking;
        }
    // The arguments are matched to the format by position, so a new count must be added at the
    // same place in both.
    return juce::String::formatted("dotted=%d tuplet=%d vib=%d whammy=%d tap=%d slap=%d pop=%d brush_up=%d "
                                   "brush_down=%d fade=%d text=%d chord=%d trem_beats=%d",
                                   dotted, tuplet, vib, whammy, tap, slap, pop, up, down, fade, text, chord, trem);
}

void TabInfoPrinter::printTrack(std::ostream& out, int index, const NXTabTrack& track)
{
    juce::StringArray tuning;
    for (const auto& string : track.strings)
        tuning.add(juce::String(string.value));
    int beats = 0, notes = 0;
    for (const auto& measure : track.measures)
        beats += static_cast<int>(measure.beats.size());
    // Counts notes in all voices, so the total can be higher than what the first voice alone would
    // give.
    forEachNote(track, [&notes](const NXTabNote&) { ++notes; });
    // The position of a value is its only label, so the fixed "0" and "-" entries must stay to
    // keep later columns in place.
    line(out, { "T", juce::String(index), "0", shown(track.name), track.percussion ? "1" : "0",
                juce::String(track.strings.size()), tuning.joinIntoString(","), juce::String(track.capo),
                juce::String(track.measures.size()), "-", juce::String(beats), "-", "-", "-", juce::String(notes),
                noteEffects(track), beatEffects(track), firstNotes(track) });
}

void TabInfoPrinter::printHeader(std::ostream& out, int index, const NXTabMeasureHeader& header)
{
    // The model counts the extra passes of a repeat; the table counts every pass.
    const int passes = header.repeatClose > 0 ? header.repeatClose + 1 : 0;
    // A repeatClose of 1 is printed as 2 passes, while 0 stays 0 and marks a measure that closes
    // no repeat.
    line(out, { "M", juce::String(index), juce::String(header.timeSignature.numerator),
                juce::String(header.timeSignature.denominator.value), header.repeatOpen ? "1" : "0",
                juce::String(passes), juce::String(header.alternateEndings), shown(header.markerName), "-" });
}

bool TabInfoPrinter::print(std::ostream& out, const juce::String& shownPath, const juce::File& file)
{
    juce::MemoryBlock bytes;
    // The size is tested first, so a file over the limit is never loaded into memory.
    if (file.getSize() > NXTabFileReader::maxFileBytes || !file.loadFileAsData(bytes))
    {
        line(out, { "F", escape(shownPath), "-", "-", "error: cannot open file" });
        return false;
    }
    // getFileExtension includes the dot, which is dropped here: ".gp5" becomes "gp5".
    const auto extension = file.getFileExtension().fromFirstOccurrenceOf(".", false, false);
    const auto result =
        NXTabFileReader::readBytes(extension, static_cast<const uint8_t*>(bytes.getData()), bytes.getSize());
    const auto size = juce::String(static_cast<juce::int64>(bytes.getSize()));
    const juce::String hash = "-"; // no hash function in the modules we link
    // A null song means the reader refused the data; its error then takes the place of "ok", and
    // no T or M rows follow.
    if (result.song == nullptr)
    {
        line(out, { "F", escape(shownPath), size, hash, "error: " + result.error });
        return false;
    }
    const auto& song = *result.song;
    line(out, { "F", escape(shownPath), size, hash, "ok", shown(song.title), shown(song.artist), shown(song.album),
                juce::String(song.tempo), juce::String(song.tracks.size()), juce::String(song.measureHeaders.size()),
                fileVersion(bytes, extension == "gpx"), "-" });
    // Track and measure indexes in the rows start at 0.
    for (size_t i = 0; i < song.tracks.size(); ++i)
        printTrack(out, static_cast<int>(i), song.tracks[i]);
    for (size_t i = 0; i < song.measureHeaders.size(); ++i)
        printHeader(out, static_cast<int>(i), song.measureHeaders[i]);
    return true;
}
