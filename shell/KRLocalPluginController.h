#pragma once
#include "shell/NXPluginController.h"

/** The product's controller: 24 refresh flags, and the commands the pages send. */
class KRLocalPluginController : public NXPluginController
{
public:
    static constexpr int numRefreshFlags = 24;

    explicit KRLocalPluginController(Zorv3AudioProcessor* owner);
    ~KRLocalPluginController() override;

    void processProcUpdate() override;
    void processGuiUpdate() override;
};
