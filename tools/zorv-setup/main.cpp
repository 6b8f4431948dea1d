// Lays out the product folder as an installer would: the user folders, the translation tables and
// the two settings files "info" and "inst" with their default keys. Keys already present are kept;
// the plug-in itself never creates these files. Preset folder keys that name folders which no longer
// exist are pointed at this data folder's own.
//
//   zorv-setup [--library <sample library folder>]

#include "shell/LocalAppInfo.h"
#include "shell/NXProperty.h"
#include "state/NXPresetManager.h"
#include <iostream>

namespace
{
const juce::String product = "ZORV";

void createEmptySettings(const juce::File& file)
{
    if (file.existsAsFile())
        return;
    file.getParentDirectory().createDirectory();
    juce::XmlElement plist("plist");
    plist.setAttribute("version", "1.0");
    plist.createNewChildElement("dict");
    plist.writeTo(file, {});
}

void installTranslations(const juce::File& localisation)
{
    for (const auto& table : juce::File(ZORV_LOCALISATION_SOURCE).findChildFiles(juce::File::findFiles, false, "Translation_*.txt"))
        table.copyFileTo(localisation.getChildFile(table.getFileName()));
}

/** The demo riff, unless the user has a default riff of their own. */
void installDemoRiff(const juce::File& riffs)
{
    const auto target = riffs.getChildFile("Default.griff");
    if (!target.exists())
        juce::File(ZORV_DEMO_RIFF).copyFileTo(target);
}

/** A preset folder key that names a folder which is gone (the data folder moved, a home was
    copied) names the kind's folder in this data folder again. */
void repointMissingPresetFolders()
{
    for (const auto& [kind, key] : NXPresetManager::presetPathMap_)
    {
        const juce::String folder = NXProperty::readKey("info", product, key).toString();
        if (folder.contains("NotFound") || juce::File(folder).isDirectory())
            continue;
        const auto replacement = NXPresetManager::defaultFolderOf(static_cast<PresetType>(kind));
        NXProperty::setKey("info", product, key, replacement);
        std::cout << key << ": " << folder << " does not exist; now " << replacement << "\n";
    }
}

void setDefault(const juce::String& fileName, const juce::String& key, const juce::String& value)
{
    if (NXProperty::readKey(fileName, product, key).toString().contains("NotFound"))
        NXProperty::setKey(fileName, product, key, value);
}
} // namespace

int main(int argc, char* argv[])
{
    juce::String library;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        if (arg == "--library" && i + 1 < argc)
            library = juce::File::getCurrentWorkingDirectory().getChildFile(argv[++i]).getFullPathName();
        else
        {
            std::cerr << "usage: zorv-setup [--library <folder>]\n";
            return 2;
        }
    }

    auto& info = LocalAppInfo::getInstance();
    for (const auto& folder : { info.getPresetsPath(), info.getTunePath(), info.getLocalisationPath(),
                                info.getRiffPath(), info.getPatternPath(), info.getChordPath(), info.getTabPath() })
        juce::File(folder).createDirectory();

    installTranslations(juce::File(info.getLocalisationPath()));
    installDemoRiff(juce::File(info.getRiffPath()));
    createEmptySettings(NXProperty::getSettingsFile("info", product));
    createEmptySettings(NXProperty::getSettingsFile("inst", product));

    setDefault("info", "BufSize", "8192");
    setDefault("info", "Language", "English");
    setDefault("info", "PurgeAtStart", "0");
    setDefault("info", "HasCmInst", "1");
    setDefault("info", "GLEnabled", "true");
    setDefault("info", "AnimationEnabled", "true");
    setDefault("info", "DlgAlwaysOnTop", "false");
    setDefault("info", "midiOut", "false");
    setDefault("inst", "SampleVersion", "1");
    if (library.isNotEmpty())
        NXProperty::setKey("inst", product, "InstDir", library);
    else
        setDefault("inst", "InstDir", info.getRootPath() + "/Library");
    repointMissingPresetFolders();

    std::cout << "Product folder: " << info.getRootPath() << "\n"
              << "Settings:       " << NXProperty::getSettingsFile("info", product).getFullPathName() << "\n"
              << "Sample library: " << NXProperty::readKey("inst", product, "InstDir").toString() << "\n";
    return 0;
}
