// Chord bank files come from users and presets: any bytes must load as a bank or be refused,
// never crash, and what loads must save again.
#include "FuzzProcessor.h"
#include "guitar/QOMParamIds.h"
#include "shell/NXSafeXml.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zorvfuzz::preparedProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* processor = &zorvfuzz::preparedProcessor();
    auto& params = processor->getParameterList();
    if (auto document = NXSafeXml::parse(data, size))
        if (params.loadChordsFromXml(*document).wasOk())
            params.createChordsXml(params.chordFile);
    // Transposing what loaded moves drawn frets: they must stay frets.
    params.setParameter(QOMParamId::bankTranspose, static_cast<float>(size % 12));
    return 0;
}
