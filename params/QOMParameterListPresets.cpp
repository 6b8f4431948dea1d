// Effect, amp and global preset files of the parameter list, and the state file. Every file is
// outside input: it is parsed whole and checked before anything changes, and a refused file leaves
// every parameter as it was. Writes go to a temporary file that then replaces the target, so a
// failed save never damages the preset it was meant to replace.

#include "base/KRLocalPluginController.h"
#include "base/LocalAppInfo.h"
#include "base/NXSafeFile.h"
#include "base/NXSafeXml.h"
#include "dsp/effects/NXFxModuleV1.h"
#include "engine/NXInstrument.h"
#include "engine/NXSamplePool.h"
#include "music/NXConstants.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include <cstring>
#include <map>

namespace
{
namespace id = QOMParamId;

struct PresetRange
{
    const char* tag;
    int first;
    int last;
};

/** Root tag and parameter range of the effect preset kinds 1 to 4. */
const PresetRange* effectRange(PresetType kind)
{
    static const PresetRange compressor { "Compressor", id::compressorOn, id::compressorDetectorRelease };
    static const PresetRange delay { "Delay", id::delayOn, id::delayLastLowCutFrequency };
    static const PresetRange eq { "EQ", id::eqOn, id::lastEq };
    static const PresetRange reverb { "Reverb", id::reverbOn, id::reverbSend };
    switch (kind)
    {
    case PresetFXComp:
        return &compressor;
    case PresetFXEcho:
        return &delay;
    case PresetFXEQ:
        return &eq;
    case PresetFXReverb:
        return &reverb;
    default:
        return nullptr;
    }
}

bool isAmpPresetId(int paramId)
{
    return (paramId >= id::ampEnabled && paramId <= id::cabinetDIInverted) ||
           (paramId >= id::firstChannelSolo && paramId <= id::lastPedal);
}

/** Largest preset file we read: a whole state is about a hundred kilobytes. */
constexpr size_t maxPresetBytes = 4 * 1024 * 1024;

std::unique_ptr<juce::XmlElement> readPreset(const juce::String& path)
{
    if (!juce::File::isAbsolutePath(path))
        return nullptr;
    return NXSafeXml::parseFile(juce::File(path), maxPresetBytes);
}

juce::Result writePreset(const juce::XmlElement& root, const juce::File& file)
{
    if (file.getFileNameWithoutExtension().isEmpty() || file.isDirectory())
        return juce::Result::fail("Not a file name to save under: " + file.getFullPathName());
    return NXSafeFile::replaceWithXml(file, root);
}

/** A regular file (no folder, device or link), named .wav, RIFF WAVE, of at most maxImpulseResponseBytes. */
bool isUsableImpulseResponse(const juce::File& file)
{
    if (!NXSafeXml::isRegularFile(file) || file.isSymbolicLink() || !file.hasFileExtension("wav") ||
        file.getSize() < 44 || file.getSize() > QOMParameterList::maxImpulseResponseBytes)
        return false;
    char header[12] {};
    juce::FileInputStream stream(file);
    return stream.openedOk() && stream.read(header, sizeof(header)) == sizeof(header) &&
           std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "WAVE", 4) == 0;
}

/** The label of a sample set for the preset lists: the set name without the product's prefix. */
juce::String libraryLabel(const juce::String& setName, const juce::String& appName)
{
    const auto& labels = QOMParameterList::libraryLabels();
    const auto found = labels.find(setName.substring(appName.length()).toLowerCase());
    return found != labels.end() ? found->second : juce::String();
}
} // namespace

const std::map<juce::String, juce::String>& QOMParameterList::libraryLabels()
{
    static const std::map<juce::String, juce::String> labels {
        { "nk", "Neck" },        { "bg", "Bridge" },        { "md", "Middle" }, { "bt", "Neck+Bridge" },
        { "nm", "Neck+Middle" }, { "mb", "Middle+Bridge" }, { "pk", "Pick" },   { "fg", "Finger" },
    };
    return labels;
}

void QOMParameterList::getParametersXml(juce::XmlElement& parent, int first, int last) const
{
    for (int paramId = std::max(first, 0); paramId <= last && isParameterId(paramId); ++paramId)
    {
        auto* row = parent.createNewChildElement("Parameter");
        row->setAttribute("Name", params[static_cast<size_t>(paramId)]->shortName);
        row->setAttribute("Value", static_cast<double>(getParameter(paramId)));
    }
}

