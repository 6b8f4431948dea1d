/*
 * Keeps the presets of one kind: a scan reads the kind's folder into a tree of nodes, the tree is
 * flattened into one list, and the selection is an index into that list plus a separate record of
 * what is in use. After a change to the tree, refreshPresetList must run or the list shows the old
 * files. The list and the selection are guarded by listLock; the tree has no lock, so calls that
 * touch it must not overlap. Changes are announced as action messages, a digit followed by a path
 * where one applies.
 */
#include "state/NXPresetManager.h"
#include "base/LocalAppInfo.h"
#include "base/NXProperty.h"
#include "base/NXSafeFile.h"
#include "base/NXSafeXml.h"
#include "music/NXConstants.h"
#include "params/NXParameterList.h"
#include <algorithm>
#include <mutex>

namespace
{
juce::String separator()
{
    return juce::File::getSeparatorString();
}

juce::String appName()
{
    return LocalAppInfo::getInstance().getAppName();
}

/** The text after the last separator, or the whole text without one. */
juce::String lastName(const juce::String& path)
{
    return path.fromLastOccurrenceOf(separator(), false, false);
}

/** The text before the last separator, or the whole text without one. */
juce::String folderOf(const juce::String& path)
{
    return path.contains(separator()) ? path.upToLastOccurrenceOf(separator(), false, false) : path;
}

juce::String extensionOf(const juce::File& file)
{
    return file.getFileName().fromLastOccurrenceOf(".", false, false);
}

bool isMissingSetting(const juce::String& value)
{
    return value.isEmpty() || value.equalsIgnoreCase("FileNotFound") || value.equalsIgnoreCase("KeyNotFound");
}

/** Says once per process and folder that a kind of preset is kept outside the user's data folder
    (a folder setting from another home, or one the user chose elsewhere): saves go there. */
void reportFolderOutsideData(const juce::String& key, const juce::File& folder)
{
    const juce::File data(LocalAppInfo::getInstance().getNXPath());
    if (folder == data || folder.isAChildOf(data))
        return;
    // Shared by every caller in the process, so the lock covers both the lookup and the entry, and
    // two threads cannot report one folder twice.
    static std::mutex reportedLock;
    static juce::StringArray reported;
    const std::lock_guard<std::mutex> hold(reportedLock);
    if (reported.contains(folder.getFullPathName()))
        return;
    reported.add(folder.getFullPathName());
    juce::Logger::writeToLog("Presets are saved in " + folder.getFullPathName() + ", outside the data folder " +
                             data.getFullPathName() + " (setting \"" + key + "\")");
}

/** A number as C's atoi reads it: leading digits, otherwise the fallback when there is no attribute. */
int readNumber(const juce::XmlElement& root, const char* name, int fallback)
{
    return NXSafeXml::readInt(root, name, fallback);
}
} // namespace

// A kind without an entry here, such as PresetFXChain, has no folder setting: settingsFolderOf
// gives an empty path and the constructor scans nothing.
const std::unordered_map<int, juce::String> NXPresetManager::presetPathMap_ {
    { PresetGlobal, "GlobalPath" }, { PresetFXComp, "CompPath" },     { PresetFXEcho, "EchoPath" },
    { PresetFXEQ, "EQPath" },       { PresetFXReverb, "ReverbPath" }, { PresetTune, "TunePath" },
    { PresetChord, "ChordPath" },   { PresetPattern, "PatternPath" }, { PresetRiff, "RiffPath" },
    { PresetAmp, "AmpPath" },
};

NXPresetManager::NXPresetManager(NXParameterList* list, juce::String author, juce::String kindTitle,
                                 juce::String filePattern, PresetType kind, const NXProperty::KeyReader& info)
    : parameterList(list), title(std::move(kindTitle)), wildcard(std::move(filePattern)), presetType(kind),
      defaultAuthor(std::move(author))
{
    for (const auto& part : juce::StringArray::fromTokens(wildcard, ";", {}))
        extensions.add(part.contains(".") ? part.fromFirstOccurrenceOf(".", false, false) : juce::String());

    const auto folder = settingsFolderOf(presetType, info);
    if (folder.isNotEmpty())
    {
        fillTreeNode(rootNode, folder, false);
        refreshPresetList();
    }

    currentInfo.name = "Preset";
    currentInfo.path = rootNode.path + separator() + "Preset." + extensions[0];
    currentInfo.author = defaultAuthor;
    currentInfo.category = CATEGORIES[0];
    currentInfo.type = "Lead";
    currentInfo.dist = "Clean";
}

