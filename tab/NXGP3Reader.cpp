/*
 * Reads a version 3 tab stream into an NXTabSong, strictly in byte order: song texts and tempo,
 * the channel table, the bar headers, the tracks, and last the beats, bar by bar with the tracks
 * inside each bar. The stream has no way to resynchronise here, so a value that is not kept must
 * still be read or skipped. The reader's fields carry state between calls: endingsMask while the
 * headers are read, then the current track, bar, voice and beat with lastNotes, through which a
 * tied note finds its origin. Start ticks and horizontal positions are worked out during the same
 * pass over the beats.
 */
#include "tab/NXGP3Reader.h"
#include <climits>

namespace
{
// Clearing the lowest set bit leaves zero only when there was one: 8 & 7 is 0, while 6 & 5 is 4.
// Zero and negative values are ruled out first.
bool isPowerOfTwo(int v) noexcept
{
    return v > 0 && (v & (v - 1)) == 0;
}

// Smallest bytes that one item of each kind takes in a version 3 file; counts are checked against the
// bytes left, so a forged count fails at once instead of reserving or looping for nothing.
constexpr size_t minHeaderBytes = 1;
// In reading order: flags, name, string count, seven tunings, port, the two channel numbers, fret
// count with capo, and colour.
constexpr size_t minTrackBytes = 1 + 41 + 4 + 28 + 4 + 8 + 8 + 4;
// The beat count, which is there even for an empty bar.
constexpr size_t minMeasureBytes = 4;
// Flags, note length and string mask; everything else in a beat depends on a flag or a mask bit.
constexpr size_t minBeatBytes = 3;
// Position and value as four-byte integers, then the vibrato byte.
constexpr size_t minPointBytes = 9;
} // namespace

// Tempo and triplet feel must be in the song before readSongBody runs, because each bar header
// starts with a copy of them.
void NXGP3Reader::readSong(NXTabInputStream& in, NXTabSong& song)
{
    readInfo(in, song);
    song.tripletFeel = in.readByte() > 0 ? 1 : 0;
    song.tempo = in.readInt();
    song.hideTempo = false;
    song.key = in.readInt();
    song.octave = 0;
    ChannelTable table;
    readMidiChannels(in, table);
    readSongBody(in, song, table);
}

// Both counts come before any header, so all size checks can run before anything is reserved.
// Beats are read last because they need the finished headers for their timing and the finished
// tracks for their strings.
void NXGP3Reader::readSongBody(NXTabInputStream& in, NXTabSong& song, const ChannelTable& table)
{
    const int measureCount = in.readInt();
    const int trackCount = in.readInt();
    in.requireCount(measureCount, minHeaderBytes);
    in.requireCount(trackCount, minTrackBytes);
    // The product is taken in 64 bits, since two counts that each fit an int can overflow one when
    // multiplied. The guard keeps two negative counts from giving a positive product.
    if (measureCount > 0 && trackCount > 0)
        in.requireCount(static_cast<int64_t>(measureCount) * trackCount, minMeasureBytes);
    readMeasureHeaders(in, song, measureCount);
    readTracks(in, song, trackCount, table);
    readMeasures(in, song);
}

void NXGP3Reader::readInfo(NXTabInputStream& in, NXTabSong& song)
{
    song.title = in.readText();
    song.subtitle = in.readText();
    song.artist = in.readText();
    song.album = in.readText();
    song.words = in.readText();
    // One credit is stored for both words and music, so the music field takes the same text.
    song.music = song.words;
    song.copyright = in.readText();
    song.tabAuthor = in.readText();
    song.instructions = in.readText();
    const int notices = in.readInt();
    in.requireCount(notices, 4);
    // The notice lines are not kept; reading them only moves the stream on to the triplet feel
    // byte.
    for (int i = 0; i < notices; ++i)
        in.readText();
}

// Row i describes channel i counted from zero, and the file's own channel numbers count from one
// (see readChannel). The two skipped bytes belong to each row; without the skip the next
// instrument would be read from the wrong place.
void NXGP3Reader::readMidiChannels(NXTabInputStream& in, ChannelTable& table)
{
    for (int i = 0; i < static_cast<int>(table.size()); ++i)
    {
        auto& c = table[static_cast<size_t>(i)];
        c.channel = c.effectChannel = i;
        c.instrument = in.readInt();
        c.volume = in.readByte();
        c.balance = in.readByte();
        c.chorus = in.readByte();
        c.reverb = in.readByte();
        c.phaser = in.readByte();
        c.tremolo = in.readByte();
        in.skip(2);
    }
}

