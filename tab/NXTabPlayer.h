#pragma once
// Plays one guitar track of a Guitar Pro song through the guitar logic, in time with the host: each
// hit of its clock plays one beat (key switches, notes, strums, note modules), following repeats and
// alternate endings; it also exports the track as a MIDI file.
//
// Threads. The clock, the beat playback, the modules, jumpToBeat and the transport commands run on
// the audio thread. load, setSong and a track choice run on the message thread or wherever a state is
// restored. A new song is read completely aside and published as one record (song and track); the
// audio thread adopts it at the start of its next block without a lock (adoptPublishedSong) and hands
// the record it replaced back, to be freed by the next publisher. Until a first block has run (or
// without a parameter list) the publisher installs it at once. Readers on the message thread (MIDI
// export, pages) take a shared reference to the latest published song (shareSong), so a reload never
// frees a song under them. The player keeps no pointer into a song it does not hold.
//
// Owns: the song records it holds, its module pool, held-note and effect memories. The strummer,
// instrument, plug-in interface, parameter list and controller are links.

#include "music/NXChordV1.h"
#include "music/NXClock.h"
#include "music/NXFileExporter.h"
#include "tab/NXTabModules.h"
#include "tab/NXTabSong.h"
#include <atomic>
#include <juce_core/juce_core.h>
#include <memory>
#include <mutex>
#include <vector>

class KRLocalPluginController;
class NXInstrument;
class NXPluginExtAPI;
class NXRiffer;
class NXStrummer;
class QOMParameterList;

class NXTabPlayer : public NXClock, public NXFileExporter
{
public:
    static constexpr int stringSlots = 6;
    /** The highest fret the guitar logic plays. */
    static constexpr int topFret = 22;
    /** Tab transport commands of the controller's queue. */
    enum Command
    {
        playCommand = 18,
        stopCommand = 19,
        jumpCommand = 20,
        firstMeasureCommand = 21,
        previousMarkerCommand = 22,
        previousMeasureCommand = 23,
        nextMeasureCommand = 24,
        nextMarkerCommand = 25,
        lastMeasureCommand = 26
    };

    NXTabPlayer(NXStrummer* chordStrummer, NXRiffer* riffPlayer, NXPluginExtAPI* api, NXInstrument* owner,
                QOMParameterList* params, KRLocalPluginController* ctrl);
    ~NXTabPlayer() override;

    // Loading (any thread but the audio thread).
    /** Reads a Guitar Pro file (version 3, 4, 5 or a version 6 container) and makes it the current song.
        False, and the previous song kept, when the file is refused or has no playable track. */
    bool load(const juce::String& path);
    /** How a reloaded song resumes: on the track given when it is still playable, and, with
        keepPosition, at the first beat of the measure shown before with the repeat counter and ending
        pass the player had, when the track still has that measure. */
    struct Resume
    {
        int trackIndex = -1;
        bool keepPosition = false;
    };
    /** load, then the audio thread resumes as `resume` says when it installs the song: the position
        is the audio thread's own, so the loading thread never writes or reads it. */
    bool load(const juce::String& path, const Resume& resume);
    /** Makes a song current with its first playable track; false, and nothing changed, when it has none. */
    bool setSong(NXTabSong newSong, const Resume* resume = nullptr);
    /** Track choice (`tabTrack`): false, and nothing changed, for a missing or unplayable track. */
    bool chooseTrack(int index);
    /** Whether a song has been loaded (any thread). */
    bool hasLoadedSong() const noexcept { return songLoaded.load(); }
    /** The latest loaded song and its track, for readers outside the audio thread. */
    std::shared_ptr<const NXTabSong> shareSong(int* trackIndexOut = nullptr) const;
    /** Audio thread, at the start of a block: installs a song published since the last block and
        applies a change of the sync switch. */
    void adoptPublishedSong() noexcept;
    /** The track the latest choice made (any thread). */
    int chosenTrack() const noexcept { return latestTrack.load(); }
    /** Why the last load failed (loading thread). */
    const juce::String& lastLoadError() const noexcept { return loadError; }
    /** What the last load did, in words for the tab page: the file loaded, or the file refused with
        the reason and, when a song was loaded before, that it is kept (any thread but the audio thread). */
    juce::String loadStatus() const;
    /** The sync switch changed (any thread): the audio thread takes the new interval at its next block. */
    void requestIntervalUpdate() noexcept;

