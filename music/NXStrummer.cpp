#include "music/NXStrummer.h"
#include "engine/NXInstrument.h"
#include "music/NXUtility.h"
#include <algorithm>

namespace
{
constexpr int stringCount = 6;

// Strum-noise sample groups.
constexpr int downNoise = 72;
constexpr int downUpperNoise = 73;
constexpr int softUpNoise = 75;
constexpr int upNoise = 76;

/** Palm-muted strings play groups 30 (lowest string) down to 25. */
constexpr int palmMuteGroupBase = 30;

// The thinning rules narrow [first, end) of n entries by the strum velocity v and give the noise
// group: soft strums sound fewer strings.

int thinDown(int v, int n, int& end) noexcept
{
    if (v < 64 && n > 3)
        end = 3; // the three lowest
    else if (v >= 64 && v < 96 && n >= 5)
        end = 4;
    return downNoise;
}

int thinDownUpper(int v, int n, int& first, int& end) noexcept
{
    // Hard strums keep the four upper strings; softer ones also drop the top string.
    if (v >= 96)
    {
        if (n >= 5)
            first = n - 4;
        return downUpperNoise;
    }
    if (v >= 64)
    {
        if (n == 6)
            first = 1;
    }
    else if (n >= 5)
        first = n - 4;
    if (n > 2)
        end = n - 1;
    return downUpperNoise;
}

int thinUp(int v, int n, int& first, int& end) noexcept
{
    if (v < 32)
    {
        if (n > 2)
            first = 1;
        if (n > 4)
            end = 4;
        return upNoise;
    }
    if (v < 64 && n > 3)
    {
        end = 3;
        return softUpNoise;
    }
    if (v >= 64 && v < 96 && n >= 5)
    {
        end = 4;
        return softUpNoise;
    }
    return upNoise;
}
} // namespace

NXStrummer::NXStrummer(NXInstrument* owner) : instrument(owner)
{
    // init and onHit run on the audio thread: a strum never holds more than one entry per string.
    notes.reserve(stringCount);
    gaps.reserve(stringCount);
}

void NXStrummer::init(Strum_Type type, bool muted, int strumVelocity, bool playStrumNoise, bool thinByVelocity) noexcept
{
    gaps.clear();
    velocity = strumVelocity;
    palmMute = muted;
    // The noise goes straight to the voices, past the control module.
    NXCtrlMsg noise;
    noise.type = NXCtrlMsg::NoteOn;
    noise.ext.note = 0;
    noise.ext.velocity = velocity;
    noise.processed = true;
    setStrumNotes(type, notes, velocity, firstIndex, endIndex, noise.ext, thinByVelocity);
    currentIndex = firstIndex;
    if (notes.empty() || palmMute)
    {
        NXCtrlMsg fastRelease;
        fastRelease.type = NXCtrlMsg::FastReleaseAll;
        instrument->dispatchCtrlMsg(fastRelease);
    }
    if (playStrumNoise)
        instrument->dispatchCtrlMsg(noise);
    makeGaps();
}

void NXStrummer::setStrumNotes(Strum_Type type, std::vector<NXCtrlExt>& strumNotes, int strumVelocity, int& first,
                               int& end, NXCtrlExt& noiseExt, bool thinByVelocity) const
{
    setStrumNotesOf(chord, type, strumNotes, strumVelocity, first, end, noiseExt, thinByVelocity);
}

void NXStrummer::setStrumNotesOf(const NXChordV1* of, Strum_Type type, std::vector<NXCtrlExt>& strumNotes,
                                 int strumVelocity, int& first, int& end, NXCtrlExt& noiseExt,
                                 bool thinByVelocity) const
{
    strumNotes.clear();
    first = end = 0;
    if (type != StrumDown && type != StrumDownUpper && type != StrumUp)
        return;
    for (int i = 0; of != nullptr && i < stringCount; ++i)
    {
        const int string = type == StrumUp ? stringCount - 1 - i : i;
        const int fret = of->frets[static_cast<size_t>(string)];
        if (fret == -1)
            continue;
        NXCtrlExt entry;
        entry.string = string;
        entry.fret = fret;
        strumNotes.push_back(entry);
    }
    const int n = static_cast<int>(strumNotes.size());
    end = n;
    if (!thinByVelocity)
    {
        noiseExt.group = type == StrumDown ? downNoise : (type == StrumDownUpper ? downUpperNoise : upNoise);
        return;
    }
    switch (type)
    {
    case StrumDown:
        noiseExt.group = thinDown(strumVelocity, n, end);
        break;
    case StrumDownUpper:
        noiseExt.group = thinDownUpper(strumVelocity, n, first, end);
        break;
    case StrumUp:
        noiseExt.group = thinUp(strumVelocity, n, first, end);
        break;
    }
}

void NXStrummer::makeGaps() noexcept
{
    // The entries spread over (c - 1) / c of the strum time; each gap but the last is an even
    // share moved by up to timingRandom percent, and the last takes what is left.
    const int c = endIndex - firstIndex;
    if (c <= 1)
        return;
    const double base = 1.0 / c;
    double remaining = (c - 1.0) / c;
    for (int i = 1; i < c - 1; ++i)
    {
        const double g = base * (1.0 + NXUtility::randomSpread(timingRandom) / 100.0);
        const double gap = std::clamp(g, 0.0, remaining);
        gaps.push_back(gap);
        remaining -= gap;
    }
    gaps.push_back(remaining);
}

bool NXStrummer::onHit()
{
    if (notes.empty() || currentIndex < firstIndex || currentIndex >= endIndex)
        return true;
    NXCtrlMsg msg;
    msg.type = NXCtrlMsg::NoteOn;
    msg.ext = notes[static_cast<size_t>(currentIndex)];
    if (palmMute)
        msg.ext.group = palmMuteGroupBase - msg.ext.string;
    msg.ext.strummed = true;
    msg.ext.velocity = std::clamp(velocity + NXUtility::randomSpread(velocityRandom), 1, 127);
    instrument->dispatchCtrlMsg(msg);
    const int played = currentIndex++;
    if (currentIndex == endIndex)
        return true;
    // The next string sounds that fraction of the strum time later.
    eventIndex += gaps[static_cast<size_t>(played - firstIndex)];
    return false;
}

void NXStrummer::publishChord() noexcept
{
    if (chord != nullptr)
        published.post(*chord);
    else
        published.clear();
}
