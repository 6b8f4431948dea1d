/*
 * Follows the version 5 layout through the same chain of virtual steps: readSong takes the
 * song-wide fields, and readSongBody then calls the header, track, measure, beat and note
 * overrides here. Steps not overridden, such as lyrics and beat effects, run as in NXGP4Reader.
 * Many skips and branches depend on isLaterVersion(), and one wrong byte count shifts every field
 * after it. Artificial harmonics take two stages: the pitch is read with the note effects and
 * turned into an interval once the note is complete.
 */
#include "tab/NXGP5Reader.h"

void NXGP5Reader::readSong(NXTabInputStream& in, NXTabSong& song)
{
    readInfo(in, song);
    readLyrics(in, song);
    readPageSetup(in, song);
    song.tempoName = in.readText();
    // Must be set before readSongBody, because each measure header copies song.tempo.
    song.tempo = in.readInt();
    if (isLaterVersion())
        song.hideTempo = in.readByte() > 0;
    // The widths are the reverse of version 4: here the key is one byte and the octave an int.
    song.key = in.readByte();
    song.octave = in.readInt();
    ChannelTable table;
    readMidiChannels(in, table);
    in.skip(42);
    readSongBody(in, song, table);
}

void NXGP5Reader::readInfo(NXTabInputStream& in, NXTabSong& song)
{
    for (auto* field : { &song.title, &song.subtitle, &song.artist, &song.album, &song.words, &song.music,
                         &song.copyright, &song.tabAuthor, &song.instructions })
        *field = in.readText();
    // The notice lines are read only to move past them.
    const int notices = in.readInt();
    in.requireCount(notices, 4);
    for (int i = 0; i < notices; ++i)
        in.readText();
}

void NXGP5Reader::readPageSetup(NXTabInputStream& in, NXTabSong& song)
{
    auto& page = song.pageSetup;
    if (isLaterVersion())
        in.skip(19);
    page.pageWidth = in.readInt();
    page.pageHeight = in.readInt();
    page.marginLeft = in.readInt();
    page.marginTop = in.readInt();
    page.marginRight = in.readInt();
    page.marginBottom = in.readInt();
    // Stored as a percentage, so 125 becomes 1.25.
    page.scoreSizeProportion = static_cast<float>(in.readInt()) / 100.0f;
    // The flags are nine bits over two bytes; the low byte is read unsigned so that bit 7 stays a flag.
    page.headerFooterFlags = in.readUnsignedByte();
    // Bit 0 of the second byte becomes bit 8: 0xFF followed by 1 gives 0x1FF.
    if (in.readByte() & 0x01)
        page.headerFooterFlags |= 0x100;
    for (auto* field : { &page.headerTitle, &page.headerSubtitle, &page.headerArtist, &page.headerAlbum,
                         &page.headerWords, &page.headerMusic, &page.headerWordsAndMusic })
        *field = in.readText();
    const auto firstLine = in.readText();
    const auto secondLine = in.readText();
    page.headerCopyright = firstLine + "\n" + secondLine;
    page.headerPageNumber = in.readText();
}

NXTabMeasureHeader NXGP5Reader::readMeasureHeader(NXTabInputStream& in, int index, NXTabTimeSignature& running,
                                                  NXTabSong& song)
{
    // A separator byte stands before each header except the first.
    if (index > 0)
        in.skip(1);
    const int flags = in.readUnsignedByte();
    NXTabMeasureHeader header;
    header.number = index + 1;
    header.start = 0;
    header.tempo = song.tempo;
    // running is updated in place and carried from header to header, so a measure without a
    // signature of its own takes the previous one.
    readTimeSignature(in, flags, running);
    header.timeSignature = running;
    header.repeatOpen = (flags & 0x04) != 0;
    if (flags & 0x08)
        header.repeatClose = in.readByte() - 1;
    if (flags & 0x20)
        readMarker(in, header);
    // The byte is kept as the mask directly, without parseRepeatAlternative.
    if (flags & 0x10)
        header.alternateEndings = in.readUnsignedByte();
    readKeySignature(in, flags, header, song);
    header.doubleBar = (flags & 0x80) != 0;
    if (flags & 0x03)
        in.skip(4); // beam grouping, present with either part of a time signature
    // Exactly one byte is consumed either way: the endings mask above or this filler.
    if ((flags & 0x10) == 0)
        in.skip(1);
    const int feel = in.readByte();
    // Other values become 0, since beamByQuantize knows only 1 for pairs of 480 ticks and 2 for
    // pairs of 240.
    header.tripletFeel = feel == 1 || feel == 2 ? feel : 0;
    return header;
}

void NXGP5Reader::readTracks(NXTabInputStream& in, NXTabSong& song, int count, const ChannelTable& table)
{
    const bool later = isLaterVersion();
    for (int i = 0; i < count; ++i)
    {
        NXTabTrack track;
        track.number = i + 1;
        // The dropped byte comes before the flags: read after them, it would stand in for them.
        if (i == 0 || !later)
            in.skip(1);
        applyTrackFlags(track, in.readUnsignedByte());
        readTrack(in, track, table);
        in.skip(later ? 49 : 44);
        if (later)
        {
            in.readText();
            in.readText();
        }
        song.tracks.push_back(std::move(track));
    }
    in.skip(later ? 1 : 2);
}

// Only the first voice gets x, so the second does not advance the layout. Beaming waits for both
// voices because beams and tuplet groups store beat indices and need the finished beat list.
void NXGP5Reader::readMeasure(NXTabInputStream& in, NXTabMeasure& measure, NXTabTrack& track, int& x)
{
    readVoiceBeats(in, measure, track, 0, &x);
    readVoiceBeats(in, measure, track, 1, nullptr);
    beamMeasure(measure);
    // The line-break byte that ends a measure is left out after the last measure of many files.
    if (in.remaining() > 0)
        in.skip(1);
}

