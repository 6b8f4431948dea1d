#pragma once
// The product's parameter list: the 462 parameters built from the parameter table, the dispatcher
// that applies a change, the user-interface preferences, the preset managers, the shared state that
// pages and generators read, and the links to the engine objects that changes act on.
//
// Threads: built on the processor's constructor thread. setParameter runs on the caller's thread
// (message thread, host automation, audio thread, state restore) without a lock of its own, except
// under the AAX wrapper, where it holds NXInstrument::instrumentCreateFinishCS_. A state restore and
// the editor's changes hold editLock, so that they never interleave. getParameter never blocks.
// The list owns its parameter objects and preset managers; engine objects are not owned.

#include "base/NXCtrlMsg.h"
#include "music/NXChordMailbox.h"
#include "music/NXChordV1.h"
#include "music/NXRiff.h"
#include "music/NXSEQPattern.h"
#include "params/NXParameterList.h"
#include "params/QOMParamIds.h"
#include "platform/NXRecursiveMutex.h"
#include "state/NXChordFile.h"
#include "state/NXPresetManager.h"
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class KRLocalPluginController;
class NXFxModuleV1;
class NXGuitarAmpModule;
class SingleValueControl;
class NXClock;
class NXSample;
class NXSequencer;
class NXStrummer;
class NXRiffer;
class QOMLocalCtrlModule;
struct QOMParameterRow;

class QOMParameterList : public NXParameterList
{
public:
    using KeyReader = std::function<juce::String(const juce::String& key)>;

    QOMParameterList(NXPluginExtAPI* api, NXInstrument* instrument, KRLocalPluginController* controller);

    void setParameter(int id, float value) override;
    float getParameter(int id) const override;
    void initParams() override;
    void initParamsThatNeedSR() override;

    /** Takes the user-interface preferences from the settings texts that readKey returns; a missing
        file or key reads as a text containing "NotFound". */
    void readPreferences(const KeyReader& readKey);

    /** A new state element (root QEF_STATE) that the caller owns: the articulation, hand position,
        chord bank, patterns, riff, tab, MIDI-learn map, every parameter, the set and its tune file. */
    std::unique_ptr<juce::XmlElement> saveState() const;
    /** Applies a state (a host's restore or a global preset) in document order. Rows it does not
        know, parameters it cannot find and paths that no longer exist are skipped. */
    void loadState(const juce::XmlElement& state) override;

    /** How a loaded state switches the sample set (the processor's changeDB): set name, removeOld. */
    std::function<void(const std::string&, bool)> changeSampleSet;
    /** How a value set from a state or preset reaches the host: id below 325, normalised value. */
    std::function<void(int, float)> notifyHost;

    /** A parameter's value as the state stores it: a name for the amp model, microphones, cabinet,
        four pre-drive types and the sound mode, else a number in general notation. */
    juce::String convertParameterToString(int id, float value) const;
    /** The value of an element's "Value" text for an id, as convertParameterToString writes it. */
    float convertStringToParameter(const juce::XmlElement& element, int id) const;
    /** Applies a value read from a file and tells the host and the editor. */
    void setParameterAndNotifyHostAndUI(int id, float value);