NXPresetManager::~NXPresetManager() = default;

juce::String NXPresetManager::settingsFolderOf(PresetType kind, const NXProperty::KeyReader& info)
{
    const auto key = presetPathMap_.find(kind);
    if (key == presetPathMap_.end())
        return {};
    const auto folder = (info ? info(key->second) : NXProperty::readKey("info", appName(), key->second)).toString();
    if (isMissingSetting(folder))
    {
        NXProperty::setKey("info", appName(), key->second, defaultFolderOf(kind));
        return defaultFolderOf(kind);
    }
    // A key that names a folder which is gone (the data folder moved, a home was copied) is not
    // rewritten: a drive that is only unplugged comes back. Until then the default folder serves.
    if (!juce::File::isAbsolutePath(folder) || !juce::File(folder).isDirectory())
        return defaultFolderOf(kind);
    reportFolderOutsideData(key->second, juce::File(folder));
    return folder;
}

juce::String NXPresetManager::defaultFolderOf(PresetType presetType)
{
    const auto& info = LocalAppInfo::getInstance();
    const auto maker = [&info](const char* group, const char* kind)
    { return info.getNXPath() + separator() + group + separator() + kind; };
    switch (presetType)
    {
    case PresetGlobal:
        return info.getRootPath() + separator() + "Presets";
    case PresetFXComp:
        return maker("FX", "Compressor");
    case PresetFXEcho:
        return maker("FX", "Echo");
    case PresetFXEQ:
        return maker("FX", "EQ");
    case PresetFXReverb:
        return maker("FX", "Reverb");
    case PresetTune:
        return info.getTunePath();
    case PresetChord:
        return info.getChordPath();
    case PresetPattern:
        return info.getPatternPath();
    case PresetRiff:
        return info.getRiffPath();
    case PresetAmp:
        return maker("AMP", "Guitar");
    case PresetFXChain:
        break;
    }
    return {};
}

void NXPresetManager::fillTreeNode(FileTreeNode& node, juce::String path, bool filesOnly)
{
    fillTreeNode(node, std::move(path), filesOnly, 0);
}

// Rebuilds the node from disk. With filesOnly the sub-folder nodes are kept as they are, which
// moveFiles uses to refresh one folder; without it they are scanned afresh, and pointers to the
// old ones are no longer valid. A folder that is gone loses its files and its children in both
// modes.
void NXPresetManager::fillTreeNode(FileTreeNode& node, juce::String path, bool filesOnly, int depth)
{
    node.name = lastName(path);
    node.path = path;
    node.presets.clear();
    const juce::File folder(path);
    if (!juce::File::isAbsolutePath(path) || !folder.isDirectory())
    {
        node.children.clear();
        return;
    }

    // What a save killed half-way left behind is never shown, and goes now.
    NXSafeFile::removeLeftovers(folder);
    const auto patterns = juce::StringArray::fromTokens(wildcard, ";", {});
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        const auto fileName = file.getFileName();
        if (!std::any_of(patterns.begin(), patterns.end(),
                         [&fileName](const juce::String& pattern) { return fileName.matchesWildcard(pattern, true); }))
            continue;
        PresetInfo info;
        info.path = file.getFullPathName();
        info.name = file.getFileNameWithoutExtension();
        updatePresetInfo(info, file);
        if (info.usable)
            node.presets.push_back(std::move(info));
    }
    std::stable_sort(node.presets.begin(), node.presets.end(), compFiles);
    if (filesOnly)
        return;

    node.children.clear();
    // A folder reached through a link could contain itself: links are not followed, and a very
    // deep tree is cut off, so no folder on disk can make a scan run forever.
    if (depth < maxScanDepth)
        for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findDirectories))
        {
            const auto child = entry.getFile();
            if (child.isSymbolicLink())
                continue;
            node.children.emplace_back();
            fillTreeNode(node.children.back(), child.getFullPathName(), false, depth + 1);
        }
    // Sorting needs the names that the recursive scan has set, and it moves nodes to other places,
    // so the parent pointers are set last.
    std::stable_sort(node.children.begin(), node.children.end(), compDirectories);
    node.adoptChildren();
}