// The running time signature carries over to bars that do not state one. endingsMask gathers the
// alternate endings already given since the last bar that opened a repeat, so that
// parseRepeatAlternative hands out only new ones.
void NXGP3Reader::readMeasureHeaders(NXTabInputStream& in, NXTabSong& song, int count)
{
    NXTabTimeSignature running;
    endingsMask = 0;
    song.measureHeaders.reserve(static_cast<size_t>(juce::jmax(0, count)));
    for (int i = 0; i < count; ++i)
    {
        // The header is read in full before it is added, so inside the call the last element of
        // the list is still the previous bar, from which readKeySignature inherits.
        song.measureHeaders.push_back(readMeasureHeader(in, i, running, song));
        const auto& header = song.measureHeaders.back();
        if (header.repeatOpen)
            endingsMask = 0;
        endingsMask |= header.alternateEndings;
    }
}

// Each half changes only when its flag is set. After 3/4, a bar that stores just an upper number
// of 6 becomes 6/4, and a lower number of 6 is refused because it is no power of two.
void NXGP3Reader::readTimeSignature(NXTabInputStream& in, int flags, NXTabTimeSignature& running)
{
    if (flags & 0x01)
        running.numerator = in.readByte();
    if (flags & 0x02)
        running.denominator.value = in.readByte();
    // A measure that cannot be timed (no beats per bar, or a lower number that is no note value) would
    // break every start tick after it.
    if (running.numerator <= 0 || !isPowerOfTwo(running.denominator.value))
        NXTabInputStream::fail("a bar's time signature " + std::to_string(running.numerator) + "/" +
                               std::to_string(running.denominator.value) + " cannot be timed");
}

void NXGP3Reader::readKeySignature(NXTabInputStream& in, int flags, NXTabMeasureHeader& header, const NXTabSong& song)
{
    if (flags & 0x40)
    {
        const int k = in.readByte();
        // Negative values are moved above 7 so that one non-negative number holds both directions:
        // 3 stays 3, -1 becomes 8 and -7 becomes 14.
        header.keySignature = k >= 0 ? k : 7 - k;
        header.keySignatureType = in.readByte();
    }
    else if (header.number >= 2 && !song.measureHeaders.empty())
    {
        header.keySignature = song.measureHeaders.back().keySignature;
        header.keySignatureType = song.measureHeaders.back().keySignatureType;
    }
}

// The optional fields must be read in this order: time signature, repeat close, ending, marker,
// key. The start tick stays 0 until readMeasures adds up the bar lengths.
NXTabMeasureHeader NXGP3Reader::readMeasureHeader(NXTabInputStream& in, int index, NXTabTimeSignature& running,
                                                  NXTabSong& song)
{
    NXTabMeasureHeader header;
    header.number = index + 1;
    header.start = 0;
    header.tempo = song.tempo;
    header.tripletFeel = song.tripletFeel;
    const int flags = in.readUnsignedByte();
    readTimeSignature(in, flags, running);
    header.timeSignature = running;
    header.repeatOpen = (flags & 0x04) != 0;
    if (flags & 0x08)
        header.repeatClose = in.readByte();
    if (flags & 0x10)
        header.alternateEndings = parseRepeatAlternative(song, header.number, in.readUnsignedByte());
    if (flags & 0x20)
        readMarker(in, header);
    readKeySignature(in, flags, header, song);
    header.doubleBar = (flags & 0x80) != 0;
    return header;
}

// Turns an ending number into a bit mask of all endings up to it that are not yet taken. With
// endingsMask 1, ending 2 gives 3 with bit 0 removed, so 2; with an empty mask, ending 3 gives 7,
// which covers the first three passes. Numbers above 8 count as 8, and 0 gives no ending.
int NXGP3Reader::parseRepeatAlternative(NXTabSong&, int, int ending)
{
    if (ending <= 0)
        return 0;
    const int bits = juce::jmin(ending, 8);
    return ~endingsMask & ((1 << bits) - 1);
}

void NXGP3Reader::readMarker(NXTabInputStream& in, NXTabMeasureHeader& header)
{
    header.markerName = in.readText();
    header.markerColor = readColor(in);
}