    // Effect, amp and global preset files (QOMParameterListPresets.cpp). Loaders parse the whole
    // file first: a file that is missing, damaged or of another kind changes nothing.
    /** Appends a "Parameter" child per id of first..last. */
    void getParametersXml(juce::XmlElement& parent, int first, int last) const;
    /** The "Reverb" element of a reverb preset: its parameters and the user's impulse response. */
    std::unique_ptr<juce::XmlElement> createXmlForReverb() const;
    /** The root element of an effect (kinds 1 to 4) or amp preset, without its author attributes. */
    std::unique_ptr<juce::XmlElement> createPresetXml(PresetType kind) const;
    bool loadFXPreset(const juce::String& path, PresetType kind) override;
    bool loadAmpPreset(const juce::String& path) override;
    /** Applies one "Parameter" element whose name (with case) is that of an id of first..last. */
    void loadParameters(const juce::XmlElement& element, int first, int last);
    /** Applies the children of a "Reverb" preset from its first one on. */
    void loadXmlForReverb(const juce::XmlElement* first);
    /** Writes an effect or amp preset (the preset browser's save); on success the kind's manager
        lists it and makes it current. A failed write changes nothing and says why. */
    juce::Result saveFXPreset(const juce::File& file, PresetType kind, const juce::String& author, int categoryIndex);
    /** What the global preset save dialog adds to the state. */
    struct GlobalPresetTexts
    {
        juce::String author, category, dist, type;
    };
    /** Writes the state as a global preset; the global manager lists it and makes it current. */
    juce::Result saveGlobalPreset(const juce::File& file, const GlobalPresetTexts& texts);
    /** Writes a sample tune file of the listed samples (the sample editor's save); on success it
        becomes the tune file of the set, saved, and current in its manager. */
    juce::Result saveTuneFile(const juce::File& file, const std::vector<NXSample*>& samples);
    /** Writes the state alone (the processor's saveStateToFile). */
    juce::Result saveStateFile(const juce::File& file) const;
    /** The manager of a preset kind with a folder; null for the tune and effects-chain kinds. */
    NXPresetManager* getPresetManager(PresetType kind) const;
    /** The user's own reverb impulse response, as the last reverb preset or state named it. */
    juce::String reverbUserIRPath;
    /** Why the last reverb preset's or state's impulse response was refused, or why the reverb
        plays a built-in room instead; empty when it was taken. */
    juce::String reverbUserIRMessage;
    /** Longest user impulse response file we take: 30 s of 32-bit stereo at 192 kHz. */
    static constexpr juce::int64 maxImpulseResponseBytes = 48 * 1024 * 1024;

    /** Held by a state restore for its whole length and by each change the editor makes (a value
        through setParameterFromGUI, a click on the riff or strum page for all it reads and writes,
        the riff's timing, a file path a page picks): a host restores on its own thread, and the
        suspension of audio that the restore holds keeps the audio thread out, not the message
        thread. Never taken on the audio thread; a restore holding it waits for neither the message
        thread nor the host. */
    NXRecursiveMutex editLock;
    /** editLock for a change of the editor (message thread). */
    [[nodiscard]] std::unique_lock<NXRecursiveMutex> lockForEditing() { return std::unique_lock(editLock); }

    NXPresetManager& getGlobalPresetManager() noexcept { return *globalPresetManager; }

    /** Gives chord slot 0..24 the root, type and voicing its three parameters hold; a preset voicing
        also takes the preset's frets. */
    void setChord(int slot);
    /** Points the strummer at the chord it plays: the selected bank slot, or in detect mode the
        detected chord. Audio thread, or before audio runs. */
    void pointStrummerAtChord();
    /** The bank's copy of the chord the strummer follows, for the threads that edit the bank (the
        audio thread plays its own copy). */
    NXChordV1 followedChord() const;
    /** Points the sequencer at the current pattern, its grid, swing and chord notes, as the settings say. */
    void setUpSequencer();
    NXChordV1& detectedChord() noexcept { return chords[QOMParamId::detectedChordSlot]; }
    /** Audio thread: the detected chord as the audio thread plays it. */
    NXChordV1& playedDetectedChord() noexcept { return playedChords[QOMParamId::detectedChordSlot]; }
    /** Audio thread, at the start of a block: takes the chords other threads changed since, points
        the strummer and the sequencer's chord notes at a mode or slot chosen since, and applies the
        sequencer and string settings changed since. */
    void adoptPostedChanges() noexcept;
    /** Gives the audio thread's copy of a slot the slot's chord: at once on the audio thread (or
        before audio runs), else through the slot's mailbox. Whatever changes a slot's chord by hand
        (the chord map) calls it after. */
    void publishChord(int slot);

