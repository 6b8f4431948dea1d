/*
 * Walks a version 4 file strictly front to back: readSong takes the song-wide fields and the
 * channel table, then readSongBody drives the rest and comes back through virtual calls to the
 * chord, beat, note and mix-table steps here. The stream has no field markers, so optional fields
 * must be consumed in exactly the tested order, even when their value is dropped. NXGP5Reader
 * inherits several of these steps, which is why some of them check the version text.
 */
#include "tab/NXGP4Reader.h"

void NXGP4Reader::readSong(NXTabInputStream& in, NXTabSong& song)
{
    readInfo(in, song);
    song.tripletFeel = in.readByte() > 0 ? 1 : 0;
    readLyrics(in, song);
    song.tempo = in.readInt();
    song.key = in.readInt();
    song.octave = in.readByte();
    // The table must be filled before readSongBody, which hands it to the tracks for their
    // channels.
    ChannelTable table;
    readMidiChannels(in, table);
    readSongBody(in, song, table);
}

void NXGP4Reader::readLyrics(NXTabInputStream& in, NXTabSong& song)
{
    song.lyricTrack = in.readInt();
    // Five lines are stored even when their text is empty.
    for (int i = 0; i < 5; ++i)
    {
        NXTabLyricLine line;
        line.startingMeasure = in.readInt();
        line.lyrics = in.readText();
        song.lyrics.push_back(std::move(line));
    }
}

void NXGP4Reader::readChord(NXTabInputStream& in, int stringCount, NXTabBeat& beat)
{
    NXTabChord chord(stringCount);
    // Bit 0 of the first byte selects the long diagram; otherwise the version 3 form follows. The
    // skips keep the stream aligned with the next field.
    if (in.readUnsignedByte() & 0x01)
    {
        in.skip(16);
        chord.name = in.readFixedText(22);
        in.skip(4);
        chord.firstFret = in.readInt();
        readChordFrets(in, chord, 7);
        in.skip(32);
    }
    else
    {
        readOldChord(in, chord);
    }
    keepChord(beat, std::move(chord));
}

bool NXGP4Reader::isVersion5() const
{
    return version == "FICHIER GUITAR PRO v5.00" || version == "FICHIER GUITAR PRO v5.10" ||
           version == "FICHIER GUITAR PRO v5";
}

// The optional fields follow in the order tested, not in bit order: the tremolo bar from the
// second flag byte comes before the stroke from the first.
void NXGP4Reader::readBeatEffects(NXTabInputStream& in, NXTabBeat& beat, NXTabNoteEffect&)
{
    const int a = in.readUnsignedByte();
    const int b = in.readUnsignedByte();
    auto& effect = beat.effect;
    effect.fadeIn = (a & 0x10) != 0;
    if (a & 0x02)
        effect.vibrato = true;
    if (a & 0x20)
    {
        const int kind = in.readByte();
        effect.tapping = kind == 1;
        effect.slapping = kind == 2;
        effect.popping = kind == 3;
    }
    if (b & 0x04)
        readTremoloBar(in, effect);
    // The version decides which stroke byte holds the up-stroke, since version 5 files also pass
    // through here.
    if (a & 0x40)
        readStroke(in, effect, isVersion5());
    effect.rasgueado = (b & 0x01) != 0;
    if (b & 0x02)
    {
        effect.pickStroke = in.readByte();
        effect.hasPickStroke = true;
    }
}

void NXGP4Reader::readTremoloBar(NXTabInputStream& in, NXTabBeatEffect& effect)
{
    const int type = in.readByte();
    const int value = in.readInt();
    const int count = in.readInt();
    // No points follow a count of zero or less, and the beat is left without a tremolo bar.
    if (count <= 0)
        return;
    effect.tremoloBarPoints = readCurvePoints(in, count);
    effect.hasTremoloBar = true;
    effect.tremoloBarType = type;
    effect.tremoloBarValue = value;
}