int NXGP3Reader::readColor(NXTabInputStream& in)
{
    return in.readColor();
}

void NXGP3Reader::applyTrackFlags(NXTabTrack& track, int flags)
{
    track.percussion = (flags & 0x01) != 0;
    track.twelveString = (flags & 0x02) != 0;
    track.banjo = (flags & 0x04) != 0;
}

void NXGP3Reader::readTracks(NXTabInputStream& in, NXTabSong& song, int count, const ChannelTable& table)
{
    for (int i = 0; i < count; ++i)
    {
        NXTabTrack track;
        track.number = i + 1;
        applyTrackFlags(track, in.readUnsignedByte());
        readTrack(in, track, table);
        song.tracks.push_back(std::move(track));
    }
}

// Seven tunings are stored whatever the string count says, so all are read and only the first
// stringCount are kept. A six-string track reads the seventh and drops it; a count above 7 still
// gives seven strings.
void NXGP3Reader::readTrack(NXTabInputStream& in, NXTabTrack& track, const ChannelTable& table)
{
    track.name = in.readFixedText(41);
    const int stringCount = in.readInt();
    for (int k = 1; k <= 7; ++k)
    {
        const int tuning = in.readInt();
        if (k <= stringCount)
            track.strings.push_back({ k, tuning });
    }
    track.port = in.readInt();
    readChannel(in, track, table);
    // Channels count from zero here, so 9 is MIDI channel 10, the General MIDI drum channel. It
    // makes the track percussion even when the track flags do not.
    if (track.channel.channel == 9)
        track.percussion = true;
    track.fretCount = in.readInt();
    track.capo = in.readInt();
    track.color = readColor(in);
}

// Both numbers are read before the range check, so a channel outside the table leaves the track's
// default channel without shifting the stream. Channel numbers count from one: 1 picks row 0. A
// negative instrument becomes 0.
void NXGP3Reader::readChannel(NXTabInputStream& in, NXTabTrack& track, const ChannelTable& table)
{
    const int channel = in.readInt();
    const int effectChannel = in.readInt();
    if (channel < 1 || channel > static_cast<int>(table.size()))
        return;
    track.channel = table[static_cast<size_t>(channel - 1)];
    track.channel.instrument = juce::jmax(0, track.channel.instrument);
    if (track.channel.channel == 9)
        track.channel.effectChannel = effectChannel - 1;
}

// Walks the bars in the outer loop and the tracks in the inner one, as the file stores them. The
// start tick is shared by all tracks of a bar, while x holds a separate drawing position for each
// track. Ties can reach back over bar lines, so lastNotes is cleared once here and not at each
// bar.
void NXGP3Reader::readMeasures(NXTabInputStream& in, NXTabSong& song)
{
    auto& tracks = song.tracks;
    lastNotes.assign(tracks.size(), {});
    std::vector<int> x(tracks.size(), 8);
    for (auto& track : tracks)
        track.measures.reserve(song.measureHeaders.size());
    int start = tabFirstMeasureStart;
    for (size_t i = 0; i < song.measureHeaders.size(); ++i)
    {
        auto& header = song.measureHeaders[i];
        // Set before the inner loop, because each track's measure takes its own copy of the
        // header, start tick included.
        header.start = start;
        for (size_t j = 0; j < tracks.size(); ++j)
        {
            auto& track = tracks[j];
            currentTrack = static_cast<int>(j);
            currentMeasure = static_cast<int>(i);
            track.measures.emplace_back();
            auto& measure = track.measures.back();
            measure.header = header;
            measure.x = x[j];
            // Room before the first beat: the first bar gets 40 plus 8 or 3, so without a repeat
            // sign its beats begin at 8 + 43 = 51. Later bars get 40 when the time signature
            // changes and 20 when it does not, plus 8 for a repeat sign.
            if (i == 0)
                x[j] += (header.repeatOpen ? 8 : 3) + 40;
            else
                x[j] += (header.repeatOpen ? 8 : 0) +
                        (header.timeSignature.sameAs(song.measureHeaders[i - 1].timeSignature) ? 20 : 40);
            try
            {
                readMeasure(in, measure, track, x[j]);
            }
            catch (const NXTabLoadError& error)
            {
                // Where it happened, so that a musician can find it in the file.
                throw NXTabLoadError(std::string(error.what()) + " in track " + std::to_string(j + 1) + " (\"" +
                                     displayText(track.name).toStdString() + "\"), bar " + std::to_string(i + 1));
            }
            if (measure.header.repeatClose > 0)
                x[j] += 8;
        }
        const int length = header.timeSignature.measureTicks();
        // Tested before adding, because signed overflow is undefined and could not be detected
        // reliably afterwards.
        if (start > INT_MAX - length)
            NXTabInputStream::fail("the song is too long to be timed");
        start += length;
    }
    for (size_t j = 0; j < tracks.size(); ++j)
    {
        auto& track = tracks[j];
        const bool closes = !track.measures.empty() && track.measures.back().header.repeatClose > 0;
        track.width = x[j] + 8 + (closes ? 0 : 3);
    }
}

