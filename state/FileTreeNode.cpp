/*
 * Implements a tree whose nodes hold their presets and child nodes by value, with name comparison
 * that ignores case. Copying or moving a node changes the address its children must point back to,
 * so those operations end in adoptChildren(). findNode() walks a path one name at a time through
 * findChild(), whose binary search needs the children sorted in compareNames() order.
 */
#include "state/FileTreeNode.h"
#include <algorithm>

int compareNames(const juce::String& a, const juce::String& b)
{
    // Code point by code point after upper-casing: "apple" and "Apple" are equal, "Apple" < "apple2".
    return a.toUpperCase().compare(b.toUpperCase());
}

bool compFiles(const PresetInfo& a, const PresetInfo& b)
{
    return compareNames(a.name, b.name) < 0;
}

bool compDirectories(const FileTreeNode& a, const FileTreeNode& b)
{
    return compareNames(a.name, b.name) < 0;
}

// The parent link is copied as it stands; only links below this node are rewritten.
FileTreeNode::FileTreeNode(const FileTreeNode& other)
    : name(other.name), path(other.path), presets(other.presets), children(other.children), parent(other.parent)
{
    adoptChildren();
}

FileTreeNode::FileTreeNode(FileTreeNode&& other) noexcept
    : name(std::move(other.name)), path(std::move(other.path)), presets(std::move(other.presets)),
      children(std::move(other.children)), parent(other.parent)
{
    adoptChildren();
}

FileTreeNode& FileTreeNode::operator=(const FileTreeNode& other)
{
    // The full copy is made before anything is overwritten, so other may even be a node inside
    // this one's subtree.
    if (this != &other)
        *this = FileTreeNode(other);
    return *this;
}

FileTreeNode& FileTreeNode::operator=(FileTreeNode&& other) noexcept
{
    name = std::move(other.name);
    path = std::move(other.path);
    presets = std::move(other.presets);
    children = std::move(other.children);
    parent = other.parent;
    adoptChildren();
    return *this;
}

FileTreeNode::~FileTreeNode()
{
    clear();
}

// Empties the presets of the whole subtree but keeps the child nodes, their names and paths.
void FileTreeNode::clear()
{
    presets.clear();
    for (auto& child : children)
        child.clear();
}

void FileTreeNode::adoptChildren() noexcept
{
    for (auto& child : children)
    {
        child.parent = this;
        child.adoptChildren();
    }
}

int FileTreeNode::findChild(const juce::String& childName) const
{
    const auto found = std::lower_bound(children.begin(), children.end(), childName,
                                        [](const FileTreeNode& node, const juce::String& wanted)
                                        { return compareNames(node.name, wanted) < 0; });
    // lower_bound returns the first child not below the name, which may be another one: among
    // "Bass" and "Lead", "Drums" lands on "Lead" and gives -1.
    if (found == children.end() || !found->name.equalsIgnoreCase(childName))
        return -1;
    return static_cast<int>(found - children.begin());
}

std::pair<int, FileTreeNode*> FileTreeNode::findNode(const juce::String& relativePath)
{
    const auto separator = juce::File::getSeparatorString();
    const int split = relativePath.indexOf(separator);
    // With "/" as separator, "Bass/Sub" splits at 4: "Bass" is looked up here and "Sub" in that
    // child. Without a separator, or with one in front, the whole text is taken as one name. The
    // returned index counts within the found node's own parent.
    const auto head = split <= 0 ? relativePath : relativePath.substring(0, split);
    const int index = findChild(head);
    if (index < 0)
        return { -1, nullptr };
    auto& child = children[static_cast<size_t>(index)];
    if (split <= 0)
        return { index, &child };
    return child.findNode(relativePath.substring(split + separator.length()));
}