// Fills a record from the attributes of the file's outer element; which ones are read depends on
// the extension. When the element cannot be read, only the modification time has changed.
void NXPresetManager::updatePresetInfo(PresetInfo& info, const juce::File& file)
{
    info.modificationTime = file.exists() ? file.getLastModificationTime().toMilliseconds() : 0;
    const auto root = NXSafeXml::parseFileOuterElement(file);
    if (root == nullptr)
        return;
    const auto ext = extensionOf(file);
    const auto text = [&root](const char* name) { return root->getStringAttribute(name); };
    info.author = text("Author");
    info.category = text("Category");
    info.rating = static_cast<float>(readNumber(*root, "Rating", 0));
    // Reached only after a successful parse; the scan and fileCreated add a new file only when
    // this flag is on.
    info.usable = true;
    if (ext.equalsIgnoreCase("griff"))
    {
        info.key = text("Key");
        info.type = text("Type");
        info.bpm = readNumber(*root, "Tempo", 60);
        info.quantize = text("Quantize");
        info.timeSignature = text("Time-Signature");
        info.chord = text("Chord");
        info.measures = readNumber(*root, "Measures", 1);
    }
    else if (ext.equalsIgnoreCase("chords"))
        info.key = text("Key");
    else if (ext.equalsIgnoreCase("strumseq"))
    {
        info.bpm = readNumber(*root, "BPM", 60);
        info.quantize = text("Quantize");
        info.timeSignature = text("Time-Signature");
    }
    else if (ext.equalsIgnoreCase(appName() + "state"))
    {
        info.lib = text("Lib");
        info.dist = text("Dist");
        info.type = text("Type");
    }
    info.rating = std::max(info.rating, 0.0f);
}

bool NXPresetManager::isWantedFile(const juce::File& file) const
{
    if (extensions.isEmpty())
        return true;
    const auto ext = extensionOf(file);
    // The dot is checked on its own because extensionOf returns a dotless name whole: a file
    // called just "chords" would otherwise match the extension "chords".
    return file.getFileName().contains(".") && extensions.contains(ext, true);
}

void NXPresetManager::refreshPresetList()
{
    // The tree is copied before the lock is taken, so listLock is held only for the swap, and code
    // that waits or merely tries for it is not held up by the copying.
    std::vector<PresetInfo> list;
    fillPresetList(rootNode, list);
    {
        const juce::SpinLock::ScopedLockType guard(listLock);
        std::swap(presetList, list);
    }
    // The old list is freed here, outside the lock.
}

// Depth first: a folder's own presets come before those of its sub-folders. A root with A and B
// and a sub-folder with C gives A, B, C, and next and previous step through that order.
void NXPresetManager::fillPresetList(const FileTreeNode& node, std::vector<PresetInfo>& list) const
{
    list.insert(list.end(), node.presets.begin(), node.presets.end());
    for (const auto& child : node.children)
        fillPresetList(child, list);
}

// The caller holds listLock and passes an index of 0 or more; only the upper end is tested. An
// index past the end is still stored, but the record in use stays as it was.
void NXPresetManager::select(int index, bool notify)
{
    currentIndex = index;
    if (index >= static_cast<int>(presetList.size()))
        return;
    namedPresetMissing = false;
    const auto& record = presetList[static_cast<size_t>(index)];
    currentInfo.author = record.author;
    currentInfo.name = record.name;
    currentInfo.path = record.path;
    currentInfo.category = record.category;
    if (presetType == PresetGlobal)
    {
        currentInfo.dist = record.dist;
        currentInfo.type = record.type;
    }
    if (notify)
        sendActionMessage("0");
}