// Only voice 0 is read here, with x passed so that the beats are also laid out. Beaming comes
// after the last beat, when the whole bar is known.
void NXGP3Reader::readMeasure(NXTabInputStream& in, NXTabMeasure& measure, NXTabTrack& track, int& x)
{
    readVoiceBeats(in, measure, track, 0, &x);
    beamMeasure(measure);
}

// Places each beat at the sum of the lengths before it, counted from the bar's start tick. Passing
// null for x reads a voice without moving the layout, which suits a voice whose beats share
// positions already set.
void NXGP3Reader::readVoiceBeats(NXTabInputStream& in, NXTabMeasure& measure, NXTabTrack& track, int voice, int* x)
{
    const int count = in.readInt();
    if (count > 500)
        NXTabInputStream::fail("a voice of " + std::to_string(count) + " beats in one bar (at most 500 are read)");
    in.requireCount(count, minBeatBytes);
    if (voice == 0)
        measure.beats.reserve(static_cast<size_t>(juce::jmax(0, count)));
    currentVoice = voice;
    int start = measure.header.start;
    for (int k = 0; k < count; ++k)
    {
        const int length = readBeat(in, start, measure, track, voice);
        if (x != nullptr)
        {
            // Index k is the beat just read only while the voice fills an empty measure in order,
            // each beat starting later than the one before. A caller that passes x has to keep to
            // that.
            auto& beat = measure.beats[static_cast<size_t>(k)];
            beat.x = *x;
            *x += beatWidth(beat.firstVoice().duration.ticks()) + (beat.bend ? 6 : 0) + (beat.ghostNote ? 3 : 0) +
                  (beat.trill ? 10 : 0);
        }
        start += length;
    }
}

// Beats are matched by start tick, so notes of two voices that begin together share one beat.
// Adding a beat may move the others in memory; a reference returned earlier must not be used after
// a later call.
NXTabBeat& NXGP3Reader::getBeat(NXTabMeasure& measure, int start)
{
    for (auto& beat : measure.beats)
        if (beat.start == start)
            return beat;
    measure.beats.emplace_back();
    measure.beats.back().start = start;
    return measure.beats.back();
}

// The value is not kept, but the byte has to be passed over or it would be taken for the note
// length.
void NXGP3Reader::readBeatStatus(NXTabInputStream& in, NXTabVoice&)
{
    in.skip(1);
}

// Reads one beat of one voice and returns its length in ticks, from which the caller places the
// next. The flags say which parts are present; their order is status, length, chord, text,
// effects, mix change, notes.
int NXGP3Reader::readBeat(NXTabInputStream& in, int start, NXTabMeasure& measure, NXTabTrack& track, int voice)
{
    const int flags = in.readUnsignedByte();
    const size_t beatsBefore = measure.beats.size();
    NXTabBeat& beat = getBeat(measure, start);
    // Kept as an index, not a pointer, because lastNotes outlives the growth of the beats vector.
    currentBeat = static_cast<int>(&beat - measure.beats.data());
    NXTabVoice& read = beat.voices[static_cast<size_t>(voice)];
    if (flags & 0x40)
        readBeatStatus(in, read);
    readDuration(in, flags, read.duration);
    if (voice > 0 && measure.beats.size() > beatsBefore)
    {
        // A beat only a later voice starts: its first voice holds nothing, and must not read as a
        // whole-note rest of its own.
        beat.voices[0].duration = read.duration;
        beat.voices[0].sounding = false;
    }
    // Harmonics are flagged on the beat in this format but stored on notes, so they are collected
    // here and copied to each note in readBeatNotes.
    NXTabNoteEffect beatNoteEffect;
    if (flags & 0x02)
        readChord(in, static_cast<int>(track.strings.size()), beat);
    if (flags & 0x04)
        beat.text = in.readText();
    if (flags & 0x08)
        readBeatEffects(in, beat, beatNoteEffect);
    if (flags & 0x10)
        readMixTableChange(in, measure, beat.mixTableChange);
    readBeatNotes(in, beat, track, voice, beatNoteEffect);
    readBeatEnd(in);
    return read.duration.ticks();
}