    // Chord bank and strum pattern files. Loaders check the whole document before they change
    // anything: a file that fails leaves the bank or the slot as it was and says why.
    /** The "Chords" element of the bank as the record and the 24 slots hold it. */
    std::unique_ptr<juce::XmlElement> createChordsXml(const NXChordFile& file) const;
    /** Applies a "Chords" element to the bank; the bank is then saved. */
    juce::Result loadChordsFromXml(const juce::XmlElement& element);
    /** Reads a bank file; on success the record becomes the file's. */
    juce::Result loadChords(NXChordFile file);
    /** Writes the bank to the file a record names; on success the record becomes it. */
    juce::Result saveChords(const NXChordFile& file);
    static std::unique_ptr<juce::XmlElement> createPatternXml(const NXSEQPattern& pattern);
    /** Applies a "Pattern" element to the current slot (`patternIndex`). */
    juce::Result loadPatternFromXml(const juce::XmlElement& element);
    /** Reads the file a record names into the current slot, which takes the record's folder and name. */
    juce::Result loadPattern(NXSEQPattern pattern);
    /** Writes the current slot to the file a record names; the slot takes its folder and name. */
    juce::Result savePattern(const juce::String& folder, const juce::String& name);
    /** Writes a pattern record (a slot's copy with the save dialog's name, folder and fields) to its
        file; only when the write succeeded does slot 0..7 take the record, saved, and the pattern
        manager list it as current. */
    juce::Result savePatternRecord(int slot, NXSEQPattern record);
    /** A copy of pattern slot 0..7 for a page to edit, read under the lock the loads swap under. */
    NXSEQPattern patternCopy(int slot) const;
    /** Message thread: a page's edited pattern becomes slot 0..7 whole; the sequencer plays it from
        its next step. The old events are freed here, not on the audio thread. */
    void publishPattern(int slot, const NXSEQPattern& edited);
    /** With the sync switch off the sequencer takes the current pattern's own grid and tempo again,
        counting its steps anew; with it on nothing changes. */
    void retimeSequencerToPattern();
    /** Message thread: the current pattern becomes the current riff, one measure on the sequencer's
        grid at the host tempo with the pattern's swing, under the riffer's lock. */
    juce::Result convertPatternToRiff();
    /** Start-up: the chord bank and the eight patterns that the records name. */
    void loadStartUpChordsAndPatterns();

    // The rows of the state that hold the chord bank and the patterns.
    /** Appends "Chord-Path", "Chords", "Pattern-Path" and the eight "Pattern" rows. */
    void writeStrumStateRows(juce::XmlElement& state) const;
    /** Applies one of those rows; false for a row of another kind. */
    bool readStrumStateRow(const juce::XmlElement& row);
    /** Appends "Tab-Path", the current tab file. */
    void writeTabStateRow(juce::XmlElement& state) const;
    /** Loads the tab file a "Tab-Path" row names; false for a row of another kind. While the tab
        plays the path is kept and loaded by loadPendingTab once the player stops. */
    bool readTabStateRow(const juce::XmlElement& row);
    /** Message thread (the controller's timer): loads the tab a state restore named while the tab
        played, once the player is stopped. */
    void loadPendingTab();
    /** The tab a state restore named while the tab played, not loaded yet; empty for none. */
    juce::String getPendingTabPath() const;

    /** The pre-drive pedals' names as the state writes them. */
    static const juce::StringArray& pedalTypeNames();
    /** A sample set's label in global presets ("Lib"), by the set name's suffix after the product's
        name, in lower case. */
    static const std::map<juce::String, juce::String>& libraryLabels();
    /** The texts of `soundMode`. */
    const juce::StringArray soundModeNames { "Stereo", "DI" };
    /** Left and right gains of the pan (`pan`), smoothed by their readers like float parameters. */
    NXParamFloat leftPanGain;
    NXParamFloat rightPanGain;

    // User-interface preferences, read once at construction.
    bool dialogsOnTop = true;
    bool animationOff = false;
    /** The amp page's view: 0 the heads, 1 the cabinet and microphones; a new editor opens it again. */
    int ampPageIndex = 0;
    /** The page the window shows ("main", "strum", "riff", "tab", "amp", "fx"); a window opened
        later opens on it. Message thread; not saved. */
    juce::String pageName = "main";
    int keyboardSkinIndex = 2;
    bool riffExportHumanize = true;
    bool riffAutoScroll = true;
    bool riffHasAuxDisplay = true;
    int riffNoteDisplayIndex = 1;
    /** 0-based MIDI channel of each string, lowest string (string 6) first. */
    std::array<int, 6> stringChannels { 5, 4, 3, 2, 1, 0 };
    int exportMode = 1;
    bool exportByChannel = false;
    /** The settings page switches these while the audio thread reads them. */
    std::atomic<bool> midiGuitarModeOn { false };
    std::atomic<bool> midiOut { false };