void NXGP4Reader::readMixTableChange(NXTabInputStream& in, NXTabMeasure& measure, NXTabMixTableChange& change)
{
    NXGP3Reader::readMixTableChange(in, measure, change);
    readMixAllTracks(in, change);
}

bool NXGP4Reader::isVersion4Text() const
{
    for (const char* text : { "FICHIER GUITAR PRO v4", "FICHIER GUITAR PRO v4.00", "FICHIER GUITAR PRO v4.06",
                              "FICHIER GUITAR PRO L4.06", "FICHIER GUITAR PRO v4.0", "FICHIER GUITAR PRO v4.00A" })
        if (version == text)
            return true;
    return false;
}

// Two encodings meet here: small consecutive numbers and single bits. Only 4 is ambiguous: it is
// the fourth number in version 4 (type 3) but the third bit otherwise (type 2). Combined bits such
// as 12 match no case and give 6.
int NXGP4Reader::toSlideType(int slideByte) const
{
    switch (slideByte)
    {
    case -2:
        return 5;
    case -1:
        return 4;
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
        return isVersion4Text() ? 3 : 2;
    case 8:
        return 3;
    case 16:
        return 4;
    case 32:
        return 5;
    default:
        return 6;
    }
}

// Bend, grace, tremolo picking, slide, harmonic and trill data lie in this order after the two
// flag bytes. The steps are virtual, so version 5 grace notes and harmonics are read by their own
// overrides.
void NXGP4Reader::readNoteEffects(NXTabInputStream& in, NXTabNoteEffect& effect)
{
    const int a = in.readUnsignedByte();
    const int b = in.readUnsignedByte();
    if (a & 0x01)
        readBend(in, effect);
    if (a & 0x10)
        readGrace(in, effect);
    if (b & 0x04)
        readTremoloPicking(in, effect);
    if (b & 0x08)
    {
        effect.slide = true;
        effect.slideType = toSlideType(in.readByte());
    }
    if (b & 0x10)
        readArtificialHarmonic(in, effect);
    if (b & 0x20)
        readTrill(in, effect);
    effect.letRing = (a & 0x08) != 0;
    effect.hammer = (a & 0x02) != 0;
    // Only raised, so vibrato already set on the effect survives a clear bit.
    if (b & 0x40)
        effect.vibrato = true;
    effect.palmMute = (b & 0x02) != 0;
    effect.staccato = (b & 0x01) != 0;
}

void NXGP4Reader::readTremoloPicking(NXTabInputStream& in, NXTabNoteEffect& effect)
{
    effect.tremoloPicking = true;
    const int speed = in.readUnsignedByte();
    // Speed 2 gives sixteenths, 3 thirty-seconds, and any other value eighths.
    effect.tremoloPickingDuration.value = speed == 2 ? 16 : speed == 3 ? 32 : 8;
}

void NXGP4Reader::readArtificialHarmonic(NXTabInputStream& in, NXTabNoteEffect& effect)
{
    effect.harmonic = true;
    switch (in.readByte())
    {
    case 3:
        effect.harmonicType = 2;
        break;
    case 4:
        effect.harmonicType = 3;
        break;
    case 5:
        effect.harmonicType = 4;
        break;
    case 15:
        // Codes 15, 17 and 22 share type 1 and differ only in the interval, 5, 7 or 12; the other
        // codes leave harmonicData alone.
        effect.harmonicType = 1, effect.harmonicData = 5;
        break;
    case 17:
        effect.harmonicType = 1, effect.harmonicData = 7;
        break;
    case 22:
        effect.harmonicType = 1, effect.harmonicData = 12;
        break;
    default:
        effect.harmonicType = 0;
        break;
    }
}

void NXGP4Reader::readTrill(NXTabInputStream& in, NXTabNoteEffect& effect)
{
    effect.trillFret = in.readByte();
    const int period = in.readByte();
    effect.trill = true;
    // Period 2 gives 32, 3 gives 64, and anything else 16.
    effect.trillDuration.value = period == 2 ? 32 : period == 3 ? 64 : 16;
}
