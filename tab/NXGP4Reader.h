#pragma once
// Reads Guitar Pro 4 files: the version 3 layout plus lyrics, octave, richer beat and note effects
// (tremolo picking, slides by kind, artificial harmonics, trills) and a longer chord diagram.

#include "tab/NXGP3Reader.h"

class NXGP4Reader : public NXGP3Reader
{
public:
    using NXGP3Reader::NXGP3Reader;

    void readSong(NXTabInputStream& in, NXTabSong& song) override;

protected:
    void readChord(NXTabInputStream& in, int stringCount, NXTabBeat& beat) override;
    void readBeatEffects(NXTabInputStream& in, NXTabBeat& beat, NXTabNoteEffect& beatNoteEffect) override;
    void readTremoloBar(NXTabInputStream& in, NXTabBeatEffect& effect) override;
    void readMixTableChange(NXTabInputStream& in, NXTabMeasure& measure, NXTabMixTableChange& change) override;
    void readNoteEffects(NXTabInputStream& in, NXTabNoteEffect& effect) override;

    virtual void readLyrics(NXTabInputStream& in, NXTabSong& song);
    virtual void readTremoloPicking(NXTabInputStream& in, NXTabNoteEffect& effect);
    virtual void readArtificialHarmonic(NXTabInputStream& in, NXTabNoteEffect& effect);
    virtual void readTrill(NXTabInputStream& in, NXTabNoteEffect& effect);

    /** Version 5 files give the stroke bytes and the slide byte 4 differently. */
    bool isVersion5() const;
    bool isVersion4Text() const;
    int toSlideType(int slideByte) const;
};
