// Preset files come from users and from other people's folders: any bytes, as any preset kind, must
// apply or be refused, never crash. The first byte picks the kind; the rest is the file.
#include "FuzzProcessor.h"
#include "engine/NXSamplePool.h"

namespace
{
struct Kind
{
    PresetType type;
    const char* extension;
};
constexpr Kind kinds[] = { { PresetFXComp, ".fxcompstate" }, { PresetFXEcho, ".fxechostate" },
                           { PresetFXEQ, ".fxeqstate" },     { PresetFXReverb, ".fxreverbstate" },
                           { PresetAmp, ".gamp" },           { PresetGlobal, ".zorvstate" },
                           { PresetTune, ".ZORVNk" } };

juce::File scratchFolder()
{
    static const juce::File folder = []
    {
        auto made = zorvfuzz::initialise().getChildFile("preset-file");
        made.createDirectory();
        return made;
    }();
    return folder;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zorvfuzz::preparedProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    auto& processor = zorvfuzz::preparedProcessor();
    auto& params = processor.getParameterList();
    const auto& kind = kinds[data[0] % std::size(kinds)];
    const auto file = scratchFolder().getChildFile(juce::String("input") + kind.extension);
    file.replaceWithData(data + 1, size - 1);
    if (kind.type == PresetTune)
        NXSamplePool::getInstance()->loadTuning(file.getFullPathName().toStdString());
    else if (kind.type == PresetAmp)
        params.loadAmpPreset(file.getFullPathName());
    else if (kind.type == PresetGlobal)
        params.getGlobalPresetManager().loadPreset(file.getFullPathName());
    else
        params.loadFXPreset(file.getFullPathName(), kind.type);
    // What was applied must list and save again.
    PresetInfo listed;
    NXPresetManager::updatePresetInfo(listed, file);
    params.createPresetXml(kind.type == PresetTune || kind.type == PresetGlobal ? PresetAmp : kind.type);
    return 0;
}