// Bit 6 stands for the first string and bit 0 for the seventh. A mask of 0x50 has bits 6 and 4
// set, so it gives indices 0 and 2: notes on strings 1 and 3, read in that order.
void NXGP3Reader::readBeatNotes(NXTabInputStream& in, NXTabBeat& beat, NXTabTrack& track, int voice,
                                const NXTabNoteEffect& beatNoteEffect)
{
    const int mask = in.readUnsignedByte();
    auto& notes = beat.voices[static_cast<size_t>(voice)].notes;
    notes.reserve(notes.size() + static_cast<size_t>(juce::countNumberOfBits(static_cast<uint32_t>(mask & 0x7F))));
    for (int bit = 6; bit >= 0; --bit)
    {
        if ((mask & (1 << bit)) == 0)
            continue;
        const size_t index = static_cast<size_t>(6 - bit);
        // A bit for a string the track does not have (a four-string bass, a drum or keys track saved
        // with fewer strings) has no note bytes after it: reading one would take the next beat's.
        if (index >= track.strings.size())
            continue;
        // Read in place: the room is reserved above, so no note moves while a tie refers to it. A note
        // the reader refuses halfway is dropped with the whole song.
        const int noteIndex = static_cast<int>(notes.size());
        auto& note = notes.emplace_back();
        if (beatNoteEffect.harmonic)
        {
            note.effect.harmonic = true;
            note.effect.harmonicType = beatNoteEffect.harmonicType;
            note.effect.harmonicData = beatNoteEffect.harmonicData;
        }
        readNote(in, note, track.strings[index], track);
        sumBeatEffect(note, beat);
        // Recorded only after readNote, so a tied note looks up the note before it and not itself.
        // It then becomes the latest note on its string, which lets a chain of ties go on from one
        // to the next.
        lastNotes[static_cast<size_t>(currentTrack)][static_cast<size_t>(voice)][index + 1] = { currentMeasure,
                                                                                                currentBeat, voice,
                                                                                                noteIndex };
    }
}

void NXGP3Reader::readDuration(NXTabInputStream& in, int flags, NXTabDuration& duration)
{
    const int d = in.readByte();
    // −4 and −3 are in the format's range but stand for no note value; refused like the bytes outside.
    if (d < -2 || d > 6)
        NXTabInputStream::fail("a note length byte " + std::to_string(d) + " that stands for no note value");
    // The byte is an exponent offset by two: -2 gives 1 (whole note), 0 gives 4 (quarter) and 6
    // gives 256.
    duration.value = 1 << (d + 2);
    duration.dotted = (flags & 0x01) != 0;
    if ((flags & 0x20) == 0)
        return;
    const int tuplet = in.readInt();
    duration.tuplet = tuplet;
    // The file stores only the tuplet number, so the ratio is derived: 5 to 7 play in the time of
    // 4, 9 to 13 in the time of 8, and every other number is taken as 3 in the time of 2. A 6
    // gives 6:4.
    int times = 2;
    int enters = 3;
    if (tuplet >= 5 && tuplet <= 7)
        times = 4, enters = tuplet;
    else if (tuplet >= 9 && tuplet <= 13)
        times = 8, enters = tuplet;
    duration.tupletEnters = enters;
    duration.tupletTimes = times;
}

// Reads count values in any case and stores those the chord has room for: on a four-string track
// six are read and four kept.
void NXGP3Reader::readChordFrets(NXTabInputStream& in, NXTabChord& chord, int count)
{
    for (int s = 0; s < count; ++s)
    {
        const int fret = in.readInt();
        if (s < static_cast<int>(chord.frets.size()))
            chord.frets[static_cast<size_t>(s)] = fret;
    }
}

void NXGP3Reader::keepChord(NXTabBeat& beat, NXTabChord&& chord)
{
    if (chord.hasPlayedString())
        beat.effect.chord = std::move(chord);
}

