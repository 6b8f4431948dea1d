/*
 * Serialises a Song into the bytes of a version 3, 4 or 5 file and builds GPX containers around
 * named files. write() appends strictly front to back to one ByteWriter, and the helpers for
 * headers, tracks, voices and beats add to it in file order, so moving a call moves bytes. The
 * major version, read once from the version text, decides which fields exist and where they stand.
 * On the GPX side gpxImage() lays out the sectors, storedContainer() puts the magic before them,
 * and compressedContainer() packs that stored result through a BitWriter.
 */
#include "GpFixtureWriter.h"

namespace gpfixture
{
namespace
{
class ByteWriter
{
public:
    // Keeps the low eight bits, so -1 goes out as 0xFF.
    void byte(int v) { out.push_back(static_cast<uint8_t>(v)); }
    // Low byte first: 210 becomes D2 00 00 00. The unsigned cast lets negative values shift out as
    // their two's complement bytes.
    void integer(int v)
    {
        for (int i = 0; i < 4; ++i)
            byte((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    }
    void zeros(size_t n) { out.insert(out.end(), n, 0); }
    /** The file's text: an int (length + 1), the length byte, the characters. */
    void text(const juce::String& s)
    {
        // Lengths count UTF-8 bytes, not characters. "Fast" gives 5 0 0 0, then 4, then four
        // letters; an empty text gives 1 0 0 0 0.
        const auto utf8 = s.toStdString();
        integer(static_cast<int>(utf8.size()) + 1);
        byte(static_cast<int>(utf8.size()));
        out.insert(out.end(), utf8.begin(), utf8.end());
    }
    // Fills exactly k bytes: length byte, text, zero padding. The text may take at most k - 1
    // bytes, since the padding size is unsigned. "Track 1" with k = 41 is 1 + 7 + 33.
    void fixedText(const juce::String& s, size_t k)
    {
        const auto utf8 = s.toStdString();
        byte(static_cast<int>(utf8.size()));
        out.insert(out.end(), utf8.begin(), utf8.end());
        zeros(k - 1 - utf8.size());
    }
    std::vector<uint8_t> out;
};

// Takes the one digit after "PRO v": "v3.00" gives 3. A text without "PRO " gives 0 and is then
// written like version 3.
int majorOf(const juce::String& version)
{
    return version.fromFirstOccurrenceOf("PRO ", false, false).substring(1, 2).getIntValue();
}

void writeMixTableChange(ByteWriter& w, int tempo)
{
    w.byte(-1); // no instrument change
    for (int i = 0; i < 16; ++i)
        w.byte(0xFF);                         // the sound block: no sound bank change
    for (int v : { 100, -1, -1, -1, -1, -1 }) // volume, balance, chorus, reverb, phaser, tremolo
        w.byte(v);
    w.text("Fast");
    w.integer(tempo);
    // Only volume and tempo change above, so only these two get an "at once" byte; the five values
    // left at -1 have none.
    w.byte(0);    // volume at once
    w.byte(0);    // tempo at once
    w.byte(0);    // tempo shown
    w.byte(0x01); // the volume for all tracks
    w.byte(-1);   // no wah
    w.text("Clean Amp");
    w.text("Amplifiers");
}

void writeBeat(ByteWriter& w, const Beat& beat, int major, const Track& track)
{
    const bool mix = major >= 5 && beat.mixTempo >= 0;
    // Each bit announces an optional part written below, so its condition must match the one that
    // writes the part. A dotted triplet gives 0x01 | 0x20 = 0x21, then the duration byte, then the
    // int 3.
    w.byte((beat.dotted ? 0x01 : 0) | (beat.text.isNotEmpty() ? 0x04 : 0) | (mix ? 0x10 : 0) |
           (beat.tuplet != 0 ? 0x20 : 0) | (beat.status >= 0 ? 0x40 : 0));
    if (beat.status >= 0)
        w.byte(beat.status);
    w.byte(beat.durationByte);
    if (beat.tuplet != 0)
        w.integer(beat.tuplet);
    if (beat.text.isNotEmpty())
        w.text(beat.text);
    if (mix)
        writeMixTableChange(w, beat.mixTempo);
    // String 1 sets bit 6 and string 7 bit 0, so note strings must lie in 1 to 7. Starting from
    // bareStrings announces strings for which no note follows.
    int mask = beat.bareStrings;
    for (const auto& note : beat.notes)
        mask |= 1 << (7 - note.string);
    w.byte(mask);
    // Notes go out by string, whatever their order in the beat, to match the mask read from its
    // high bit down.
    for (int string = 1; string <= 7; ++string)
        for (const auto& note : beat.notes)
            if (note.string == string)
            {
                w.byte(0x20);
                w.byte(note.tied ? 2 : 1);
                w.byte(note.fret);
                if (major >= 5)
                    w.byte(0);
            }
    if (major >= 5)
        w.zeros(2);
    juce::ignoreUnused(track);
}

// A count of 0 or more replaces only the announced number: count 5 with two beats writes 5 and
// still just two beats.
void writeVoice(ByteWriter& w, const std::vector<Beat>& beats, int count, int major, const Track& track)
{
    w.integer(count >= 0 ? count : static_cast<int>(beats.size()));
    for (const auto& beat : beats)
        writeBeat(w, beat, major, track);
}

void writeHeader(ByteWriter& w, const Measure& m, int index, int major)
{
    if (major >= 5 && index > 0)
        w.byte(0);
    // The "none" value is -100 because -1 is a real key, one flat.
    const bool key = m.keySignature != -100;
    // A 4/4 measure that opens a repeat gives 0x01 | 0x02 | 0x04 = 0x07. As in a beat, the bits
    // must agree with the fields that follow.
    const int flags = (m.numerator != 0 ? 0x01 : 0) | (m.denominator != 0 ? 0x02 : 0) | (m.repeatOpen ? 0x04 : 0) |
                      (m.repeatClose >= 0 ? 0x08 : 0) | (m.ending >= 0 ? 0x10 : 0) |
                      (m.marker.isNotEmpty() ? 0x20 : 0) | (key ? 0x40 : 0);
    w.byte(flags);
    if (m.numerator != 0)
        w.byte(m.numerator);
    if (m.denominator != 0)
        w.byte(m.denominator);
    if (m.repeatClose >= 0)
        w.byte(m.repeatClose);
    // The ending byte stands before the marker in versions 3 and 4, but after it in version 5.
    if (major < 5 && m.ending >= 0)
        w.byte(m.ending);
    if (m.marker.isNotEmpty())
    {
        w.text(m.marker);
        w.integer(0x000000FF); // red
    }
    if (major >= 5 && m.ending >= 0)
        w.byte(m.ending);
    if (key)
    {
        w.byte(m.keySignature);
        w.byte(0); // major
    }
    if (major < 5)
        return;
    if (flags & 0x03)
        w.zeros(4);
    if ((flags & 0x10) == 0)
        w.byte(0);
    w.byte(0); // triplet feel
}

void writeTrack(ByteWriter& w, const Track& t, int index, int major)
{
    if (major >= 5 && index == 0)
        w.byte(0);
    w.byte(t.flags);
    w.fixedText(t.name.isNotEmpty() ? t.name : "Track " + juce::String(index + 1), 41);
    // The count is the real string number, yet seven pitches always follow: a six-string tuning
    // writes 6, its six pitches and a 0.
    w.integer(static_cast<int>(t.tuning.size()));
    for (size_t k = 0; k < 7; ++k)
        w.integer(k < t.tuning.size() ? t.tuning[k] : 0);
    w.integer(1);         // port
    w.integer(t.channel); // channel
    w.integer(t.channel + 1);
    w.integer(24); // frets
    w.integer(0);  // capo
    w.integer(0);  // colour
    if (major >= 5)
    {
        w.zeros(49);
        w.text("");
        w.text("");
    }
}
} // namespace

std::vector<uint8_t> write(const Song& song)
{
    ByteWriter w;
    const auto version = song.version.toStdString();
    // The version field is 31 bytes: a length byte and 30 for the text, which must not be longer.
    // The default text has 24 bytes and gets 6 zeros.
    w.byte(static_cast<int>(version.size()));
    w.out.insert(w.out.end(), version.begin(), version.end());
    w.zeros(30 - version.size());
    const int major = majorOf(song.version);
    w.text(song.title);
    for (int i = 0; i < (major >= 5 ? 8 : 7); ++i)
        w.text("");
    w.integer(0); // notice lines
    if (major < 5)
        w.byte(0); // triplet feel
    if (major >= 4 && song.lyrics.empty())
    {
        w.integer(0);
        for (int i = 0; i < 5; ++i)
        {
            // As a lyric line, the empty text below reads as length 1 and one zero character, so
            // the layout still holds.
            w.integer(0);
            w.text("");
        }
    }
    else if (major >= 4)
    {
        // A lyric line is an int length and its characters, with no length byte.
        w.integer(song.lyricTrack);
        // Five lines are always written: missing ones become empty lines starting at measure 1,
        // and any past the fifth are dropped.
        for (size_t i = 0; i < 5; ++i)
        {
            const auto line = i < song.lyrics.size() ? song.lyrics[i] : LyricLine {};
            const auto utf8 = line.text.toStdString();
            w.integer(line.startingMeasure);
            w.integer(static_cast<int>(utf8.size()));
            w.out.insert(w.out.end(), utf8.begin(), utf8.end());
        }
    }
    if (major >= 5)
    {
        w.zeros(19);
        for (int v : { 210, 297, 10, 10, 15, 10, 100 })
            w.integer(v);
        w.zeros(2);
        for (int i = 0; i < 10; ++i)
            w.text("");
        w.text("Moderate");
        w.integer(song.tempo);
        w.byte(0); // hide tempo
        w.byte(0); // key
        w.integer(0);
    }
    else
    {
        w.integer(song.tempo);
        w.integer(0); // key
        if (major == 4)
            w.byte(0); // octave
    }
    for (int c = 0; c < 64; ++c)
    {
        w.integer(25);
        for (int v : { 127, 64, 0, 0, 0, 0, 0, 0 })
            w.byte(v);
    }
    // Both branches fill 42 bytes: 19 two-byte bar numbers plus 4, or 42 zeros. An absent
    // direction is FF FF in the first branch.
    if (major >= 5 && !song.directions.empty())
    {
        for (size_t i = 0; i < 19; ++i)
        {
            const int bar = i < song.directions.size() ? song.directions[i] : -1;
            w.byte(bar & 0xFF);
            w.byte((bar >> 8) & 0xFF);
        }
        w.zeros(4); // master reverb
    }
    else if (major >= 5)
        w.zeros(42);
    w.integer(static_cast<int>(song.measures.size()));
    w.integer(static_cast<int>(song.tracks.size()));
    for (size_t i = 0; i < song.measures.size(); ++i)
        writeHeader(w, song.measures[i], static_cast<int>(i), major);
    for (size_t t = 0; t < song.tracks.size(); ++t)
        writeTrack(w, song.tracks[t], static_cast<int>(t), major);
    if (major >= 5)
        w.byte(0);
    // Measures are the outer loop: all tracks of measure 1 come before any track of measure 2.
    for (size_t i = 0; i < song.measures.size(); ++i)
        for (const auto& track : song.tracks)
        {
            const auto& m = song.measures[i];
            // A track with fewer measures of its own than the song falls back to the shared beats
            // for the rest. A chosen beatCount applies to shared beats only.
            const bool own = i < track.measures.size();
            writeVoice(w, own ? track.measures[i].first : m.beats, own ? -1 : m.beatCount, major, track);
            if (major >= 5)
            {
                writeVoice(w, own ? track.measures[i].second : m.secondVoice, -1, major, track);
                w.byte(0); // line break
            }
        }
    return w.out;
}

// Each file takes one entry sector followed directly by its data sectors. A first file of 5000
// bytes has its entry in sector 1 and data in 2 and 3, so the next entry is sector 4.
std::vector<uint8_t> gpxImage(const std::vector<std::pair<juce::String, std::vector<uint8_t>>>& files)
{
    constexpr size_t sector = 4096;
    std::vector<uint8_t> image(sector, 0); // sector 0 is never read
    for (const auto& [name, bytes] : files)
    {
        const size_t entry = image.size() / sector;
        const size_t dataSectors = (bytes.size() + sector - 1) / sector;
        image.resize(image.size() + sector * (1 + dataSectors), 0);
        auto put = [&image](size_t at, int32_t v)
        {
            for (int i = 0; i < 4; ++i)
                image[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
        };
        const size_t at = entry * sector;
        put(at, 2);
        const auto utf8 = name.toStdString();
        // The name must stay under 136 bytes, or it would reach the size field at offset 140.
        std::copy(utf8.begin(), utf8.end(), image.begin() + static_cast<std::ptrdiff_t>(at + 4));
        put(at + 140, static_cast<int32_t>(bytes.size()));
        // Lists the data sector numbers; the zeros left behind them end the list. The entry sector
        // has room for (4096 - 148) / 4 = 987 numbers.
        for (size_t k = 0; k < dataSectors; ++k)
            put(at + 148 + 4 * k, static_cast<int32_t>(entry + 1 + k));
        std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>((entry + 1) * sector));
    }
    return image;
}

std::vector<uint8_t> storedContainer(const std::vector<uint8_t>& image)
{
    const std::string magic = "BCFS";
    std::vector<uint8_t> out(magic.begin(), magic.end());
    out.resize(4 + image.size());
    std::copy(image.begin(), image.end(), out.begin() + 4);
    return out;
}

// Bytes fill from their top bit down; highFirst only picks the order in which the value's own bits
// are taken. The value 2 in two bits goes out as 10 with highFirst, else as 01.
void BitWriter::bits(int value, int count, bool highFirst)
{
    for (int i = 0; i < count; ++i)
    {
        const int bit = highFirst ? (value >> (count - 1 - i)) & 1 : (value >> i) & 1;
        // Since used starts at 8, the first bit opens a byte before out.back() is touched.
        if (used == 8)
        {
            out.push_back(0);
            used = 0;
        }
        out.back() = static_cast<uint8_t>(out.back() | (bit << (7 - used)));
        ++used;
    }
}

std::vector<uint8_t> compressedContainer(const std::vector<uint8_t>& image)
{
    const auto inner = storedContainer(image);
    BitWriter bits;
    // A literal block is a 0 bit, a two-bit count sent low bit first, and the bytes. Two bits
    // limit a block to 3 bytes; the last may hold fewer.
    for (size_t i = 0; i < inner.size(); i += 3)
    {
        const size_t count = std::min<size_t>(3, inner.size() - i);
        bits.bits(0, 1, true);
        bits.bits(static_cast<int>(count), 2, false);
        for (size_t k = 0; k < count; ++k)
            bits.byte(inner[i + k]);
    }
    std::vector<uint8_t> out { 'B', 'C', 'F', 'Z' };
    // The size before packing, including the inner magic; the stream's last byte may end in unused
    // zero bits.
    const auto size = static_cast<uint32_t>(inner.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(size >> (8 * i)));
    const auto stream = bits.finish();
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}
} // namespace gpfixture