    std::unique_ptr<NXPresetManager> globalPresetManager;
    /** One per supported sample set, in set order. */
    std::vector<std::unique_ptr<NXPresetManager>> sampleTuneManagers;
    /** Compressor, EQ, delay, reverb. */
    std::array<std::unique_ptr<NXPresetManager>, 4> fxPresetManagers;
    std::unique_ptr<NXPresetManager> riffManager;
    std::unique_ptr<NXPresetManager> chordBankManager;
    std::unique_ptr<NXPresetManager> patternManager;
    std::unique_ptr<NXPresetManager> ampPresetManager;

    // Shared state of the pages and generators.
    /** The sample tune file of the current set. */
    juce::String tuneFilePath;
    /** The sample-tune file record of the sample editor's file bar. */
    juce::String tuneFileName = "main";
    bool tuneFileSaved = true;
    juce::String chordFolder;
    /** The chord bank (slots 0..23) and the chord detected from held keys (slot 24). */
    std::array<NXChordV1, QOMParamId::chordSlotCount> chords;
    /** The audio thread's copies of the chords, which the strummer plays: once audio runs only the
        audio thread writes them; other threads post their changes through the mailboxes. */
    std::array<NXChordV1, QOMParamId::chordSlotCount> playedChords;
    /** The file of the chord bank. */
    NXChordFile chordFile;
    /** The bank equals its file: cleared when a slot changes, which the audio thread does too when
        a played chord is detected while the editor transposes the bank. */
    std::atomic<bool> chordBankSaved { true };
    juce::String patternFolder;
    /** The current riff; the riffer plays and edits it. */
    NXRiff riff;
    /** The control module's riffer; it sets this when it is built. */
    NXRiffer* riffer = nullptr;
    /** Points the riffer at the current riff and its grid, tempo and playing options. */
    void setUpRiffer();
    /** The riffer's clock takes the grid and interval: at once on the audio thread (or before the
        first block), else at its next tick. */
    void applyRiffClock();

    // Riff files and the riff rows of the state (QOMParameterListRiff.cpp). A damaged or missing
    // file changes nothing and says why.
    static std::unique_ptr<juce::XmlElement> createRiffXml(const NXRiff& riff);
    static void loadRiffAttribute(const juce::XmlElement* xml, NXRiff& riff);
    /** Replaces the current riff with a "Riff" element's notes; its undo history starts anew. */
    void loadRiffFromXml(const juce::XmlElement* xml);
    /** "<folder>/<name>.griff", or no file for a folder or name that cannot name one. */
    static juce::File riffFileOf(const NXRiff& riff);
    /** Writes "<folder>/<name>.griff"; the riff is marked saved first. */
    static bool saveRiff(NXRiff& riff);
    /** Reads the file a riff record names into the current riff; a file that cannot be read leaves
        the current riff as it was. */
    juce::Result loadRiff(NXRiff riff);
    /** Message thread: the riff file a browser chose; the next reload command loads it, and only then
        does the current riff take its name. */
    void requestRiffLoad(const juce::String& folder, const juce::String& name);
    /** Message thread (the reload command): loads the requested riff file, or else the current
        riff's own file again. */
    juce::Result loadRequestedRiff();
    /** Reads and checks a riff file without touching the current riff (any thread). */
    static juce::Result readRiffFile(const juce::File& file, NXRiff& into);
    /** Takes a riff read by readRiffFile as the current riff, under the riffer's lock. */
    void commitRiff(NXRiff&& loaded, bool saved = true);
    /** The current riff as it stands, copied under the riffer's lock: a state restore, the dice or an
        edit may be replacing it on another thread (not the audio thread: it allocates). */
    NXRiff riffCopy() const;
    void writeRiffStateRows(juce::XmlElement& state) const;
    /** True when the element was a riff row of the state. */
    bool readRiffStateRow(const juce::XmlElement& row);

