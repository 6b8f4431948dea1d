#pragma once
// One scanned preset folder: its own preset files and its sub-folders, each a node of its own.
//
// A value type: copies keep their own children, and every child's parent pointer points at the node
// that holds it, also after a copy, a move or a sort (the pointers are set again each time).

#include "state/PresetInfo.h"
#include <utility>
#include <vector>

struct FileTreeNode
{
    FileTreeNode() = default;
    FileTreeNode(const FileTreeNode& other);
    FileTreeNode(FileTreeNode&& other) noexcept;
    FileTreeNode& operator=(const FileTreeNode& other);
    FileTreeNode& operator=(FileTreeNode&& other) noexcept;
    ~FileTreeNode();

    /** Empties the preset lists of this node and of every node below it; the nodes stay. */
    void clear();
    /** The node at a "/"-separated path below this one (names compared ignoring case) and its index
        among its parent's children; (-1, null) when there is none. */
    std::pair<int, FileTreeNode*> findNode(const juce::String& relativePath);
    /** The child named name (ignoring case), by a search over the sorted children; -1 if none. */
    int findChild(const juce::String& childName) const;
    /** Points every child's parent, all the way down, at the node that holds it. */
    void adoptChildren() noexcept;

    juce::String name;
    juce::String path;
    std::vector<PresetInfo> presets;
    std::vector<FileTreeNode> children;
    /** The node whose children hold this one; not owned; null for a root. */
    FileTreeNode* parent = nullptr;
};

/** Listing order of files and of folders: by name, letter case ignored; a prefix sorts first. */
bool compFiles(const PresetInfo& a, const PresetInfo& b);
bool compDirectories(const FileTreeNode& a, const FileTreeNode& b);
/** The listing order of two names, as compFiles applies it: negative, 0 or positive. */
int compareNames(const juce::String& a, const juce::String& b);
