#pragma once
#include "shell/NXPluginController.h"

/** The product's controller: 24 refresh flags, and the commands the pages send. */
class KRLocalPluginController : public NXPluginController
{
public:
    static constexpr int numRefreshFlags = 24;
    /** Commands: the strum sequencer's play switch on and off. */
    static constexpr int32_t sequencerOnCommand = 6;
    static constexpr int32_t sequencerOffCommand = 7;
    /** Refresh request: a strum pattern was loaded. */
    static constexpr int patternLoadedFlag = 18;
    /** Refresh requests of the state and preset loaders: a tab file, the sample set, the EQ view,
        the effects view, the amp view (no refresh of its own) and the fretboard. */
    static constexpr int tabLoadedFlag = 11;
    static constexpr int sampleSetFlag = 19;
    static constexpr int eqViewFlag = 20;
    static constexpr int fxViewFlag = 21;
    static constexpr int ampViewFlag = 22;
    static constexpr int fretboardFlag = 15;

    explicit KRLocalPluginController(Zorv3AudioProcessor* owner);
    ~KRLocalPluginController() override;

    void processProcUpdate() override;
    void processGuiUpdate() override;
};
