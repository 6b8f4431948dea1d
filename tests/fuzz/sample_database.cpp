// A sample library's configuration files come from a folder the user points us at. The fuzzed bytes
// are the database XML, encoded as the library does, beside real packed files of a small set. A set
// that loads is then played: every zone of every group once, in each cycle mode, alone and doubled,
// so that what the database says about cycles and ranges reaches the voices.
#include "FuzzEnvironment.h"
#include "ZorvDBConfig.h"
#include "ZorvLibraryMaker.h"
#include "base/NXSafeXml.h"
#include "engine/NXGroup.h"
#include "engine/NXInstrument.h"
#include "engine/NXSamplePool.h"
#include <algorithm>

namespace
{
juce::File library;
std::unique_ptr<NXInstrument> instrument;

void playEveryZone()
{
    float left[64], right[64];
    float* outputs[] = { left, right };
    for (int mode = 0; mode < 3; ++mode)
        for (const bool doubled : { false, true })
        {
            instrument->cycleMode = mode;
            instrument->doubling = doubled;
            for (const auto& group : NXSamplePool::getInstance()->getGroups())
                for (const auto& zone : group->zones)
                {
                    NXCtrlMsg msg;
                    msg.type = NXCtrlMsg::NoteOn;
                    msg.ext.group = group->id;
                    msg.ext.note = zone->noteLow;
                    msg.ext.velocity = std::clamp(zone->velHigh, 1, 127);
                    instrument->voiceModule.configVoices(msg);
                }
            instrument->renderBlock(outputs, 2, 64);
            instrument->voiceModule.stopAllVoices();
        }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    library = zorvfuzz::initialise().getChildFile("library");
    ZorvMakeOptions options;
    options.tagged = true;
    options.sets = { "ZORVNk" };
    ZorvLibraryMaker::make(library, options);
    instrument = std::make_unique<NXInstrument>(512, NXSamplePool::getInstance(), nullptr, 16, false);
    instrument->name = "ZORVNk";
    instrument->setSampleRate(44100.0f);
    instrument->setSamplesPerBlock(64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input is the configuration's XML text, encoded here as the library stores it; bytes that are
    // not strict UTF-8 make no text to encode (the loader's own check meets them in library_config).
    if (!NXSafeXml::isStrictUtf8(data, size))
        return 0;
    const auto xml = juce::String::fromUTF8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const auto config = library.getChildFile(ZorvDBConfig::fileNameFor("ZORVNk"));
    config.replaceWithText(ZorvDBConfig::encode(xml));
    auto& pool = *NXSamplePool::getInstance();
    if (pool.addDB(config.getFullPathName().toStdString(), "ZORVNk", 512, instrument.get()) != 0)
        return 0;
    playEveryZone();
    pool.removeDB("ZORVNk");
    return 0;
}
