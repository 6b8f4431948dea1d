// Every field of the song model that the readers make from the shared real files, the demo tab and the
// fuzz seeds, written out as text and reduced to a digest, against a committed table: a change to how
// the readers work (for speed, memory or order) must leave every song exactly as it was. Run with
// ZORV_WRITE_TAB_DIGESTS=1 to write the table again after a change that means to alter a model.
#include "GpTestData.h"
#include "tab/NXGP5Reader.h"
#include "tab/NXGPXReader.h"
#include "tab/NXTabFileReader.h"
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace modeldigest
{
// Turns a song into text, one token after another, for digestOf to hash. The order of the fields
// is part of the result: adding, removing or moving one changes the digest of every song that
// reaches it, and the table must then be written again. Each token ends in a space so that
// neighbours cannot run together; 1 and 23 stay distinct from 12 and 3.
class Dump
{
public:
    std::string text() const { return out.str(); }

    Dump& operator<<(int v)
    {
        out << v << ' ';
        return *this;
    }
    Dump& operator<<(bool v) { return *this << (v ? 1 : 0); }
    // Writes six digits after the point, so 0.5 becomes 0.500000. A change too small to show in
    // those digits does not alter the digest.
    Dump& operator<<(float v)
    {
        out << juce::String(v, 6) << ' ';
        return *this;
    }
    Dump& operator<<(const juce::String& v)
    {
        out << '"' << v.toStdString() << "\" ";
        return *this;
    }
    Dump& operator<<(const NXTabDuration& d)
    {
        return *this << d.value << d.dotted << d.doubleDotted << d.tuplet << d.tupletEnters << d.tupletTimes;
    }
    Dump& operator<<(const NXTabMixItem& m) { return *this << m.value << m.duration << m.allTracks; }
    Dump& operator<<(const NXTabBendPoint& p) { return *this << p.position << p.value << p.vibrato; }
    Dump& operator<<(const NXTabBeam& b) { return *this << b.first << b.last; }

    // The count comes first, so the integers 4 and 7 give "[2 4 7 ] " and an empty list gives "[0
    // ] ". With the count and brackets, an item that moves from one list to the next still changes
    // the text.
    template <typename T> Dump& operator<<(const std::vector<T>& items)
    {
        out << '[' << items.size() << ' ';
        for (const auto& item : items)
            *this << item;
        out << "] ";
        return *this;
    }

    // Starts a record on a new line. The kind has to go straight to the stream: passed to the
    // operators of this class, a const char* would convert to bool rather than to juce::String and
    // be written as 1.
    Dump& line(const char* kind)
    {
        out << '\n' << kind << ' ';
        return *this;
    }

    // Walks the whole model depth first: song, lyrics, page setup and measure headers, then each
    // track with its measures, beats, voices and notes. Children follow their parent directly, so
    // their position alone tells where they belong.
    void song(const NXTabSong& s)
    {
        line("S") << s.title << s.subtitle << s.artist << s.album << s.words << s.music << s.copyright << s.tabAuthor
                  << s.instructions << s.lyricTrack << s.tempoName << s.tempo << s.hideTempo << s.key << s.octave
                  << s.tripletFeel;
        for (const auto& lyric : s.lyrics)
            line("L") << lyric.startingMeasure << lyric.lyrics;
        const auto& p = s.pageSetup;
        line("P") << p.pageWidth << p.pageHeight << p.marginLeft << p.marginRight << p.marginTop << p.marginBottom
                  << p.scoreSizeProportion << p.headerFooterFlags << p.headerTitle << p.headerSubtitle << p.headerArtist
                  << p.headerAlbum << p.headerWords << p.headerMusic << p.headerWordsAndMusic << p.headerCopyright
                  << p.headerPageNumber;
        for (const auto& header : s.measureHeaders)
            measureHeader(header);
        for (const auto& t : s.tracks)
            track(t);
    }

private:
    void measureHeader(const NXTabMeasureHeader& h)
    {
        line("H") << h.number << h.doubleBar << h.keySignature << h.keySignatureType << h.start
                  << h.timeSignature.denominator << h.timeSignature.numerator << h.tempo << h.markerName
                  << h.markerColor << h.repeatOpen << h.alternateEndings << h.repeatClose << h.tripletFeel;
    }

    void track(const NXTabTrack& t)
    {
        line("T") << t.fretCount << t.number << t.capo << t.percussion << t.twelveString << t.banjo << t.otherInstrument
                  << t.name << t.port << t.color << t.width;
        // Channel and strings continue the T record. The strings have no count in front; the next
        // record's line break ends them.
        const auto& c = t.channel;
        *this << c.channel << c.effectChannel << c.instrument << c.volume << c.balance << c.chorus << c.reverb
              << c.phaser << c.tremolo;
        for (const auto& string : t.strings)
            *this << string.number << string.value;
        for (const auto& m : t.measures)
        {
            line("M") << m.x << m.sourceId << m.beams << m.tupletGroups;
            // The header is written again for each measure of each track, so one that no longer
            // agrees with the song's own list shows in the digest.
            measureHeader(m.header);
            for (const auto& b : m.beats)
                beat(b);
        }
    }

    void beat(const NXTabBeat& b)
    {
        line("B") << b.text << b.start << b.swing << b.x << b.beamIndex << b.sourceId << b.dynamicVelocity
                  << b.beamedFromPrevious << b.beamedToNext << b.graceBeat << b.tremoloPickingDuration << b.hasTiedNote
                  << b.harmonicType << b.slideType << b.deadNoteVelocity << b.palmMute << b.harmonic << b.staccato
                  << b.vibrato << b.tremoloPicking << b.slide << b.hammer << b.bend << b.ghostNote << b.deadNote
                  << b.trill << b.accent;
        const auto& e = b.effect;
        line("E") << e.chord.frets << e.chord.name << e.chord.firstFret << e.tremoloBarPoints << e.strokeDirection
                  << e.strokeValue << e.pickStroke << e.tremoloBarType << e.tremoloBarValue << e.rasgueado
                  << e.hasPickStroke << e.fadeIn << e.vibrato << e.hasTremoloBar << e.tapping << e.slapping
                  << e.popping;
        const auto& x = b.mixTableChange;
        line("X") << x.tempoName << x.volume << x.balance << x.chorus << x.reverb << x.phaser << x.tremolo
                  << x.instrument << x.tempo << x.hideTempo;
        // Voices without notes are written too, so a change in the number of voices shows even
        // when nothing sounds.
        for (const auto& v : b.voices)
        {
            line("V") << v.duration << v.index << v.sounding;
            for (const auto& n : v.notes)
                note(n);
        }
    }

    void note(const NXTabNote& n)
    {
        line("N") << n.durationOverride << n.tupletOverride << n.value << n.velocity << n.string << n.tiedMeasure
                  << n.tiedBeat << n.tiedNote << n.tied << n.tieOrigin;
        // Every effect value is written whether or not its flag is set; graceFret counts even when
        // grace is false. A reader must therefore leave unused fields at a fixed value, or the
        // digest would vary between runs.
        const auto& e = n.effect;
        *this << e.bendPoints << e.trillDuration << e.tremoloPickingDuration << e.bendType << e.bendValue
              << e.harmonicType << e.harmonicData << e.graceDuration << e.graceVelocity << e.graceFret
              << e.graceTransition << e.trillFret << e.leftHandFinger << e.rightHandFinger << e.slideType << e.sourceId
              << e.bend << e.harmonic << e.grace << e.graceOnBeat << e.graceDead << e.trill << e.tremoloPicking
              << e.fingering << e.vibrato << e.deadNote << e.slide << e.hammer << e.ghostNote << e.accentuated
              << e.heavyAccentuated << e.palmMute << e.staccato << e.letRing << e.tapped;
    }

    std::ostringstream out;
};

/** FNV-1a over the text: a table of sixty-four-bit digests is enough to tell any change. */
juce::String digestOf(const std::string& text)
{
    // Offset basis and, below, prime of the 64-bit FNV-1a hash. The product is meant to wrap
    // modulo 2^64, which unsigned arithmetic defines.
    uint64_t hash = 14695981039346656037ull;
    // Taking the bytes as unsigned keeps those above 127, as in UTF-8 names, from being
    // sign-extended into the upper bits of the hash where char is signed.
    for (const unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ull;
    // Padding keeps each digest at sixteen digits when the hash starts with zeros.
    return juce::String::toHexString(static_cast<juce::int64>(hash)).paddedLeft('0', 16);
}

// The error text is hashed along with the song, so a refusal with new wording changes the digest
// even if the song does not.
juce::String digestOf(const NXTabSong& song, const juce::String& error)
{
    Dump dump;
    dump.song(song);
    return digestOf(dump.text() + "\nerror " + error.toStdString());
}

juce::String readWhole(const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    // The extension comes with its dot, and substring(1) turns ".gp5" into "gp5".
    const auto read = NXTabFileReader::readBytes(file.getFileExtension().substring(1),
                                                 static_cast<const uint8_t*>(bytes.getData()), bytes.getSize());
    // When no song comes back, a default one stands in, and the error text tells one refusal from
    // another.
    return digestOf(read.song != nullptr ? *read.song : NXTabSong(), read.error);
}

/** What was read up to a refusal is digested too: it is what a reader builds before it gives up. */
juce::String readKeepingPart(NXGP3Reader& reader, const uint8_t* data, size_t size)
{
    // Declared outside the try block so that the handler can still digest what the reader had
    // filled in before it threw. Only NXTabLoadError counts as a refusal; another exception leaves
    // this function.
    NXTabSong song;
    NXTabInputStream in(data, size);
    try
    {
        reader.readSong(in, song);
        return digestOf(song, {});
    }
    catch (const NXTabLoadError& e)
    {
        return digestOf(song, e.what());
    }
}

/** A fuzz seed read as its target reads it: the first byte picks the reader (or the extension). */
juce::String readSeed(const juce::String& target, const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const uint8_t*>(block.getData());
    const size_t size = block.getSize();
    NXTabSong song;
    if (target == "tab_gpx")
    {
        // This target has no selector byte: a leading '<' means bare score XML, anything else goes
        // to the container reader. digestOf takes the song by reference and runs after readSong
        // has returned, so it sees the filled song.
        if (size > 0 && data[0] == '<')
            NXGPXReader::parseSong(song, data, size);
        else
            return digestOf(song, NXGPXReader(data, size).readSong(song));
        return digestOf(song, {});
    }
    // The remaining targets need a first byte to choose by, so an empty seed gets a fixed result
    // here before data[0] is read.
    if (size < 1)
        return digestOf(song, "empty");
    if (target == "tab_file")
    {
        static const char* const extensions[] = { "gp3", "gp4", "gp5", "gpx", "GPX", "" };
        // The remainder maps every byte to an entry: 7 gives 1, hence "gp4". What follows is
        // passed on as a complete file, version field included.
        const auto read = NXTabFileReader::readBytes(extensions[data[0] % 6], data + 1, size - 1);
        return digestOf(read.song != nullptr ? *read.song : song, read.error);
    }
    // These seeds carry no version field, so the reader is told its version through the
    // constructor.
    static const char* const versions[] = { "FICHIER GUITAR PRO v3.00", "FICHIER GUITAR PRO v4.06",
                                            "FICHIER GUITAR PRO v5.00", "FICHIER GUITAR PRO v5.10" };
    std::unique_ptr<NXGP3Reader> reader;
    // Remainders 2 and 3 share the version 5 reader and differ only in the text it gets, v5.00 or
    // v5.10; a first byte of 6 gives 2 and so v5.00.
    if (data[0] % 4 == 0)
        reader = std::make_unique<NXGP3Reader>(versions[0]);
    else if (data[0] % 4 == 1)
        reader = std::make_unique<NXGP4Reader>(versions[1]);
    else
        reader = std::make_unique<NXGP5Reader>(versions[data[0] % 4]);
    return readKeepingPart(*reader, data + 1, size - 1);
}

/** A version 3 to 5 file read into a song that is kept even when the file is refused near its end. */
juce::String readKeepingPart(const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    const auto* data = static_cast<const uint8_t*>(bytes.getData());
    const auto reader = NXTabFileReader::makeReader(data, bytes.getSize());
    // The body starts after the 31 bytes of the version field, which the seed writer also strips.
    // The null test comes first because the reader is dereferenced.
    return reader == nullptr ? juce::String("no reader") : readKeepingPart(*reader, data + 31, bytes.getSize() - 31);
}

/** Name (relative to its folder's parent) and digest of every input. */
std::map<juce::String, juce::String> currentDigests()
{
    // The map sorts by name, so the table's rows do not depend on the order in which folders are
    // listed.
    std::map<juce::String, juce::String> digests;
    const auto shared = gpTestDataFolder();
    for (const auto& file : shared.findChildFiles(juce::File::findFiles, true, "*.gp3;*.gp4;*.gp5;*.gpx"))
    {
        // A file guitarpro5/canon.gp5 in the shared folder becomes "gp/guitarpro5/canon.gp5".
        const auto name = "gp/" + file.getRelativePathFrom(shared);
        digests[name] = readWhole(file);
        // Version 3 to 5 files get a second entry through the reader itself, which keeps the
        // partial song of a refused file.
        if (!file.hasFileExtension("gpx"))
            digests[name + " (as far as it reads)"] = readKeepingPart(file);
    }
    const auto demo =
        juce::File(ZORV_TEST_DATA_DIR).getParentDirectory().getSiblingFile("resources/demo/tab/Kestro Tab Demo.gpx");
    digests["demo/" + demo.getFileName()] = readWhole(demo);
    const auto corpus = juce::File(ZORV_TEST_DATA_DIR).getSiblingFile("fuzz").getChildFile("corpus");
    // Takes every file directly inside each target's folder, not just the seeds the fixture writer
    // makes, so a newly added corpus file needs a row in the table.
    for (const char* target : { "tab_gp", "tab_gpx", "tab_file" })
        for (const auto& file : corpus.getChildFile(target).findChildFiles(juce::File::findFiles, false))
        {
            juce::MemoryBlock bytes;
            file.loadFileAsData(bytes);
            digests[juce::String(target) + "/" + file.getFileName()] = readSeed(target, bytes);
        }
    return digests;
}

const juce::File table = juce::File(ZORV_TEST_DATA_DIR).getSiblingFile("tab").getChildFile("model-digests.tsv");
} // namespace modeldigest

TEST(TabModelDigestTest, EveryInputReadsIntoTheSongItAlwaysGave)
{
    using namespace modeldigest;
    // Fails instead of skipping, and does so before the rewrite, so a table without the shared
    // files' rows is never written.
    ASSERT_NE(gpTestDataFolder(), juce::File()) << "the shared Guitar Pro files are missing";
    const auto digests = currentDigests();
    if (juce::SystemStats::getEnvironmentVariable("ZORV_WRITE_TAB_DIGESTS", {}) == "1")
    {
        // The heading contains a tab like the data rows; its leading # is what keeps it out when
        // the table is read back.
        juce::String text = "# input\tdigest of its song model (TabModelDigestTest)\n";
        for (const auto& [name, digest] : digests)
            text << name << "\t" << digest << "\n";
        // The test goes on to read the new table and compare it, so a rewrite also proves that the
        // rows survive the round trip.
        ASSERT_TRUE(table.replaceWithText(text));
    }
    std::map<juce::String, juce::String> expected;
    for (const auto& line : juce::StringArray::fromLines(table.loadFileAsString()))
        if (line.containsChar('\t') && !line.startsWith("#"))
            expected[line.upToFirstOccurrenceOf("\t", false, false)] = line.fromFirstOccurrenceOf("\t", false, false);
    // A table that is missing or cut short would give few rows or none; this stops the test with
    // its path instead of a mismatch for each input.
    ASSERT_GE(expected.size(), 20u) << table.getFullPathName();
    const char* const rewrite =
        " (after a change meant to alter songs, ZORV_WRITE_TAB_DIGESTS=1 writes the table again)";
    // Looking up a name the table lacks inserts an empty entry, so a new input fails here against
    // an empty digest.
    for (const auto& [name, digest] : digests)
        EXPECT_EQ(digest, expected[name]) << name << rewrite;
    // By now expected holds every current name, so the sizes differ only when the table has rows
    // for inputs that are gone: 30 inputs against 31 entries means one stale row.
    EXPECT_EQ(digests.size(), expected.size()) << rewrite;
}
