#pragma once
// Reads Guitar Pro 5 files (5.00 and later): page setup, a second voice in every measure, per-header
// triplet feel, the longer track, chord, mix-table and note layouts. Files after 5.00 carry a few extra
// fields; isLaterVersion() tells them apart.

#include "tab/NXGP4Reader.h"

class NXGP5Reader : public NXGP4Reader
{
public:
    using NXGP4Reader::NXGP4Reader;

    void readSong(NXTabInputStream& in, NXTabSong& song) override;

protected:
    void readInfo(NXTabInputStream& in, NXTabSong& song) override;
    NXTabMeasureHeader readMeasureHeader(NXTabInputStream& in, int index, NXTabTimeSignature& running,
                                         NXTabSong& song) override;
    void readTracks(NXTabInputStream& in, NXTabSong& song, int count, const ChannelTable& table) override;
    void readMeasure(NXTabInputStream& in, NXTabMeasure& measure, NXTabTrack& track, int& x) override;
    void readChord(NXTabInputStream& in, int stringCount, NXTabBeat& beat) override;
    void readMixTableChange(NXTabInputStream& in, NXTabMeasure& measure, NXTabMixTableChange& change) override;
    void readNote(NXTabInputStream& in, NXTabNote& note, const NXTabString& string, NXTabTrack& track) override;
    void readGrace(NXTabInputStream& in, NXTabNoteEffect& effect) override;
    void readArtificialHarmonic(NXTabInputStream& in, NXTabNoteEffect& effect) override;
    void readBeatStatus(NXTabInputStream& in, NXTabVoice& voice) override;
    void readBeatEnd(NXTabInputStream& in) override;

    virtual void readPageSetup(NXTabInputStream& in, NXTabSong& song);

    bool isLaterVersion() const { return version != "FICHIER GUITAR PRO v5.00"; }
    /** An artificial harmonic given as a pitch becomes the interval above the fretted note. */
    static void harmonicPitchToInterval(NXTabNote& note);
};