// Only tries for the lock: when the list is in use elsewhere, the request is dropped instead of
// waiting. The current index is ignored too, so choosing it again sends no message; the overload
// that takes a path does select again.
void NXPresetManager::usePreset(int index, bool)
{
    const juce::SpinLock::ScopedTryLockType guard(listLock);
    if (!guard.isLocked() || index < 0 || index == currentIndex)
        return;
    select(index, true);
}

void NXPresetManager::usePreset(const juce::String& path, bool notify)
{
    // A plain search by path: the list is ordered folder by folder, depth first, which an ordered
    // search by folder name would miss ("Blues Extra" sorts before "Blues/Slow" by name alone).
    const juce::SpinLock::ScopedLockType guard(listLock);
    const auto found = std::find_if(presetList.begin(), presetList.end(),
                                    [&path](const PresetInfo& record) { return record.path.equalsIgnoreCase(path); });
    if (found != presetList.end())
        select(static_cast<int>(found - presetList.begin()), notify);
}

PresetInfo NXPresetManager::getCurrentPresetInfo() const
{
    const juce::SpinLock::ScopedLockType guard(listLock);
    if (currentIndex >= 0 && currentIndex < static_cast<int>(presetList.size()))
        return presetList[static_cast<size_t>(currentIndex)];
    return {};
}

PresetInfo NXPresetManager::getCurrentInfo() const
{
    const juce::SpinLock::ScopedLockType guard(listLock);
    return currentInfo;
}

void NXPresetManager::setCurrentName(const juce::String& name)
{
    const juce::SpinLock::ScopedLockType guard(listLock);
    currentInfo.name = name;
    namedPresetMissing = false;
}

bool NXPresetManager::useNamedPreset(const juce::String& name)
{
    {
        const juce::SpinLock::ScopedLockType guard(listLock);
        const auto named = [&name](const PresetInfo& record) { return record.name.equalsIgnoreCase(name); };
        // The current preset is tried first, because the same name may occur in several folders
        // and a search from the start could jump to another one.
        const bool currentNamed = currentIndex >= 0 && currentIndex < static_cast<int>(presetList.size()) &&
                                  named(presetList[static_cast<size_t>(currentIndex)]);
        const auto found = currentNamed ? presetList.begin() + currentIndex
                                        : std::find_if(presetList.begin(), presetList.end(), named);
        if (name.isEmpty() || found == presetList.end())
        {
            // Nothing is selected any more, yet the name is kept and getCurrentInfo still returns
            // it. An empty name lands here too but does not count as missing, so the method
            // returns true for it.
            currentIndex = -1;
            currentInfo = {};
            currentInfo.name = name;
            namedPresetMissing = name.isNotEmpty();
        }
        else
            select(static_cast<int>(found - presetList.begin()), false);
    }
    // Sent once for both outcomes, which is why select was told not to notify. The block above has
    // released the lock by now: isNamedPresetMissing takes it again, and a juce::SpinLock cannot
    // be taken twice by the same thread.
    sendActionMessage("0");
    return !isNamedPresetMissing();
}

bool NXPresetManager::isNamedPresetMissing() const
{
    const juce::SpinLock::ScopedLockType guard(listLock);
    return namedPresetMissing;
}

void NXPresetManager::setCurrentAuthor(const juce::String& author)
{
    const juce::SpinLock::ScopedLockType guard(listLock);
    currentInfo.author = author;
}

int NXPresetManager::getCurrentIndex() const
{
    const juce::SpinLock::ScopedLockType guard(listLock);
    return currentIndex;
}

std::vector<PresetInfo> NXPresetManager::getPresetList() const
{
    const juce::SpinLock::ScopedLockType guard(listLock);
    return presetList;
}

void NXPresetManager::refreshContent()
{
    // The index is only a position in the list and a rescan can shift it, so the path is
    // remembered and looked up afterwards. If a new file sorts before the current one, index 4
    // becomes 5 while the preset stays the same.
    const auto current = getCurrentPresetInfo().path;
    fillTreeNode(rootNode, rootNode.path, false);
    refreshPresetList();
    usePreset(current, false);
}