std::unique_ptr<juce::XmlElement> QOMParameterList::createXmlForReverb() const
{
    auto root = std::make_unique<juce::XmlElement>("Reverb");
    getParametersXml(*root, id::reverbOn, id::reverbSend);
    root->createNewChildElement("third_IR")->setAttribute("path", reverbUserIRPath);
    return root;
}

std::unique_ptr<juce::XmlElement> QOMParameterList::createPresetXml(PresetType kind) const
{
    if (kind == PresetFXReverb)
        return createXmlForReverb();
    if (const auto* range = effectRange(kind))
    {
        auto root = std::make_unique<juce::XmlElement>(range->tag);
        getParametersXml(*root, range->first, range->last);
        return root;
    }
    auto root = std::make_unique<juce::XmlElement>("amp");
    root->setAttribute("Ver", "3.2.0");
    for (int paramId = 0; paramId < numParameters; ++paramId)
        if (isAmpPresetId(paramId))
        {
            auto* row = root->createNewChildElement("Parameter");
            row->setAttribute("Name", params[static_cast<size_t>(paramId)]->shortName);
            row->setAttribute("Value", convertParameterToString(paramId, getParameter(paramId)));
            row->setAttribute("Index", paramId);
        }
    return root;
}

void QOMParameterList::loadParameters(const juce::XmlElement& element, int first, int last)
{
    const auto name = element.getStringAttribute("Name");
    for (int paramId = std::max(first, 0); paramId <= last && isParameterId(paramId); ++paramId)
        if (params[static_cast<size_t>(paramId)]->shortName == name)
        {
            setParameterAndNotifyHostAndUI(paramId, static_cast<float>(element.getDoubleAttribute("Value")));
            return;
        }
}

void QOMParameterList::loadXmlForReverb(const juce::XmlElement* first)
{
    std::optional<bool> refused; // none: the preset names no response
    for (const auto* element = first; element != nullptr; element = element->getNextElement())
    {
        if (element->getTagName().equalsIgnoreCase("Parameter"))
            loadParameters(*element, id::reverbOn, id::reverbSend);
        else if (element->getTagName().equalsIgnoreCase("third_IR"))
            refused = !takeUserImpulseResponse(element->getStringAttribute("path"));
    }
    keepReverbAudible(refused.value_or(reverbUserIRPath.isEmpty()));
}

bool QOMParameterList::takeUserImpulseResponse(const juce::String& path)
{
    const juce::File file(path);
    // A preset names any path it likes: only a regular WAV file of a sensible length is taken.
    if (path.isEmpty() || isUsableImpulseResponse(file))
    {
        reverbUserIRPath = path;
        reverbUserIRMessage = {};
        // The effects worker reads the file and reloads the response, off the audio thread; a file
        // it cannot use keeps the current response and leaves the reason in the reverb's status.
        if (path.isNotEmpty() && fxModule != nullptr)
            fxModule->reverb.loadUserIR(path);
        return true;
    }
    reverbUserIRMessage =
        juce::String(file.existsAsFile() ? "The reverb's own impulse response is not a usable WAV file"
                                         : "The reverb's own impulse response was not found") +
        ", the previous one stays: " + path;
    juce::Logger::writeToLog(reverbUserIRMessage);
    return false;
}

void QOMParameterList::keepReverbAudible(bool responseMissing)
{
    // The user type without the response it was saved with would play the previous type's response
    // at the user type's gain, some 11 dB quieter than it was: a built-in room stands in, and says
    // so. A state that names an empty path had no response of its own: it comes back as it was.
    if (!responseMissing || static_cast<int>(getParameter(id::reverbType)) != NXReverbV1::userType)
        return;
    setParameterAndNotifyHostAndUI(id::reverbType, 0.0f);
    reverbUserIRMessage =
        (reverbUserIRMessage.isNotEmpty() ? reverbUserIRMessage + "; "
                                          : juce::String("The reverb names no impulse response of its own; ")) +
        "the reverb plays the built-in Room instead";
    juce::Logger::writeToLog(reverbUserIRMessage);
}

