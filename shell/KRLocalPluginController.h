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

    explicit KRLocalPluginController(Zorv3AudioProcessor* owner);
    ~KRLocalPluginController() override;

    void processProcUpdate() override;
    void processGuiUpdate() override;

private:
    /** The tab transport commands (18..26); false for a code of another kind. */
    bool runTabCommand(const NXCtrlMsg& msg);
};
