#pragma once
// The object the plug-in framework creates once per instance; it owns everything the instance has.
//
// Threads: the constructor and destructor run on the host's creation thread; processBlock on the
// audio thread; the NXPluginExtAPI calls on the threads their comments name; run() is the instance's
// sample-loading thread. Members are declared in construction order; teardown runs in reverse.

#include "base/KRLocalPluginController.h"
#include "base/NXMidiKeyboardState.h"
#include "base/NXPluginExtAPI.h"
#include "dsp/effects/NXFxModuleV1.h"
#include "dsp/stage/NXGuitarAmpModule.h"
#include "engine/NXInstrument.h"
#include "guitar/QOMLocalCtrlModule.h"
#include "guitar/ZORVConfigurator.h"
#include "params/QOMParameterList.h"
#include "shell/NXHeapReturn.h"
#include "shell/NXHostKind.h"
#include "shell/NXHostReports.h"
#include <atomic>
#include <juce_audio_processors/juce_audio_processors.h>
#include <mutex>

class NXSamplePool;

class Zorv3AudioProcessor : private NXHeapReturn,
                            public juce::AudioProcessor,
                            public juce::Thread,
                            public NXPluginExtAPI,
                            public juce::ChangeBroadcaster
{
public:
    /** What an instance is made for: a host plays it; a build step only reads its description (the
        LV2 bundle's), and such an instance loads no sample library and no tab. */
    enum class Purpose
    {
        playing,
        describing
    };

    explicit Zorv3AudioProcessor(Purpose purpose = Purpose::playing);
    ~Zorv3AudioProcessor() override;

    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    /** LV2: the host activates the instance before it first runs it; the first activation prepares
        it with the details the host gave when it instantiated it. */
    void activateLv2();
    void releaseResources() override { audioPrepared = false; }
    /** Any thread: whether the host has prepared the instance for playback and not released it,
        so that blocks come and the audio thread serves the controller's queue. */
    bool isAudioRunning() const noexcept { return audioPrepared.load(std::memory_order_acquire); }
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    /** Stereo out, and the stereo input the processor declares or none: an instrument renders two
        channels, and a host offered more would route silence to all of them. */
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    const juce::String getName() const override { return "Kestro Zorv"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    /** The one program: hosts list it (VST3's program list) and validators want it named. */
    const juce::String getProgramName(int index) override { return index == 0 ? "Default" : juce::String(); }
    void changeProgramName(int, const juce::String&) override {}
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    // NXPluginExtAPI
    void setParameterFromGUI(int id, float value) override;
    void setParameterFromAudio(int id, float value) override;
    NXMidiKeyboardState& getKeyboardState() override { return keyboardState; }
    bool setInstDir(const juce::String& folder) override;
    bool saveStateToFile(const juce::String& path) override;
    bool loadStateFromFile(const juce::String& path) override;
    void suspendAudioIO(bool shouldSuspend) override { suspendProcessing(shouldSuspend); }
    bool isAudioIOSuspended() const override { return isSuspended(); }
    bool isHostNonRealtime() override { return isNonRealtime(); }
    void updateBpm(double tempo, int denominator) override;
    bool isVst3Host() const override { return hostKind.isVst3(); }
    void beginParameterGesture(int id) override;
    void endParameterGesture(int id) override;

    /** The sample-loading thread: loads the common and the selected set while audio is suspended. */
    void run() override;
    /** Switches the instance to a sample set; the load itself runs on the loading thread, once the
        host has prepared the instance or the editor has opened. */
    void changeDB(const std::string& setName, bool removeOld);
    /** Releases this instance's references on its sets. */
    void unloadInst();
    /** For tools that use the instance without a host: loads the set it was given, as a host's
        preparation would, and sleeps until the load has ended. */
    void waitUntilLoaded();
    /** A failed load in words: whether the file the loader stopped at is missing, unreadable or
        damaged, the file, and the loader's code. */
    static juce::String describeLoadProblem(int code, const juce::String& file);

    NXInstrument& getInstrument() noexcept { return instrument; }
    QOMParameterList& getParameterList() noexcept { return parameterList; }
    QOMLocalCtrlModule& getControlModule() noexcept { return controlModule; }
    KRLocalPluginController& getController() noexcept { return controller; }
    /** The last load's result; empty while a load runs, unless it outlasts the wait of an offline
        render, which it then says. */
    juce::String getLoadStatusText() const;
    /** Any thread: the sample set this instance plays or loads; a host's restore may change it while
        the editor reads it. */
    std::string getSampleSetName() const;
    /** Any thread: why the host's last state was refused, or what of it could not come back as saved;
        empty when it all came back. The editor shows it; a new notice also goes to the log. */
    juce::String getStateNotice() const;
    /** True while a sample set loads: blocks render silence (or, rendering offline, wait for it). */
    bool isLoadingSuspended() const noexcept { return loadingSuspended.load(std::memory_order_acquire); }
    /** Longest time a non-realtime block waits for a running load before it gives up to silence. */
    void setOfflineLoadWait(int milliseconds) noexcept { offlineLoadWaitMs = milliseconds; }

    /** The host's kind decides how parameter changes are reported; replaceable to exercise every format. */
    const NXHostKind& getHostKind() const noexcept { return hostKind; }
    void setHostKind(const NXHostKind& kind) noexcept { hostKind = kind; }
    /** Message thread: tells the host now of the changes the audio thread made (a timer does it too). */
    void flushHostReports() { hostReports.flush(); }

private:
    struct Transport
    {
        double bpm = 120.0;
        int numerator = 4;
        int denominator = 4;
        double ppqPosition = 0.0;
        bool playing = false;
    };

    static BusesProperties stereoBuses();
    /** One block, with the host's cancellation of the audio thread held off around it. */
    void renderBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages);
    bool readTransport(Transport& transport);
    void followHostTransport(const Transport& transport, bool hasPosition);
    void rebaseClocks(double ppq);
    void followTabToHost(const Transport& transport);
    void buildEventList(const juce::MidiBuffer& midiMessages);
    void runOutputStage(juce::AudioBuffer<float>& buffer);
    /** Runs the amp and the effects on the mixed layers, unless both rest (see restingFrames). */
    void runAmpAndEffects(juce::AudioBuffer<float>& buffer);
    void deliverMidiOut(juce::MidiBuffer& midiMessages);
    /** Tells the host of a parameter change it must not hand back, inside a change gesture when asked. */
    void reportToHost(int id, float normalisedValue, bool withGesture);
    void loadDefaults();
    void announceHostValues();
    void chooseTuneFile(const std::string& setName);
    int loadSet(const juce::String& folder, const std::string& setName);
    void applyTunings();
    void suspendForLoading();
    /** Stops the timers that serve the window and the host before the members they use go. */
    void stopMessageThreadWork();
    void setLoadingSuspension(bool suspended);
    /** Non-realtime only: sleeps until the running load ends; false when it outlasts the bound. */
    bool waitForLoadInRender() noexcept;
    /** Offline only: waits (bounded) until the plate-current tables being read are in place. */
    void waitForTablesInRender() noexcept;
    bool confirmInstDirChange(const juce::String& folder);
    /** Sleeps until a running load has ended. */
    void waitForLoadingThread() const;
    /** From the host's first preparation (or the editor) on, sets load; a set asked for before
        then loads now. */
    void allowLoading();
    void startLoad(const std::string& setName, bool removeOld);
    /** Gives the running load the tune file to apply at its end; false when it has applied its
        own already (then the caller applies this one). */
    bool handTuneFileToLoad(const juce::String& path);

    NXHostKind hostKind; // read by the host parameters: declared before they exist
    /** The last load's verdict: the host's thread clears it when a load starts, the loading thread
        writes it, and the editor paints it on the message thread, all without the others waiting
        for a load to end: each reads or writes it whole under its lock. */
    juce::String lastLoadStatus() const;
    void setLoadStatusText(const juce::String& text);
    void setSampleSetName(const std::string& name);
    mutable juce::CriticalSection loadStatusLock;
    juce::String loadStatusText;
    /** Set on the host's thread, read by the editor. */
    void setStateNotice(const juce::String& notice);
    mutable juce::CriticalSection stateNoticeLock;
    juce::String stateNotice;
    // The references this instance holds in the shared pool: it releases exactly these, never one
    // that another instance holds (a set whose load failed here may be loaded by another).
    bool holdsOwnSet = false;
    bool holdsCommonSet = false;
    /** The set a load that keeps the old one (removeOld not set) releases once the new one is in. */
    std::string setToRelease;
    NXMidiKeyboardState keyboardState;
    int bufferSize;
    NXSamplePool* samplePool;
    NXInstrument instrument;
    KRLocalPluginController controller;
    QOMParameterList parameterList;
    ZORVConfigurator configurator;
    QOMLocalCtrlModule controlModule;
    NXFxModuleV1 fxModule;
    NXGuitarAmpModule ampModule;
    // Last: its timer reports through the members above and must stop before they go.
    NXHostReports hostReports;

    std::mutex changeDBLock;
    // The tune file a load applies once its set is in: the host's thread may choose another one
    // while the set loads.
    std::mutex tuneFileOfLoadLock;
    juce::String tuneFileOfLoad;
    bool tunedByLoad = false;
    // Under changeDBLock. Until the host prepares the instance nothing loads: a host that only scans
    // it (instantiates, asks its state and destroys it) loads nothing, and a state restored before
    // then loads only its own set.
    bool loadingAllowed = false;
    bool loadDeferred = false;
    /** An instance made only for its description never loads. */
    const bool describingOnly;
    /** LV2: set by the host's first activation. */
    bool lv2Activated = false;
    /** Set while setStateInformation applies the host's own state. */
    std::atomic<bool> restoringHostState { false };
    std::atomic<bool> audioPrepared { false };
    // The loading suspension is our own switch, not the framework's: the format wrappers skip a
    // block that the framework's switch suspends, so an offline render could not wait for the load.
    std::atomic<bool> loadingSuspended { false };
    std::atomic<bool> offlineWaitExpired { false };
    std::atomic<int> offlineLoadWaitMs { 60000 };
    /** Audio thread: frames in a row whose layers were silent and whose amp and effects output stayed
        below the resting level. */
    juce::int64 quietFrames = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Zorv3AudioProcessor)
};