bool QOMParameterList::loadFXPreset(const juce::String& path, PresetType kind)
{
    const auto* range = effectRange(kind);
    const auto root = readPreset(path);
    if (range == nullptr || root == nullptr || !root->getTagName().equalsIgnoreCase(range->tag))
        return false;
    if (kind == PresetFXReverb)
        loadXmlForReverb(root->getFirstChildElement());
    else
    {
        NXEQBatch eqBatch(kind == PresetFXEQ && fxModule != nullptr ? &fxModule->eq : nullptr);
        for (const auto* child : root->getChildIterator())
            if (child->getTagName().equalsIgnoreCase("Parameter"))
                loadParameters(*child, range->first, range->last);
    }
    if (controller != nullptr && (kind == PresetFXEcho || kind == PresetFXEQ))
        controller->raiseRefreshFlag(kind == PresetFXEQ ? KRLocalPluginController::eqViewFlag
                                                        : KRLocalPluginController::fxViewFlag);
    return true;
}

bool QOMParameterList::loadAmpPreset(const juce::String& path)
{
    const auto root = readPreset(path);
    if (root == nullptr)
        return false;
    loading = true;
    for (const auto* child : root->getChildIterator())
        if (child->getTagName().equalsIgnoreCase("Parameter"))
        {
            const auto found = nameMap.find(child->getStringAttribute("Name").toLowerCase());
            if (found != nameMap.end() && isAmpPresetId(found->second))
                setParameterAndNotifyHostAndUI(found->second, convertStringToParameter(*child, found->second));
        }
    updateAmpChannelStatus();
    loading = false;
    if (controller != nullptr)
        controller->raiseRefreshFlag(KRLocalPluginController::ampViewFlag);
    return true;
}

juce::Result QOMParameterList::saveFXPreset(const juce::File& file, PresetType kind, const juce::String& author,
                                            int categoryIndex)
{
    auto* manager = getPresetManager(kind);
    if (manager == nullptr || (effectRange(kind) == nullptr && kind != PresetAmp))
        return juce::Result::fail("Not an effect or amp preset kind");
    auto root = createPresetXml(kind);
    root->setAttribute("Author", author);
    const bool listed = categoryIndex >= 0 && categoryIndex < static_cast<int>(CATEGORIES.size());
    root->setAttribute("Category", nameAt(CATEGORIES, listed ? categoryIndex : 0));
    root->setAttribute("Rating", 0);
    const auto written = writePreset(*root, file);
    if (written.wasOk())
    {
        manager->fileCreated(file);
        manager->usePreset(file.getFullPathName(), true);
    }
    return written;
}

juce::Result QOMParameterList::saveGlobalPreset(const juce::File& file, const GlobalPresetTexts& texts)
{
    auto root = saveState();
    // The preset is named after its own file, not after the preset that was current before it.
    root->setAttribute("Name", file.getFileNameWithoutExtension());
    root->setAttribute("Author", texts.author);
    root->setAttribute("Category", texts.category);
    root->setAttribute("Dist", texts.dist);
    root->setAttribute("Type", texts.type);
    root->setAttribute("Lib", libraryLabel(juce::String(instrument->name), LocalAppInfo::getInstance().getAppName()));
    root->setAttribute("Rating", 0);
    const auto written = writePreset(*root, file);
    if (written.wasOk())
    {
        globalPresetManager->fileCreated(file);
        globalPresetManager->usePreset(file.getFullPathName(), true);
    }
    return written;
}

juce::Result QOMParameterList::saveTuneFile(const juce::File& file, const std::vector<NXSample*>& samples)
{
    const auto written = writePreset(*NXSamplePool::getInstance()->createTuningXml(samples), file);
    if (written.failed())
        return written;
    tuneFilePath = file.getFullPathName();
    tuneFileName = file.getFileNameWithoutExtension();
    tuneFileSaved = true;
    for (const auto& manager : sampleTuneManagers)
        if (manager->isWantedFile(file))
        {
            manager->fileCreated(file);
            manager->usePreset(file.getFullPathName(), true);
        }
    return written;
}

juce::Result QOMParameterList::saveStateFile(const juce::File& file) const
{
    return writePreset(*saveState(), file);
}