// No value means outside the root, an empty text means the root itself. With the root /Presets,
// /Presets/Blues/Slow gives Blues/Slow.
std::optional<juce::String> NXPresetManager::relativeToRoot(const juce::String& folder) const
{
    const auto& root = rootNode.path;
    if (root.isEmpty() || folder.length() < root.length())
        return std::nullopt;
    if (folder.equalsIgnoreCase(root))
        return juce::String();
    // The separator is part of the comparison, so that /Presets2 does not count as lying inside
    // /Presets.
    if (!folder.startsWithIgnoreCase(root + separator()))
        return std::nullopt;
    return folder.substring(root.length() + separator().length());
}

// The pointer leads into the tree and holds only until the next scan or sort there. The root has
// no parent and so reports index 0.
std::pair<int, FileTreeNode*> NXPresetManager::findTreeNode(const juce::String& folder)
{
    const auto relative = relativeToRoot(folder);
    if (!relative)
        return { -1, nullptr };
    if (relative->isEmpty())
        return { 0, &rootNode };
    return rootNode.findNode(*relative);
}

std::vector<PresetInfo> NXPresetManager::getPresets(const juce::String& folder)
{
    const auto node = findTreeNode(folder).second;
    return node != nullptr ? node->presets : std::vector<PresetInfo>();
}

// Only tells what comes next; the selection does not move. After the last entry it starts over:
// with 3 presets, index 2 leads to 0, and so does -1 when nothing is selected. A list that is
// empty and one that is busy both give -1.
NXPresetManager::Step NXPresetManager::getNextPreset() const
{
    const juce::SpinLock::ScopedTryLockType guard(listLock);
    const int n = static_cast<int>(presetList.size());
    if (!guard.isLocked() || n <= 0)
        return { -1, {} };
    int i = currentIndex + 1;
    if (i < 0 || i >= n)
        i = 0;
    return { i, presetList[static_cast<size_t>(i)].path };
}

NXPresetManager::Step NXPresetManager::getPrevPreset() const
{
    const juce::SpinLock::ScopedTryLockType guard(listLock);
    const int n = static_cast<int>(presetList.size());
    if (!guard.isLocked() || n <= 0)
        return { -1, {} };
    const int c = currentIndex;
    // With 3 presets: index 2 gives 1, index 0 or -1 wraps to 2, index 3 gives 2, and an index
    // above 3 gives 0.
    const int i = c > n ? 0 : (c > 0 ? c - 1 : n - 1);
    return { i, presetList[static_cast<size_t>(i)].path };
}

// Brings the listing up to date after a file was written, with one of three messages: 3 for a
// listed file that was written again, 1 for a new file in a known folder, 5 for a folder that was
// not in the tree yet. Files of another kind or outside the root send none.
void NXPresetManager::fileCreated(const juce::File& file)
{
    if (!isWantedFile(file))
        return;
    const auto folder = folderOf(file.getFullPathName());
    const auto relative = relativeToRoot(folder);
    if (!relative)
        return; // a file saved outside the kind folder is not part of this listing
    if (auto* node = findTreeNode(folder).second)
    {
        const auto name = file.getFileNameWithoutExtension();
        auto& presets = node->presets;
        const auto match = std::find_if(presets.begin(), presets.end(),
                                        [&file](const PresetInfo& record)
                                        { return record.path.equalsIgnoreCase(file.getFullPathName()); });
        if (match != presets.end())
        {
            updatePresetInfo(*match, file);
            refreshPresetList();
            sendActionMessage("3:" + file.getFullPathName());
            return;
        }
        PresetInfo info;
        info.path = file.getFullPathName();
        info.name = name;
        updatePresetInfo(info, file);
        if (!info.usable)
            return;
        presets.push_back(std::move(info));
        std::stable_sort(presets.begin(), presets.end(), compFiles);
        refreshPresetList();
        sendActionMessage("1:" + file.getFullPathName());
        return;
    }

    // A new folder: the first missing level becomes a node, scanned with everything below it.
    FileTreeNode* parent = &rootNode;
    auto rest = *relative;
    juce::String head;
    // Ends because findTreeNode found no node for the whole path, so some level must be missing.
    // With Blues in the tree and a file in Blues/Slow/Old, the first round steps into Blues, the
    // second finds no Slow, and the new node is Blues/Slow.
    for (;;)
    {
        head = rest.upToFirstOccurrenceOf(separator(), false, false);
        const int index = parent->findChild(head);
        if (index < 0)
            break;
        parent = &parent->children[static_cast<size_t>(index)];
        rest = rest.fromFirstOccurrenceOf(separator(), false, false);
    }
    auto& children = parent->children;
    children.emplace_back();
    const auto createdPath = parent->path + separator() + head;
    // Filled before the sort, which needs the name set here; after it the last child may be a
    // different one.
    fillTreeNode(children.back(), createdPath, false, 1);
    std::stable_sort(children.begin(), children.end(), compDirectories);
    parent->adoptChildren();
    refreshPresetList();
    sendActionMessage("5:" + createdPath);
}