// Bit 0 of the first byte chooses between two layouts. The newer one is a block of fixed size,
// whose unused parts are skipped so that the next beat field is found in its place.
void NXGP3Reader::readChord(NXTabInputStream& in, int stringCount, NXTabBeat& beat)
{
    NXTabChord chord(stringCount);
    if (in.readUnsignedByte() & 0x01)
    {
        in.skip(25);
        chord.name = in.readFixedText(35);
        chord.firstFret = in.readInt();
        readChordFrets(in, chord, 6);
        in.skip(36);
    }
    else
    {
        readOldChord(in, chord);
    }
    keepChord(beat, std::move(chord));
}

void NXGP3Reader::readOldChord(NXTabInputStream& in, NXTabChord& chord)
{
    chord.name = in.readText();
    chord.firstFret = in.readInt();
    // A first fret of 0 means that no fret values follow; reading six anyway would consume the
    // rest of the beat.
    if (chord.firstFret != 0)
        readChordFrets(in, chord, 6);
}

// The order of the two speed bytes differs by caller: with upFromFirst false, as here in
// readBeatEffects, the first byte is the down stroke and the second the up stroke. If both are
// set, up wins.
void NXGP3Reader::readStroke(NXTabInputStream& in, NXTabBeatEffect& effect, bool upFromFirst)
{
    const int first = in.readByte();
    const int second = in.readByte();
    const int up = upFromFirst ? first : second;
    const int down = upFromFirst ? second : first;
    if (up > 0)
    {
        effect.strokeDirection = 1;
        effect.strokeValue = toStrokeValue(up);
    }
    else if (down > 0)
    {
        effect.strokeDirection = 2;
        effect.strokeValue = toStrokeValue(down);
    }
}

// Bytes follow only for bits 0x20 and 0x40, in that order; the harmonic bits stand alone. When
// both harmonic bits are set the later test wins and the type is 1.
void NXGP3Reader::readBeatEffects(NXTabInputStream& in, NXTabBeat& beat, NXTabNoteEffect& beatNoteEffect)
{
    const int a = in.readUnsignedByte();
    auto& effect = beat.effect;
    effect.fadeIn = (a & 0x10) != 0;
    if (a & 0x03) // version 3 files mark vibrato with bit 0 and wide vibrato with bit 1
        effect.vibrato = true;
    if (a & 0x20)
    {
        // A four-byte value follows whatever the kind is. It is the tremolo bar's depth for kind 0
        // and is dropped for tapping, slapping and popping.
        const int kind = in.readByte();
        if (kind == 0)
            readTremoloBar(in, effect);
        else
            in.readInt();
        effect.tapping = kind == 1;
        effect.slapping = kind == 2;
        effect.popping = kind == 3;
    }
    if (a & 0x40)
        readStroke(in, effect, false);
    if (a & 0x04)
    {
        beatNoteEffect.harmonic = true;
        beatNoteEffect.harmonicType = 0;
    }
    if (a & 0x08)
    {
        beatNoteEffect.harmonic = true;
        beatNoteEffect.harmonicType = 1;
        beatNoteEffect.harmonicData = 12;
    }
}

void NXGP3Reader::readTremoloBar(NXTabInputStream& in, NXTabBeatEffect& effect)
{
    // The kind byte before it (0) is the only type a version 3 file gives; the depth follows.
    effect.tremoloBarType = 0;
    effect.tremoloBarValue = in.readInt();
    // The single depth becomes a curve that leaves zero, peaks halfway and returns. A depth of
    // -100 gives -4 at position 600; the division drops any remainder.
    effect.tremoloBarPoints = { { 0, 0, false }, { 600, effect.tremoloBarValue / 25, false }, { 1200, 0, false } };
    effect.hasTremoloBar = true;
}

int NXGP3Reader::toStrokeValue(int value)
{
    switch (value)
    {
    case 3:
        return 32;
    case 4:
        return 16;
    case 5:
        return 8;
    case 6:
        return 4;
    default:
        return 64;
    }
}

void NXGP3Reader::readMixValues(NXTabInputStream& in, NXTabMixTableChange& change)
{
    for (auto* item :
         { &change.volume, &change.balance, &change.chorus, &change.reverb, &change.phaser, &change.tremolo })
        item->value = in.readByte();
}

