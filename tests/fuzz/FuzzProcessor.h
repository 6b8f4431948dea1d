#pragma once
// One prepared processor per fuzz target, built on first use, for targets that feed a reader of
// the parameter list: the chord bank and pattern readers act as they do once a host has prepared.

#include "FuzzEnvironment.h"
#include "shell/Zorv3AudioProcessor.h"

namespace zorvfuzz
{
inline Zorv3AudioProcessor& preparedProcessor()
{
    static Zorv3AudioProcessor* processor = []
    {
        initialise();
        auto* made = new Zorv3AudioProcessor(); // never deleted: libFuzzer leaves through exit()
        made->waitUntilLoaded();
        made->getParameterList().firstPreparation = 1;
        return made;
    }();
    return *processor;
}
} // namespace zorvfuzz
