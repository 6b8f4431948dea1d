// Lays out the product folder as an installer would: the user folders, the translation tables and
// the two settings files "info" and "inst" with their default keys. Keys already present are kept;
// the plug-in itself never creates these files. Preset folder keys that name folders which no longer
// exist are pointed at this data folder's own.
//
//   zorv-setup [--library <sample library folder>]
//
// Exit status: 0 when everything is in place, 1 when something could not be written (a full disk, a
// read-only folder: it says what and why; what was there before is kept), 2 on wrong usage.

#include "base/LocalAppInfo.h"
#include "base/NXProperty.h"
#include "base/NXSafeFile.h"
#include "base/NXSettingsBackend.h"
#include "state/NXPresetManager.h"
#include <iostream>

namespace
{
const juce::String product = "ZORV";

/** What could not be written ends the setup: an installation that believes it worked is worse. */
struct SetupFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

void check(const juce::Result& result)
{
    if (result.failed())
        throw SetupFailure(result.getErrorMessage().toStdString());
}

/** Copies a file of the product, checked through the same save as the user's own files. */
void install(const juce::File& source, const juce::File& target)
{
    juce::MemoryBlock bytes;
    if (!source.loadFileAsData(bytes))
        throw SetupFailure("cannot read " + source.getFullPathName().toStdString());
    check(NXSafeFile::replaceWithData(target, bytes.getData(), bytes.getSize()));
}

void createFolder(const juce::String& folder)
{
    const auto made = juce::File(folder).createDirectory();
    if (made.failed())
        throw SetupFailure("cannot make the folder " + folder.toStdString() + ": " +
                           made.getErrorMessage().toStdString());
}

void createEmptySettings(const juce::File& file)
{
    if (file.existsAsFile())
        return;
    juce::XmlElement plist("plist");
    plist.setAttribute("version", "1.0");
    plist.createNewChildElement("dict");
    check(NXSafeFile::replaceWithXml(file, plist));
}

void installTranslations(const juce::File& localisation)
{
    for (const auto& table :
         juce::File(ZORV_LOCALISATION_SOURCE).findChildFiles(juce::File::findFiles, false, "Translation_*.txt"))
        install(table, localisation.getChildFile(table.getFileName()));
}

/** The demo riff, unless the user has a default riff of their own. */
void installDemoRiff(const juce::File& riffs)
{
    const auto target = riffs.getChildFile("Default.griff");
    if (!target.exists())
        install(juce::File(ZORV_DEMO_RIFF), target);
}

void setKey(const juce::String& fileName, const juce::String& key, const juce::String& value)
{
    if (NXSettingsBackend::forThisPlatform().setKey(fileName, product, key, value) != NXSettingsBackend::Status::ok)
        throw SetupFailure("cannot write " + key.toStdString() + " into " +
                           NXProperty::getSettingsFile(fileName, product).getFullPathName().toStdString() +
                           " (a full disk, a read-only folder, or the file is damaged)");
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
        setKey("info", key, replacement);
        std::cout << key << ": " << folder << " does not exist; now " << replacement << "\n";
    }
}

void setDefault(const juce::String& fileName, const juce::String& key, const juce::String& value)
{
    if (NXProperty::readKey(fileName, product, key).toString().contains("NotFound"))
        setKey(fileName, key, value);
}

void setUp(const juce::String& library)
{
    auto& info = LocalAppInfo::getInstance();
    for (const auto& folder : { info.getPresetsPath(), info.getTunePath(), info.getLocalisationPath(),
                                info.getRiffPath(), info.getPatternPath(), info.getChordPath(), info.getTabPath() })
        createFolder(folder);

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
        setKey("inst", "InstDir", library);
    else
        setDefault("inst", "InstDir", info.getRootPath() + "/Library");
    repointMissingPresetFolders();

    std::cout << "Product folder: " << info.getRootPath() << "\n"
              << "Settings:       " << NXProperty::getSettingsFile("info", product).getFullPathName() << "\n"
              << "Sample library: " << NXProperty::readKey("inst", product, "InstDir").toString() << "\n";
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

    try
    {
        setUp(library);
    }
    catch (const SetupFailure& failure)
    {
        std::cerr << "zorv-setup: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