    /** The eight strum patterns; `patternIndex` selects the one the sequencer plays. */
    std::array<NXSEQPattern, 8> patterns;
    juce::String riffFolder;
    /** The file requestRiffLoad named, until the reload command takes it (message thread). */
    std::optional<std::pair<juce::String, juce::String>> requestedRiff;
    /** Velocity of new strum-pattern events; the strum page edits it through a pointer. */
    int seqDefaultVelocity = 90;
    juce::String tabPath;

    /** Short name in lower case to id, for every id; the state and amp preset readers find
        parameters by name, letter case ignored. */
    const std::map<juce::String, int>& nameMap;

    // State of the guitar logic that the list keeps for the pages and the saved state. The audio
    // thread writes the articulation, hand position, forced string and capo-key state while the
    // window and its pages read them.
    std::atomic<int> articulation { 92 };
    std::atomic<int> position { 0 };
    std::atomic<int> manualString { -1 };
    /** From a press of the capo key until the next played note sets the position. */
    std::atomic<bool> capoKeyMode { false };
    /** Normalised Play Mode and Auto Legato saved while riff playback changes them. */
    float savedPlayModeNormalised = 0.0f;
    float savedAutoLegatoNormalised = 0.0f;
    /** Copy of the capo logic switch (`capoLogic`) for the main page. */
    std::atomic<int> capoLogicDisplay { 1 };

    NXFxModuleV1* fxModule = nullptr;
    NXGuitarAmpModule* ampModule = nullptr;
    /** Switches the amp module's four channels on or off from the solo and mute flags. */
    void updateAmpChannelStatus();
    /** The pedal settings that the Metal Treble's and Mesa Double's channel logic applies. */
    enum class PedalPreset
    {
        ts808,
        hm2,
        none
    };
    /** For amp 4 (Metal Treble) or 5 (Mesa Double): module on with the TS808 or the HM2 at their
        preset knobs, or off; records the amp's pedal switch and type and the knob values. */
    void applyPedalPreset(int amp, PedalPreset preset);
    /** Give the selected channel and mode of the Metal Treble (ids 237, 256-258) or the Mesa Double
        (259, 278-280) its pre-overdrive: the 808 preset, the HM2 preset or no pedal. */
    void tripleChannelChanged();
    void doubleChannelChanged();
    /** The control module's strummer; it sets this when it is built. */
    NXStrummer* strummer = nullptr;
    /** The control module's strum sequencer; it sets this when it is built. */
    NXSequencer* sequencer = nullptr;
    /** Set by the processor once it has built the control module; a state's articulation and hand
        position are applied through it. */
    QOMLocalCtrlModule* ctrlModule = nullptr;
    KRLocalPluginController* controller;
    /** Audio thread: stops a playing riffer and shows its switch off, whatever is being loaded. */
    void stopRiffer();

private:
    /** One change as the dispatcher derives it once for the effect of its id. */
    struct Change
    {
        int id;
        float value;
        int whole;
        bool on;
        float previous;
    };
    using Effect = void (QOMParameterList::*)(const Change&);

