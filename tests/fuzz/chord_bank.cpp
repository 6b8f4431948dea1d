// Chord bank files come from users and presets: any bytes must load as a bank or be refused,
// never crash, and what loads must play and save again.
#include "FuzzProcessor.h"
#include "base/NXSafeXml.h"
#include "params/QOMParamIds.h"

namespace
{
/** Strums each chord of the bank as the audio thread plays it, a block after each. */
void strumBank(Zorv3AudioProcessor& processor)
{
    auto& strummer = processor.getControlModule().strummer;
    const NXChordV1* before = strummer.chord;
    for (int slot = 0; slot < NXChordFile::slotCount; ++slot)
    {
        strummer.chord = &processor.getParameterList().playedChords[static_cast<size_t>(slot)];
        strummer.init(NXStrummer::StrumDown, false, 100, false, false);
        while (!strummer.onHit())
            continue;
        zorvfuzz::playStep(processor);
    }
    strummer.chord = before;
    processor.getInstrument().reset();
}
} // namespace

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
        {
            params.createChordsXml(params.chordFile);
            strumBank(*processor);
        }
    // Transposing what loaded moves drawn frets: they must stay frets.
    params.setParameter(QOMParamId::bankTranspose, static_cast<float>(size % 12));
    return 0;
}