    // The song as the audio thread plays it (also valid before the first block).
    bool hasSong() const noexcept { return current != nullptr; }
    const NXTabSong& getSong() const noexcept { return *current->song; }
    const NXTabTrack& getTrack() const noexcept { return *track; }
    int getTrackIndex() const noexcept { return current != nullptr ? current->trackIndex : -1; }

    // Transport (audio thread).
    bool tick() override;
    void setPpqStart(double ppq) override;
    void turnOn(double interval, double multiplier, double* step, double start, bool immediate, bool autoDelete,
                bool followHost) override;
    void turnOff() override;
    bool onHit() override;
    /** Moves the playing position; false, and nothing done, when there is no such measure or beat. */
    bool jumpToBeat(int measure, int beat);
    /** Runs a tab transport command (18..26); measure and beat are the target of command 20. */
    void runCommand(int code, int measure, int beat);
    /** Starts (`tabPlay` on) or stops the player; false when it cannot start (no song). */
    bool startOrStop(bool play);
    /** Interval of the clock: 1 when the tab follows the host tempo, else host tempo / song tempo. */
    double clockInterval() const noexcept;
    /** The measure and beat the page shows: the pending one before a restart, else the one played last. */
    int currentMeasure() const noexcept { return restartPending ? measureIndex : playedMeasureIndex; }
    int currentBeat() const noexcept { return restartPending ? beatIndex : playedBeatIndex; }
    /** The current measure as last published for the pages (any thread). */
    int shownMeasure() const noexcept { return shownPosition().measure; }
    /** The current measure and beat, published together by the audio thread (any thread). They index
        the song the audio thread plays, which may lag a song published since: check before use. */
    struct Position
    {
        int measure = 0;
        int beat = 0;
    };
    Position shownPosition() const noexcept
    {
        const uint64_t packed = shownPositionPacked.load(std::memory_order_acquire);
        return { static_cast<int>(static_cast<uint32_t>(packed >> 32)),
                 static_cast<int>(static_cast<uint32_t>(packed)) };
    }

    /** Writes the played track as a MIDI file into the temporary export folder; its path, or "" when
        there is no song, nothing to write or the file could not be written. Message thread. */
    std::string generateFile() override;

    // Beat playback (audio thread).
    void beatOn();
    void beatOff();
    void simpleNoteOn(const NXTabNote& note);

    // What the modules and the beat playback send.
    /** A note message: type, string slot (0 = lowest string), fret, velocity, sample group. */
    void sendNote(int type, int slot, int fret, int velocity = -1, int group = -1);
    /** A key event (key switch, FX or strum key) as the keyboard would play it. */
    void sendKey(int key, int velocity, bool noteOn);
    void sendCommand(int type);
    /** Sets an automatable parameter to a normalised value, or another one to a plain value. */
    void setParameter(int id, float value);
    /** A real value of an automatable parameter in the normalised form the host sees. */
    float normalised(int id, float value) const;
    /** The playback velocity of a tab velocity: mapped, scaled by 55, spread by 56, within 1..127. */
    int humanisedVelocity(int velocity) const;
    /** The same with a random value of the caller's; unclamped, for the caller to cap. */
    static int humanise(int velocity, float proportion, float spread, uint64_t random) noexcept;
    /** 31 → 30, 47 → 50, 63 → 60, 79 → 80, 111 → 110, 127 → 125; others unchanged. */
    static int mapVelocity(int velocity) noexcept;
    /** Length of a beat in quarter notes, swing included. */
    static double beatQuarters(const NXTabBeat& beat) noexcept;
    int capo() const noexcept { return track != nullptr ? track->capo : 0; }
    int stringCount() const noexcept { return track != nullptr ? static_cast<int>(track->strings.size()) : 6; }
    /** The beat the next hit plays (the tremolo-picking module reads its beat effects). */
    const NXTabBeat* nextBeat() const noexcept { return beat; }

    NXInstrument* instrument;

    // Play position (audio thread).
    int measureIndex = -1;
    int beatIndex = -1;
    int playedMeasureIndex = -1;
    int playedBeatIndex = -1;
    bool restartPending = false;
    int repeatCount = -1;
    int alternatePass = -1;