    void doSetParameter(int id, float value);
    void buildParameters();
    void createPresetManagers();
    void fillSharedState();
    void applyPan(const Change& change);
    void applyChordMode(const Change& change);
    void applyChordSlotPart(const Change& change);
    void applyChordIndex(const Change& change);
    void applyStrumHumanisation(const Change& change);
    void applyStrumToggle(const Change& change);
    void applyTranspose(const Change& change);
    void transposeBankOneStep(bool up);
    void applySequencerSync(const Change& change);
    void applySequencerSwing(const Change& change);
    void applySequencerGrid(const Change& change);
    void applyPatternIndex(const Change& change);
    void applyTempoMode(const Change& change);
    void applySequencerPlay(const Change& change);
    /** Stops the sequencer and the strummer; then starts the sequencer again from the host position. Audio thread. */
    void restartSequencer(bool play);
    /** The grid from the global settings (sync on) or the current pattern's. */
    void applySequencerGridFromSettings();
    /** The sequencer's notes that select the current chord, under the sequencer's lock, tried only:
        false when the export holds it. Audio thread, or before audio runs. */
    bool fillSequencerChordNotes() noexcept;
    /** The strummer and the sequencer follow the chord mode and slot: at once on the audio thread
        (or before audio runs), else at the start of the next block. */
    void followChordSelection() noexcept;
    /** Raised by followChordSelection off the audio thread; the next block follows the selection. */
    std::atomic<bool> chordSelectionMoved { false };
    /** The ids whose effects only re-read their settings into the sequencer's clock, the strings'
        tuning or the hand's position, all the audio thread's: changed on another thread while audio runs, they take
       effect at the start of the next block, with the value then stored. */
    static constexpr std::array<int, 14> audioThreadSettings { QOMParamId::sequencerSync,
                                                               QOMParamId::sequencerSwing,
                                                               QOMParamId::sequencerQuantize,
                                                               QOMParamId::sequencerTimeSig,
                                                               QOMParamId::patternIndex,
                                                               QOMParamId::tempoMode,
                                                               QOMParamId::firstStringTuning,
                                                               QOMParamId::firstStringTuning + 1,
                                                               QOMParamId::firstStringTuning + 2,
                                                               QOMParamId::firstStringTuning + 3,
                                                               QOMParamId::firstStringTuning + 4,
                                                               QOMParamId::firstStringTuning + 5,
                                                               QOMParamId::capo,
                                                               QOMParamId::capoLogic };
    /** Raised per entry of audioThreadSettings, and any of them, until the next block applies them. */
    std::array<std::atomic<bool>, audioThreadSettings.size()> settingMoved {};
    std::atomic<bool> anySettingMoved { false };
    /** True when the change was left to the next block. */
    bool deferToAudioThread(int id) noexcept;
    void applyMovedSettings() noexcept;
    /** Quarter notes per step unit: the host's tempo, or the pattern's, by the speed setting. */
    double sequencerInterval() const;
    int currentPatternSlot() const;
    bool isRunning(const NXClock* clock) const;
    /** Commits a read pattern into the current slot, under the sequencer's lock. */
    juce::Result commitPattern(NXSEQPattern pattern, const juce::XmlElement& element);
    // The riffer's cases (QOMParameterListRiff.cpp).
    void registerRiffEffects();
    void applyRiffSetting(const Change& change);
    void applyRiffSync(const Change& change);
    void applyRiffPlay(const Change& change);
    double riffInterval() const;
    /** Stops the riffer; then starts it again from the host position. Audio thread. */
    void restartRiffer(bool play);
    void applyCapo(const Change& change);
    /** The capo the hand's position last moved with: a capo change moves the hand by the difference,
        however many changes one block takes at once. */
    int handCapo = 0;
    void applyCapoLogic(const Change& change);
    void applyDoublingWidth(const Change& change);
    void applyDoublingToggle(const Change& change);
    void applyPitchBend(const Change& change);
    void applyVibrato(const Change& change);
    void applyStringTuning(const Change& change);
    void applyHoldPedal(const Change& change);
    void applyModRange(const Change& change);
    void applyModRate(const Change& change);
    void applyAutoMod(const Change& change);
    void applyCycleMode(const Change& change);
    void applyMasterTune(const Change& change);
    void applyMaxVoices(const Change& change);
    void applyVelocitySensitivity(const Change& change);
    /** Prepared for playback and not restoring a state: a change may then also play or cut sounds. */
    bool actsOnSound() const noexcept { return firstPreparation != 0 && !loading; }
    /** Plays the effect sound of a sample group at velocity 80, past the control module, at the end
        of the next block. */
    void queueSampleGroup(int group);
    void queueCommand(NXCtrlMsg::Type type);
    /** Every sounding voice starts its release, as a note-off does; on the audio thread at the end
        of the next block. */
    void releaseSoundingVoices();
    // The tab player (QOMParameterListTab.cpp).
    void registerTabEffects();
    std::array<NXChordMailbox, QOMParamId::chordSlotCount> chordMailboxes;
    /** Loads a tab file named by a state; true when it became the current song. */
    bool loadTabFromState(const juce::File& file);
    /** Written by state restores and the controller's timer, never by the audio thread. */
    mutable std::mutex pendingTabLock;
    juce::String pendingTabPath;
    void applyTabSync(const Change& change);
    void applyTabPlay(const Change& change);
    void applyTabFollowsHost(const Change& change);
    void applyTabTrack(const Change& change);
    // The amp module and its output channels (QOMAmpCabinetParameters.cpp).
    void registerAmpEffects();
    void applyCabinetSelection(const Change& change);
    void applyAmpEnabled(const Change& change);
    void applyChannelPan(const Change& change);
    void applyDIDelay(const Change& change);
    void applyChannelGain(const Change& change);
    void applyChannelInversion(const Change& change);
    void applyChannelSolo(const Change& change);
    void applyChannelMute(const Change& change);
    // The effects rack (QOMEffectsParameters.cpp).
    void registerEffectsParameters();
    void applyEffectsSwitch(const Change& change);
    void applyCompressorSetting(const Change& change);
    void applyEqSetting(const Change& change);
    void applyDelaySetting(const Change& change);
    void applyReverbSetting(const Change& change);
    void storeFlag(int id, bool on);
    // The pedal module in front of the amp models (QOMPedalParameters.cpp).
    void registerPedalEffects();
    void applyAmpPedalAssignment(const Change& change);
    void applyPreODSwitch(const Change& change);
    void applyJazzPreODSwitch(const Change& change);
    void applyPreODType(const Change& change);
    void applyChampKnob(const Change& change);
    /** Pedal choice and the module's switch, applied at the audio thread's next frame. */
    void selectPedal(int k);
    void setPedalModuleOn(bool on);
    /** Posts the knob's value and records it as recordId's value (none for -1). */
    void setPedalKnob(SingleValueControl& knob, float v, int recordId);
    // The amp model choice and the heads' knobs and switches (QOMAmpHeadParameters.cpp).
    void registerAmpHeadEffects();
    void applyAmpType(const Change& change);
    void applyHeadKnob(const Change& change);
    void applyJazzOrTwangSetting(const Change& change);
    void applyDoubleKnob(const Change& change);
    // The channels and modes of the two channel amps (QOMAmpChannelParameters.cpp).
    void registerAmpChannelEffects();
    void applyTripleParameter(const Change& change);
    void applyDoubleChannelParameter(const Change& change);
    /** The channel logic of amp 4 or 5: its stored channel id and the id of its channel-1 mode
        (channels 2 and 3 follow below it) choose the pedal preset. */
    void applyChannelPreOverdrive(int amp, int channelId, int channel1ModeId);
    /** Moves the control module's hand and playing window; the module keeps it within its limits. */
    void moveHand(int fret);
    void loadArticulation(const juce::String& name);
    /** The hand position a state names, kept between the capo and the highest position. */
    void loadPosition(int fret);
    /** Takes a reverb preset's impulse response path when it names a usable file (true), or
        nothing and says why (false). */
    bool takeUserImpulseResponse(const juce::String& path);
    /** After a preset or a state: the user type whose response is missing (its file refused, or an
        older state that names none while the instance has none) falls back to the built-in room and
        says so. */
    void keepReverbAudible(bool responseMissing);
    /** The controller map of a new instance: bender, wheel, volume, pan and sustain pedal. */
    void assignDefaultControllers();
    void writeLearnRows(juce::XmlElement& state) const;
    bool readLearnRow(const juce::XmlElement& row);

    std::vector<std::unique_ptr<NXParam>> paramObjects;
    /** What a change of each id does beyond storing its value; null where it only stores. */
    std::array<Effect, numParameters> effects {};
    /** The mutes of Mic1, Mic2, Room and DI as last set by hand, restored when no channel is soloed. */
    std::array<bool, 4> rememberedMutes {};
};