// A duration byte is stored only for values that change, that is, those not negative, so reading
// one for each item would shift the stream. Returns whether the tempo changes. The new tempo goes
// into this track's copy of the bar header and leaves the song's own headers as they were.
bool NXGP3Reader::readMixDurations(NXTabInputStream& in, NXTabMeasure& measure, NXTabMixTableChange& change)
{
    for (auto* item :
         { &change.volume, &change.balance, &change.chorus, &change.reverb, &change.phaser, &change.tremolo })
        if (item->value >= 0)
            item->duration = in.readByte();
    if (change.tempo.value < 0)
        return false;
    change.tempo.duration = in.readByte();
    measure.header.tempo = change.tempo.value;
    change.hideTempo = false;
    return true;
}

// Bits follow the order of the list, lowest first: 0x05 marks volume and chorus. Tempo has no bit
// and always applies to all tracks.
void NXGP3Reader::readMixAllTracks(NXTabInputStream& in, NXTabMixTableChange& change)
{
    const int bits = in.readUnsignedByte();
    int bit = 0;
    for (auto* item :
         { &change.volume, &change.balance, &change.chorus, &change.reverb, &change.phaser, &change.tremolo })
        item->allTracks = (bits & (1 << bit++)) != 0;
    change.tempo.allTracks = true;
}

// All values come before all durations, and the durations cannot be read without knowing which
// values are negative. Tempo is a four-byte integer, unlike the single bytes around it.
void NXGP3Reader::readMixTableChange(NXTabInputStream& in, NXTabMeasure& measure, NXTabMixTableChange& change)
{
    change.instrument.value = in.readByte();
    readMixValues(in, change);
    change.tempo.value = in.readInt();
    readMixDurations(in, measure, change);
}

void NXGP3Reader::readNoteType(NXTabInputStream& in, NXTabNote& note)
{
    const int type = in.readByte();
    note.tied = type == 2;
    note.effect.deadNote = type == 3;
}

// The fret byte is there for a tied note too, so it is read first and then replaced by the
// origin's fret. A tie with no earlier note on its string gives -1, which passes the check and is
// stored as 0.
void NXGP3Reader::readFret(NXTabInputStream& in, NXTabNote& note, NXTabTrack& track)
{
    int fret = in.readByte();
    NXTabNote* origin = nullptr;
    if (note.tied)
        fret = getTiedNoteValue(note.string, track, note.tiedMeasure, note.tiedBeat, note.tiedNote, origin);
    if ((fret >= 25 && !track.allowsHighFrets()) || fret < -1 || fret > 100)
        NXTabInputStream::fail("fret " + std::to_string(fret) + " on string " + std::to_string(note.string) +
                               ", beyond a " + std::to_string(track.fretCount) + "-fret neck");
    // A tied note carries on its origin's let ring, and its hammer or, failing that, a slide of
    // type 0 or 1. Other slide types are not passed on.
    if (origin != nullptr)
    {
        const auto& from = origin->effect;
        if (from.letRing)
            note.effect.letRing = true;
        if (from.hammer)
            note.effect.hammer = true;
        else if (from.slide && (from.slideType == 0 || from.slideType == 1))
        {
            note.effect.slide = true;
            note.effect.slideType = from.slideType;
        }
    }
    note.value = fret >= 0 && fret <= 99 ? fret : 0;
}

// Looks up the last note on the string in the current voice, then in the other one, and returns
// its fret, or -1 when there is none. It also marks the found note as a tie origin. The position
// comes back as indices that stay valid as the vectors grow; the origin pointer is only for use at
// once.
int NXGP3Reader::getTiedNoteValue(int stringNumber, NXTabTrack& track, int& measureIndex, int& beatIndex,
                                  int& noteIndex, NXTabNote*& origin)
{
    measureIndex = beatIndex = noteIndex = -1;
    origin = nullptr;
    if (stringNumber < 1 || stringNumber > 7 || currentTrack >= static_cast<int>(lastNotes.size()))
        return -1;
    const auto& perVoice = lastNotes[static_cast<size_t>(currentTrack)];
    const auto* at = &perVoice[static_cast<size_t>(currentVoice)][static_cast<size_t>(stringNumber)];
    if (at->measure < 0)
        at = &perVoice[static_cast<size_t>(1 - currentVoice)][static_cast<size_t>(stringNumber)];
    if (at->measure < 0)
        return -1;
    auto& note = track.measures[static_cast<size_t>(at->measure)]
                     .beats[static_cast<size_t>(at->beat)]
                     .voices[static_cast<size_t>(at->voice)]
                     .notes[static_cast<size_t>(at->note)];
    note.tieOrigin = true;
    measureIndex = at->measure;
    beatIndex = at->beat;
    noteIndex = at->note;
    origin = &note;
    return note.value;
}

