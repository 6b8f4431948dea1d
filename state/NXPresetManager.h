#pragma once
// Lists the preset files of one kind: scans the kind's folder into a tree, keeps the flat list that
// the preset bars step through and the current preset, loads a chosen file and tells the pages of
// every change with a short message ("0", "1:", "3:", "4:", "5:" followed by a path).
//
// Threads: built, scanned and changed on the message thread (the owner's constructor first). The
// controller steps and selects on the audio thread (getNextPreset, getPrevPreset, usePreset by
// index): the list, the index and the current record sit behind a spin lock that those calls only
// try, so they never wait; while the message thread swaps in a new list they find nothing to step
// to. The manager does not own its parameter list.

#include "base/NXProperty.h"
#include "state/FileTreeNode.h"
#include "state/PresetInfo.h"
#include <juce_events/juce_events.h>
#include <optional>
#include <unordered_map>

class NXParameterList;

class NXPresetManager : public juce::ActionBroadcaster
{
public:
    /** An index into the list and the path of that record; (-1, "") when there is none. */
    using Step = std::pair<int, juce::String>;

    /** Finds the kind's folder in the settings (writing the default folder back when it is missing)
        and scans it. Sends no message. info: the "info" settings as read once for several managers;
        read anew when empty. */
    NXPresetManager(NXParameterList* list, juce::String defaultAuthor, juce::String title, juce::String wildcard,
                    PresetType kind, const NXProperty::KeyReader& info = {});
    ~NXPresetManager() override;

    /** (Re)scans one folder into a node; with filesOnly the node's sub-folders stay as they are. */
    void fillTreeNode(FileTreeNode& node, juce::String path, bool filesOnly);
    /** Rebuilds the flat list from the tree: each folder's files, then its sub-folders', depth first. */
    void refreshPresetList();
    /** Fills a record from a file's root attributes; the file's own extension decides which. */
    static void updatePresetInfo(PresetInfo& info, const juce::File& file);
    /** Whether a file's extension is one of this kind's (letter case ignored). */
    bool isWantedFile(const juce::File& file) const;

    /** Selects a record of the list; broadcasts "0". Any thread. */
    void usePreset(int index, bool notify);
    /** Selects the listed record of a path (letter case ignored); broadcasts "0" when asked. */
    void usePreset(const juce::String& path, bool notify);
    /** The current record of the list, or an empty record when there is none. */
    PresetInfo getCurrentPresetInfo() const;
    /** A copy of the current record the preset bars and save dialogs show. */
    PresetInfo getCurrentInfo() const;
    void setCurrentName(const juce::String& name);
    /** Makes the listed record of that name current (the current record first, when it has the
        name) and broadcasts "0"; when none has it, the name alone is current, with no record, no
        index and the other fields empty, and false is returned. */
    bool useNamedPreset(const juce::String& name);
    /** Whether the current name is one that a restored state gave and no listed file has. */
    bool isNamedPresetMissing() const;
    void setCurrentAuthor(const juce::String& author);
    int getCurrentIndex() const;
    /** A copy of the flat list. */
    std::vector<PresetInfo> getPresetList() const;

    /** Rescans the whole kind folder and selects the current preset again. */
    void refreshContent();
    /** The node of a folder inside the kind folder: (0, root) for the kind folder itself,
        (-1, null) for a folder that is not in the tree or lies outside the kind folder. */
    std::pair<int, FileTreeNode*> findTreeNode(const juce::String& folder);
    /** Takes note of a file that was just written: adds or re-reads its record, or the new folder. */
    void fileCreated(const juce::File& file);
    /** The records of the files directly in a folder of the tree. */
    std::vector<PresetInfo> getPresets(const juce::String& folder);
    Step getNextPreset() const;
    Step getPrevPreset() const;
    /** Moves files into a folder; a file whose name is taken there stays where it is. */
    void moveFiles(const juce::StringArray& paths, const juce::String& destination);

    /** Loads a file of this kind and makes it current; false, and nothing changed, when it fails:
        then loadError says why (and the log has it). */
    bool loadPreset(const juce::String& path);
    /** Why the last loadPreset refused its file; empty after a success. Message thread. */
    const juce::String& getLoadError() const noexcept { return loadError; }
    /** Applies a global preset file as a state. */
    bool loadGlobalPreset(const juce::String& path);

    const juce::StringArray& getExtensions() const noexcept { return extensions; }
    PresetType getPresetType() const noexcept { return presetType; }
    const juce::String& getDefaultAuthor() const noexcept { return defaultAuthor; }

    /** The folder of a kind as the settings name it (writing the default folder when they name
        none); the default folder while the one they name does not exist. Empty for a kind without
        a folder. info as for the constructor. */
    static juce::String settingsFolderOf(PresetType kind, const NXProperty::KeyReader& info = {});
    /** The folder of a kind in the user's data folder. */
    static juce::String defaultFolderOf(PresetType kind);

    /** The settings key of each kind's folder. */
    static const std::unordered_map<int, juce::String> presetPathMap_;
    /** Deepest folder level a scan enters; deeper folders are not listed. */
    static constexpr int maxScanDepth = 16;

    NXParameterList* parameterList;
    const juce::String title;
    FileTreeNode rootNode;

private:
    void fillTreeNode(FileTreeNode& node, juce::String path, bool filesOnly, int depth);
    void fillPresetList(const FileTreeNode& node, std::vector<PresetInfo>& list) const;
    /** The path below the kind folder, or nothing for a path outside it. */
    std::optional<juce::String> relativeToRoot(const juce::String& folder) const;
    void select(int index, bool notify);

    /** Why a file of this kind cannot be loaded, read before a loader sees it; empty when it may. */
    juce::String refusalOf(const juce::String& path) const;

    int currentIndex = -1;
    PresetInfo currentInfo;
    bool namedPresetMissing = false;
    juce::String loadError;
    const juce::String wildcard;
    juce::StringArray extensions;
    std::vector<PresetInfo> presetList;
    const PresetType presetType;
    const juce::String defaultAuthor;
    /** Guards presetList, currentIndex and currentInfo; the audio thread only tries it. */
    mutable juce::SpinLock listLock;
};