void NXGP5Reader::readBeatStatus(NXTabInputStream& in, NXTabVoice& voice)
{
    // The bit is inverted: when set, the voice is silent.
    voice.sounding = (in.readUnsignedByte() & 0x02) == 0;
}

void NXGP5Reader::readBeatEnd(NXTabInputStream& in)
{
    in.skip(1);
    // Bit 3 of the second byte announces one more byte.
    if (in.readUnsignedByte() & 0x08)
        in.skip(1);
}

void NXGP5Reader::readChord(NXTabInputStream& in, int stringCount, NXTabBeat& beat)
{
    NXTabChord chord(stringCount);
    // There is no form byte to test as in version 4; the long diagram is always used, and these 17
    // bytes cover that byte and the 16 after it.
    in.skip(17);
    chord.name = in.readFixedText(22);
    in.skip(4);
    chord.firstFret = in.readInt();
    readChordFrets(in, chord, 7);
    in.skip(32);
    keepChord(beat, std::move(chord));
}

void NXGP5Reader::readMixTableChange(NXTabInputStream& in, NXTabMeasure& measure, NXTabMixTableChange& change)
{
    const bool later = isLaterVersion();
    change.instrument.value = in.readByte();
    in.skip(16);
    readMixValues(in, change);
    change.tempoName = in.readText();
    change.tempo.value = in.readInt();
    // The operand order matters: with later first, short-circuiting would leave the durations
    // unread in 5.00 files.
    if (readMixDurations(in, measure, change) && later)
        change.hideTempo = in.readByte() > 0;
    readMixAllTracks(in, change);
    in.skip(1);
    if (later)
    {
        in.readText();
        in.readText();
    }
}

// Fields follow in stream order, which is why flag 0x20 is tested twice: the velocity lies between
// the note type and the fret. The harmonic conversion comes last because it needs both the fret
// value and the harmonic data.
void NXGP5Reader::readNote(NXTabInputStream& in, NXTabNote& note, const NXTabString& string, NXTabTrack& track)
{
    const int flags = in.readUnsignedByte();
    note.string = string.number;
    note.effect.accentuated = (flags & 0x40) != 0;
    note.effect.heavyAccentuated = (flags & 0x02) != 0;
    note.effect.ghostNote = (flags & 0x04) != 0;
    if (flags & 0x20)
        readNoteType(in, note);
    // Dynamics are spread in steps of 16: 6 gives 95.
    if (flags & 0x10)
        note.velocity = in.readByte() * 16 - 1;
    if (flags & 0x20)
        readFret(in, note, track);
    if (flags & 0x80)
        readFingering(in, note.effect);
    if (flags & 0x01)
        in.skip(8); // the note's duration percentage, a double
    in.skip(1);
    if (flags & 0x08)
        readNoteEffects(in, note.effect);
    harmonicPitchToInterval(note);
}

// Data below 100 is left alone, and 200 or more always gives 5. Between them, the remainder picks
// 7 or 12: on string 1 with value 5, data 104 gives (104 + 1 - 5) % 100 = 0, which matches the
// table and yields 7, while 110 gives 6 and yields 12.
void NXGP5Reader::harmonicPitchToInterval(NXTabNote& note)
{
    auto& effect = note.effect;
    if (!effect.harmonic || effect.harmonicData < 100)
        return;
    if (effect.harmonicData >= 200)
    {
        effect.harmonicData = 5;
        return;
    }
    const int remainder = (effect.harmonicData + 1 - note.value) % 100;
    static constexpr int seventhAt[6] = { 0, 7, 3, 10, 5, 0 };
    const int k = note.string - 1;
    // The range check on k must precede the table lookup; strings beyond the sixth get 12.
    effect.harmonicData = k >= 0 && k < 6 && remainder == seventhAt[k] ? 7 : 12;
}

void NXGP5Reader::readGrace(NXTabInputStream& in, NXTabNoteEffect& effect)
{
    int transition = 0;
    readGraceBytes(in, effect, transition);
    effect.graceDead = (in.readUnsignedByte() & 0x01) != 0;
    static constexpr int transitions[4] = { 3, 1, 2, 3 };
    // Maps the raw codes 0, 1, 2, 3 to 3, 1, 2, 3; a code outside the table gives 0.
    effect.graceTransition = transition >= 0 && transition < 4 ? transitions[transition] : 0;
}

void NXGP5Reader::readArtificialHarmonic(NXTabInputStream& in, NXTabNoteEffect& effect)
{
    effect.harmonic = true;
    // Cleared first so that types without a pitch stay below 100 and pass harmonicPitchToInterval
    // unchanged.
    effect.harmonicData = 0;
    switch (in.readByte())
    {
    case 2:
    {
        effect.harmonicType = 1;
        const int note = in.readByte();
        const int accidental = in.readByte();
        const int octave = in.readByte();
        // Packs the pitch into one number with the octave in the hundreds: note 4, accidental 1,
        // octave 1 gives 105. harmonicPitchToInterval takes it apart again.
        effect.harmonicData = note + accidental + octave * 100;
        break;
    }
    case 3:
        // This type carries one extra byte, which must be passed over to stay aligned.
        in.skip(1);
        effect.harmonicType = 2;
        break;
    case 4:
        effect.harmonicType = 3;
        break;
    case 5:
        effect.harmonicType = 4;
        break;
    default:
        effect.harmonicType = 0;
        break;
    }
}