// The string number must be set before readFret, which uses it for the tie lookup and in its error
// text.
void NXGP3Reader::readNote(NXTabInputStream& in, NXTabNote& note, const NXTabString& string, NXTabTrack& track)
{
    const int flags = in.readUnsignedByte();
    note.string = string.number;
    note.effect.accentuated = (flags & 0x40) != 0;
    note.effect.heavyAccentuated = false;
    note.effect.ghostNote = (flags & 0x04) != 0;
    if (flags & 0x20)
        readNoteType(in, note);
    if (flags & 0x01)
    {
        note.durationOverride = in.readByte();
        note.tupletOverride = in.readByte();
    }
    // Maps the stored loudness step to a MIDI-like velocity: 6 gives 95 and 8 gives 127.
    if (flags & 0x10)
        note.velocity = in.readByte() * 16 - 1;
    // Tests the same flag as the note type above, because the file puts the duration and velocity
    // bytes between the type and the fret.
    if (flags & 0x20)
        readFret(in, note, track);
    if (flags & 0x80)
        readFingering(in, note.effect);
    if (flags & 0x08)
        readNoteEffects(in, note.effect);
}

void NXGP3Reader::readFingering(NXTabInputStream& in, NXTabNoteEffect& effect)
{
    effect.leftHandFinger = in.readByte();
    effect.rightHandFinger = in.readByte();
    effect.fingering = true;
}

// Only the bend and the grace note bring further bytes, and the bend comes first; the other bits
// are complete in themselves.
void NXGP3Reader::readNoteEffects(NXTabInputStream& in, NXTabNoteEffect& effect)
{
    const int a = in.readUnsignedByte();
    if (a & 0x01)
        readBend(in, effect);
    if (a & 0x02)
        effect.hammer = true;
    if (a & 0x04)
    {
        effect.slide = true;
        effect.slideType = 0;
    }
    if (a & 0x08)
        effect.letRing = true;
    if (a & 0x10)
        readGrace(in, effect);
}

std::vector<NXTabBendPoint> NXGP3Reader::readCurvePoints(NXTabInputStream& in, int count)
{
    in.requireCount(count, minPointBytes);
    std::vector<NXTabBendPoint> points;
    points.reserve(static_cast<size_t>(juce::jmax(0, count)));
    for (int i = 0; i < count; ++i)
    {
        NXTabBendPoint point;
        // Scales positions to the range the tremolo bar curve uses, so 60 becomes 1200. The
        // product is taken in 64 bits because a large stored position could overflow an int.
        point.position = static_cast<int>(static_cast<int64_t>(in.readInt()) * 20);
        // Same scale as the tremolo bar: a stored 100 becomes 4, with any remainder dropped.
        point.value = in.readInt() / 25;
        point.vibrato = in.readByte() > 0;
        points.push_back(point);
    }
    return points;
}

void NXGP3Reader::readBend(NXTabInputStream& in, NXTabNoteEffect& effect)
{
    effect.bend = true;
    effect.bendType = in.readByte();
    effect.bendValue = in.readInt();
    effect.bendPoints = readCurvePoints(in, in.readInt());
}

// Hands the transition back raw, so that the caller decides which values it accepts.
void NXGP3Reader::readGraceBytes(NXTabInputStream& in, NXTabNoteEffect& effect, int& transition)
{
    effect.grace = true;
    effect.graceFret = in.readUnsignedByte();
    effect.graceVelocity = in.readUnsignedByte() * 16 - 1;
    transition = in.readUnsignedByte();
    effect.graceDuration = in.readUnsignedByte();
    effect.graceOnBeat = true;
}

// The fret was read as an unsigned byte, so a dead grace note shows as 255 and not as -1. A
// transition of 4 or more is replaced by 0.
void NXGP3Reader::readGrace(NXTabInputStream& in, NXTabNoteEffect& effect)
{
    int transition = 0;
    readGraceBytes(in, effect, transition);
    effect.graceDead = effect.graceFret == 255;
    effect.graceTransition = transition < 4 ? transition : 0;
}
