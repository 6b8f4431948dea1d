// Riff files come from users, presets and saved states: any bytes must load as a riff or be
// refused, never crash or hang; what loads must play, export and save again.
#include "FuzzProcessor.h"
#include "base/NXSafeXml.h"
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
    if (document == nullptr)
        return 0;
    params.loadRiffFromXml(document.get());
    QOMParameterList::createRiffXml(params.riff);
    zorvfuzz::playRiff(*processor);
    processor->getControlModule().riffer.generateFile();
    return 0;
}
