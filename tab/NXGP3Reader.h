#pragma once
// Reads a Guitar Pro 3 file into an NXTabSong, and is the root of the reader chain: NXGP4Reader and
// NXGP5Reader override only the steps whose layout changed. Every step calls the others virtually, so
// an override takes effect inside inherited steps.
//
// Lifecycle: the loader makes a reader with the matched version text, calls readSong once on a fresh
// song, and drops both on NXTabLoadError. Runs on the loading thread; the song is seen by no other
// thread until the player installs it. Besides the model the reader computes start ticks, layout
// positions, alternate-ending masks, tie links, the per-beat note summary and the beaming.

#include "tab/NXTabInputStream.h"
#include "tab/NXTabSong.h"
#include <array>

class NXGP3Reader
{
public:
    explicit NXGP3Reader(juce::String versionText) : version(std::move(versionText)) {}
    virtual ~NXGP3Reader() = default;

    /** Reads the file after its 31-byte version block into song (freshly constructed).
        Throws NXTabLoadError on a file it refuses. */
    virtual void readSong(NXTabInputStream& in, NXTabSong& song);

    // Beaming and beat summary, shared by all readers (also the version 6 score reader).
    static void beamMeasure(NXTabMeasure& measure);
    static void beamBeats(NXTabMeasure& measure, int first, int last);
    static void beamByQuantize(NXTabMeasure& measure, int span);
    static void sumBeatEffect(const NXTabNote& note, NXTabBeat& beat);

    /** Layout width of a beat whose first voice lasts d ticks. */
    static int beatWidth(int ticks) noexcept;

    const juce::String version;

protected:
    using ChannelTable = std::array<NXTabMidiChannel, 64>;

    virtual void readInfo(NXTabInputStream& in, NXTabSong& song);
    virtual void readMidiChannels(NXTabInputStream& in, ChannelTable& table);
    virtual void readMeasureHeaders(NXTabInputStream& in, NXTabSong& song, int count);
    virtual NXTabMeasureHeader readMeasureHeader(NXTabInputStream& in, int index, NXTabTimeSignature& running,
                                                 NXTabSong& song);
    virtual void readMarker(NXTabInputStream& in, NXTabMeasureHeader& header);
    virtual void readTracks(NXTabInputStream& in, NXTabSong& song, int count, const ChannelTable& table);
    virtual void readChannel(NXTabInputStream& in, NXTabTrack& track, const ChannelTable& table);
    virtual void readMeasures(NXTabInputStream& in, NXTabSong& song);
    virtual void readMeasure(NXTabInputStream& in, NXTabMeasure& measure, NXTabTrack& track, int& x);
    /** Reads one beat of voice v starting at tick start; returns that voice's length in ticks. */
    virtual int readBeat(NXTabInputStream& in, int start, NXTabMeasure& measure, NXTabTrack& track, int voice);
    virtual NXTabBeat& getBeat(NXTabMeasure& measure, int start);
    virtual void readDuration(NXTabInputStream& in, int flags, NXTabDuration& duration);
    virtual void readChord(NXTabInputStream& in, int stringCount, NXTabBeat& beat);
    virtual void readBeatEffects(NXTabInputStream& in, NXTabBeat& beat, NXTabNoteEffect& beatNoteEffect);
    virtual void readTremoloBar(NXTabInputStream& in, NXTabBeatEffect& effect);
    virtual int toStrokeValue(int value);
    virtual void readMixTableChange(NXTabInputStream& in, NXTabMeasure& measure, NXTabMixTableChange& change);
    virtual void readNote(NXTabInputStream& in, NXTabNote& note, const NXTabString& string, NXTabTrack& track);
    virtual void readNoteEffects(NXTabInputStream& in, NXTabNoteEffect& effect);
    virtual void readBend(NXTabInputStream& in, NXTabNoteEffect& effect);
    virtual void readGrace(NXTabInputStream& in, NXTabNoteEffect& effect);
    virtual int readColor(NXTabInputStream& in);
    virtual int parseRepeatAlternative(NXTabSong& song, int number, int ending);

    // Steps the readers share inside their own overrides.
    /** The counts, measure headers, tracks and measures that follow the channel table. */
    void readSongBody(NXTabInputStream& in, NXTabSong& song, const ChannelTable& table);
    static void applyTrackFlags(NXTabTrack& track, int flags);
    void readChordFrets(NXTabInputStream& in, NXTabChord& chord, int count);
    /** The chord diagram of the oldest form, which versions 3 and 4 share: name, first fret, six frets. */
    void readOldChord(NXTabInputStream& in, NXTabChord& chord);
    static void keepChord(NXTabBeat& beat, NXTabChord&& chord);
    /** Two stroke bytes; upFromFirst: the first byte gives the up-stroke (version 5 order). */
    void readStroke(NXTabInputStream& in, NXTabBeatEffect& effect, bool upFromFirst);
    void readFingering(NXTabInputStream& in, NXTabNoteEffect& effect);
    void readGraceBytes(NXTabInputStream& in, NXTabNoteEffect& effect, int& transition);
    void readTrack(NXTabInputStream& in, NXTabTrack& track, const ChannelTable& table);
    void readTimeSignature(NXTabInputStream& in, int flags, NXTabTimeSignature& running);
    void readKeySignature(NXTabInputStream& in, int flags, NXTabMeasureHeader& header, const NXTabSong& song);
    void readVoiceBeats(NXTabInputStream& in, NXTabMeasure& measure, NXTabTrack& track, int voice, int* x);
    /** The fret byte of a note, with the tie link, range check and what a tied note inherits. */
    void readFret(NXTabInputStream& in, NXTabNote& note, NXTabTrack& track);
    void readNoteType(NXTabInputStream& in, NXTabNote& note);
    std::vector<NXTabBendPoint> readCurvePoints(NXTabInputStream& in, int count);
    void readMixValues(NXTabInputStream& in, NXTabMixTableChange& change);
    /** Durations of the changing items; true when the change sets a tempo. */
    bool readMixDurations(NXTabInputStream& in, NXTabMeasure& measure, NXTabMixTableChange& change);
    static void readMixAllTracks(NXTabInputStream& in, NXTabMixTableChange& change);
    /** Reads a beat's string mask and the notes it announces into voice v of beat. */
    void readBeatNotes(NXTabInputStream& in, NXTabBeat& beat, NXTabTrack& track, int voice,
                       const NXTabNoteEffect& beatNoteEffect);
    /** Status byte of a beat (flag bit 6); version 3 and 4 drop it. */
    virtual void readBeatStatus(NXTabInputStream& in, NXTabVoice& voice);
    /** Bytes after a beat's notes (none before version 5). */
    virtual void readBeatEnd(NXTabInputStream& in) {}

    /** The note a tied note on that string continues: the last note read on the string, in the same
        voice when it has one. Indices are −1 and the result −1 when there is none. */
    int getTiedNoteValue(int stringNumber, NXTabTrack& track, int& measureIndex, int& beatIndex, int& noteIndex,
                         NXTabNote*& origin);

    int currentTrack = 0;
    int currentMeasure = 0;

private:
    struct NoteLocation
    {
        int measure = -1, beat = -1, voice = -1, note = -1;
    };
    // Per track of the song being read, per voice and string: the last note read. Keeps tie lookup
    // constant-time instead of a scan of every earlier measure.
    std::vector<std::array<std::array<NoteLocation, 8>, 2>> lastNotes;
    int currentVoice = 0;
    int currentBeat = 0;
    int endingsMask = 0; // endings used since the last repeat start, over the headers read so far
};
