// A preset folder is whatever the user (or an unpacked archive) put there: any tree of folders,
// files and links must scan, list, step and take new files without hanging or crashing.
//
// Input: lines. "d path" makes a folder, "l path target" a link (target relative to the root),
// anything else "path:content" a file; paths are cut to a few short segments.
#include "FuzzEnvironment.h"
#include "base/NXSafeXml.h"
#include "state/NXPresetManager.h"
#include <unistd.h>

namespace
{
juce::File root()
{
    static const juce::File folder = zorvfuzz::initialise().getChildFile("preset-tree");
    return folder;
}

/** A path below the root from fuzz text: at most four segments of at most eight name characters. */
juce::File place(const juce::String& text)
{
    auto file = root();
    int segments = 0;
    for (const auto& part : juce::StringArray::fromTokens(text, "/", {}))
    {
        const auto name = juce::File::createLegalFileName(part.substring(0, 8));
        // The framework's directory listing skips every name of dots alone ("...", "........"): such
        // a folder could never be emptied, and would be left behind in the scratch folder. A name
        // that starts with "~" is a home folder to it, outside the scratch folder.
        if (name.isEmpty() || name.containsOnly(".") || juce::File::isAbsolutePath(name) || ++segments > 4)
            continue;
        file = file.getChildFile(name);
    }
    return file;
}

void build(const juce::String& description)
{
    int entries = 0;
    for (const auto& line : juce::StringArray::fromLines(description))
    {
        if (++entries > 64)
            break;
        if (line.startsWith("d "))
            place(line.substring(2)).createDirectory();
        else if (line.startsWith("l "))
        {
            const auto link = place(line.substring(2).upToFirstOccurrenceOf(" ", false, false));
            link.getParentDirectory().createDirectory();
            const auto target = place(line.fromFirstOccurrenceOf(" ", false, false));
            juce::ignoreUnused(symlink(target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()));
        }
        else
        {
            const auto file = place(line.upToFirstOccurrenceOf(":", false, false));
            if (file == root())
                continue;
            file.getParentDirectory().createDirectory();
            file.replaceWithText(line.fromFirstOccurrenceOf(":", false, false));
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The description is text; the framework's strings can step past the end of malformed UTF-8.
    if (!NXSafeXml::isStrictUtf8(data, size))
        return 0;
    root().deleteRecursively();
    root().createDirectory();
    build(juce::String::fromUTF8(reinterpret_cast<const char*>(data), static_cast<int>(size)));

    NXPresetManager manager(nullptr, "Fuzz", "Amp", "*.gamp", PresetAmp);
    manager.fillTreeNode(manager.rootNode, root().getFullPathName(), false);
    manager.refreshPresetList();
    const auto list = manager.getPresetList();
    for (size_t k = 0; k < list.size(); ++k)
    {
        manager.usePreset(static_cast<int>(k), false);
        manager.getNextPreset();
        manager.getPrevPreset();
        manager.findTreeNode(juce::File(list[k].path).getParentDirectory().getFullPathName());
        manager.fileCreated(juce::File(list[k].path));
    }
    manager.fileCreated(place("new/deep/x.gamp"));
    if (!list.empty())
        manager.moveFiles({ list.front().path }, root().getFullPathName());
    manager.refreshContent();
    root().deleteRecursively();
    return 0;
}