    /** What the next note on a string needs of the last one played there. */
    struct LastEffect
    {
        bool slide = false;
        int slideType = 6;
        bool hammer = false;
    };
    /** A let-ring note still sounding. */
    struct HeldNote
    {
        int value = 0;
        int string = 1;
        bool tieOrigin = false;
    };
    std::array<LastEffect, stringSlots> lastEffects {};
    std::array<std::vector<HeldNote>, stringSlots> heldNotes;
    /** Running modules in start order. */
    std::vector<NXTabModule*> modules;
    /** The chord the strummer plays for a stroke beat. */
    NXChordV1 strumChord;

private:
    /** A song with the track the audio thread plays. */
    struct Loaded
    {
        std::shared_ptr<const NXTabSong> song;
        int trackIndex = 0;
        /** A new song (the position starts over) rather than another track of the same one. */
        bool freshSong = false;
        /** How a fresh song starts: at its beginning, or where the song it replaces was. */
        Resume resume;
    };

    void publish(std::unique_ptr<Loaded> next);
    /** Installs a record on the audio side and resets the position to the track's start. */
    void install(std::unique_ptr<Loaded> next) noexcept;
    void freeRetired() noexcept;
    void applyIntervalChange() noexcept;
    bool installsDirectly() const noexcept;
    void applyTrackChoice() noexcept;
    const NXTabMeasure& measureAt(int index) const noexcept { return track->measures[static_cast<size_t>(index)]; }
    const NXTabBeat* beatAt(int measure, int beatNumber) const noexcept;
    /** The beat after one, in the same measure or the first of the next; null after the last. */
    const NXTabBeat* followingBeat(int measure, int beatNumber) const noexcept;
    /** Moves to the beat that plays next; the quarter notes of silence before it beyond the played
        beat's own length: the rest of a measure its beats do not fill, and measures without beats. */
    double advance() noexcept;
    /** What a measure's time signature gives it, in quarter notes (0 for a signature that gives nothing). */
    double measureQuarters(int measure) const noexcept;
    void releaseHeldNotes(bool keepTied) noexcept;
    void raisePositionFlag() noexcept;
    void applyTrackTuning() noexcept;
    void resetTuners() noexcept;
    void clearModules() noexcept;
    void tickModules() noexcept;
    void retire(NXTabModule* module) noexcept;
    template <typename Module>
    Module* startModule(std::array<Module, NXTabModulePool::perKind>& kind, const NXTabNote& source,
                        double interval) noexcept;
    void startBeatModules(const NXTabBeat& b);
    void startNoteModules(const NXTabBeat& b);
    void playStroke(const NXTabBeat& b, const NXTabBeat* previous);
    void playDeadNoteBeat(const NXTabBeat& b);
    void playBeatNotes(const NXTabBeat& b);
    void endModulesOfNote(const NXTabNote& n, const NXTabBeat& next);
    bool noteGoesOn(const NXTabNote& n, const NXTabBeat& next) const noexcept;
    float param(int id) const;

    NXStrummer* strummer;
    NXRiffer* riffer;
    NXPluginExtAPI* extAPI;
    QOMParameterList* parameterList;
    KRLocalPluginController* controller;

    /** Audio side: the record played, and the track and beats inside its song. */
    std::unique_ptr<Loaded> current;
    const NXTabTrack* track = nullptr;
    const NXTabBeat* beat = nullptr;
    const NXTabBeat* playedBeat = nullptr;
    /** Hand-over: the publisher stores a record in incoming; the audio thread takes it and leaves the one
        it replaced in retired, which only a publisher (or the destructor) frees. */
    std::atomic<Loaded*> incoming { nullptr };
    std::atomic<Loaded*> retired { nullptr };
    /** Publisher side: the latest song and track, for readers and for track choices. */
    mutable std::mutex publishLock;
    /** Held while the current record is replaced, changed or read directly, when no block runs: a
        state restore and a tab load may both do so at once, each from a thread of its own. */
    std::mutex directLock;
    /** directLock for any thread but the audio thread, which installs directly only while it is the
        one thread doing so, and never waits. */
    std::unique_lock<std::mutex> directTurn();
    std::shared_ptr<const NXTabSong> latestSong;
    juce::String statusText; // guarded by publishLock
    std::atomic<int> latestTrack { -1 };
    std::atomic<bool> songLoaded { false };
    std::atomic<bool> intervalChanged { false };
    /** measure << 32 | beat, so that a reader never pairs one position's measure with another's beat. */
    std::atomic<uint64_t> shownPositionPacked { 0 };
    void publishPosition(int measure, int beatNumber) noexcept
    {
        shownPositionPacked.store((static_cast<uint64_t>(static_cast<uint32_t>(measure)) << 32) |
                                      static_cast<uint32_t>(beatNumber),
                                  std::memory_order_release);
    }
    juce::String loadError;

    NXTabModulePool pool;
};
