// Strum pattern files come from users and presets: any bytes must load as a pattern or be refused,
// never crash; what loads must play, export and save again.
#include "FuzzProcessor.h"
#include "base/NXSafeXml.h"
#include "music/NXSequencer.h"
#include "params/QOMParamIds.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zorvfuzz::preparedProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* processor = &zorvfuzz::preparedProcessor();
    auto& params = processor->getParameterList();
    auto document = NXSafeXml::parse(data, size);
    if (document == nullptr || params.loadPatternFromXml(*document).failed())
        return 0;
    auto& sequencer = processor->getControlModule().sequencer;
    params.setParameter(QOMParamId::sequencerSync, 0.0f); // the pattern's own grid and tempo
    QOMParameterList::createPatternXml(params.patterns[0]);
    // Two loops of steps, through the guitar logic and the voices.
    for (int n = 0; n < 2 * sequencer.stepCount; ++n)
    {
        sequencer.eventIndex = n;
        sequencer.onHit();
        zorvfuzz::playStep(*processor);
    }
    processor->getInstrument().reset();
    sequencer.generateFile();
    return 0;
}