void NXPresetManager::moveFiles(const juce::StringArray& paths, const juce::String& destination)
{
    juce::StringArray sources;
    for (const auto& path : paths)
    {
        // Noted even for a path that is skipped below, so that a listed file which has vanished
        // drops out of its folder's listing.
        sources.addIfNotAlreadyThere(folderOf(path));
        const juce::File file(path);
        if (!juce::File::isAbsolutePath(path) || !file.existsAsFile())
            continue;
        // A move never replaces a file: one whose name is taken in the destination stays put.
        const auto target = juce::File(destination).getChildFile(file.getFileName());
        if (!target.exists())
            file.moveFileTo(target);
    }
    sources.sort(false);

    // Reads the files of one folder again and leaves its sub-folder nodes alone; a folder outside
    // the tree is passed over. The listing thus follows what is on disk, whichever moves went
    // through.
    const auto rescan = [this](const juce::String& folder)
    {
        if (auto* node = findTreeNode(folder).second)
            fillTreeNode(*node, folder, true);
    };
    rescan(destination);
    for (const auto& source : sources)
        rescan(source);
    // Flattened once after all the folders, and before the messages, so a listener that asks for
    // the list gets the new one.
    refreshPresetList();
    sendActionMessage("4:" + destination);
    for (const auto& source : sources)
        sendActionMessage("4:" + source);
}

bool NXPresetManager::loadPreset(const juce::String& path)
{
    bool loaded = false;
    switch (presetType)
    {
    case PresetGlobal:
        loaded = loadGlobalPreset(path);
        break;
    case PresetFXComp:
    case PresetFXEcho:
    case PresetFXEQ:
    case PresetFXReverb:
        loaded = parameterList != nullptr && parameterList->loadFXPreset(path, presetType);
        break;
    case PresetAmp:
        loaded = parameterList != nullptr && parameterList->loadAmpPreset(path);
        break;
    default:
        break;
    }
    if (loaded)
    {
        loadError = {};
        // The selection follows the load only when the path is listed; a preset loaded from
        // elsewhere changes the settings but leaves the index alone.
        usePreset(path, true);
        return true;
    }
    loadError = "Preset not loaded (" + title + "): " + refusalOf(path) + "; the settings in use are kept";
    juce::Logger::writeToLog(loadError);
    return false;
}

// Called after a load has failed, it goes from the simplest check to the full parse to find a
// reason to show. A file that parses in full but was still refused gets the last text.
juce::String NXPresetManager::refusalOf(const juce::String& path) const
{
    if (!juce::File::isAbsolutePath(path))
        return "not a full path: " + path;
    const juce::File file(path);
    if (!file.existsAsFile())
        return "file not found: " + path;
    juce::String why;
    if (NXSafeXml::parseFile(file, NXSafeXml::maxDocumentBytes, &why) == nullptr)
        return "damaged or not a preset file (" + why + "): " + path;
    return "not a preset of this kind: " + path;
}

bool NXPresetManager::loadGlobalPreset(const juce::String& path)
{
    if (parameterList == nullptr || !juce::File::isAbsolutePath(path))
        return false;
    // Parsed completely before parameterList is touched, so a damaged file leaves the current
    // state in place.
    const auto document = NXSafeXml::parseFile(juce::File(path));
    if (document == nullptr)
        return false;
    parameterList->loadState(*document);
    return true;
}
