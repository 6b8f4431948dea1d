#pragma once
// The voice module of an instrument: owns its voices and acts on control messages. For a note-on it
// finds the set, group, zone (by note and velocity layer) and one of the zone's samples (by cycle
// mode), and starts it on a free voice or on the oldest voice, which it steals; for note-off, hold,
// cut and release messages it starts the release of the voices concerned.
//
// Threads: configVoices (and the helpers) run on the audio thread: no lock, no allocation (the
// voices and the active list are made in initVoices). initVoices, reInitVoices, stopAllVoices and
// the destructor run on the loading or message thread while audio is suspended.
// Owns: the voices. Finds groups through the pool's GroupReader (no lock, no wait, see NXSamplePool);
// the group found belongs to a set this instrument uses, so it outlives the reader.

#include "base/NXCtrlMsg.h"
#include "engine/NXSampleMemory.h"
#include "engine/NXVoice.h"
#include <atomic>
#include <memory>
#include <string>
#include <vector>

class NXInstrument;
class NXSamplePool;
class NXSample;
class NXGroup;
struct NXZone;

class NXAudioModule : public NXVoice::Listener
{
public:
    static constexpr int maxVoices = 128;

    NXAudioModule(NXInstrument& instrument, NXSamplePool* pool);
    ~NXAudioModule() override;

    /** Makes maxVoices voices, of which the instrument's polyphony may sound at once: a new maximum
        then never allocates, whichever thread sets it. */
    void initVoices(bool streaming);
    /** Stops every voice, makes the voices anew and lets the configurator reset itself. */
    void reInitVoices();
    /** Ends every voice at once, parked notes included, and empties the active list. */
    void stopAllVoices() noexcept;

    /** Acts on one control message; returns the sample started for a note-on (else null). */
    NXSample* configVoices(NXCtrlMsg& msg) noexcept;
    /** Starts one voice of a note; returns the sample chosen, or null when nothing was found. */
    NXSample* noteOnHelper(NXCtrlExt& ext, int kind, int layer, NXSample* mainSample) noexcept;
    /** A string cut for one kind and layer: when the message's note sounds, every cuttable voice of
        its group gets a fast release. */
    void noteOffHelper(const NXCtrlMsg& msg, int kind, int layer) noexcept;

    void onVoiceReset(NXVoice* voice) override;

    int getVoiceCount() const noexcept { return static_cast<int>(voices.size()); }
    NXVoice* getVoice(int index) const noexcept { return voices[static_cast<size_t>(index)].get(); }

    /** Voices started and not yet taken out (the instrument removes finished ones), in start order. */
    std::vector<NXVoice*> activeVoices;
    /** The module-wide cycle counter of round-robin mode; restarted from other threads. */
    std::atomic<int> roundRobinCounter { 0 };
    /** Every cycle starts again: this module's counter and every zone's of the pool. */
    void restartCycles() noexcept;

private:
    using KindLayer = std::pair<int, int>;

    NXGroup* findGroup(int id, int layer) const noexcept;
    NXZone* chooseZone(const NXGroup& group, const NXCtrlExt& ext) const noexcept;
    int chooseLayer(int layerCount, int velocity) const noexcept;
    NXSample* chooseSample(NXZone& zone, int kind, const NXSample* mainSample) noexcept;
    NXSample* separateCycle(NXZone& zone) noexcept;
    NXSample* moduleCycle(NXZone& zone) noexcept;
    NXSample* randomCycle(NXZone& zone) noexcept;
    NXVoice* takeVoice() noexcept;
    NXVoice* stealVoice() noexcept;
    void release(NXVoice* voice) noexcept;
    void fastRelease(NXVoice* voice) noexcept;
    void tellReleaseStarted(NXVoice* voice) noexcept;
    void noteOffOrHold(const NXCtrlMsg& msg, int kind, int layer) noexcept;
    int doublingIndex() const noexcept;
    /** The (kind, layer) pairs a note's voices take after the main one. */
    template <typename Action> void forEachCompanion(Action action) noexcept;

    NXInstrument& instrument;
    NXSamplePool* pool;
    /** The stream buffers of all streaming voices in one block: declared first, it outlives them. */
    std::unique_ptr<NXSampleMemory> streamBuffers;
    std::vector<std::unique_ptr<NXVoice>> voices;
    const std::string commonDBName;
};
