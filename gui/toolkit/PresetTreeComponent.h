#pragma once
// The folder tree of a preset browser: one kind's folders as its manager scanned them. A click on a
// folder tells the browser (a change message; it then reads selectedFolder). Folders fill from the
// manager's scan when opened and empty when closed, so only open folders have items. Preset files
// dragged in from the desktop move into the folder under the pointer: only files of the kind, a
// file of the same name is replaced only after the user agreed, and files that could not be moved
// are reported. Message thread only.

#include "state/FileTreeNode.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class NXPresetManager;
class NXDualStateButton;
class PresetTreeItemBase;

class PresetTreeComponentBase : public juce::TreeView
{
public:
    virtual void itemOpennessChanged(PresetTreeItemBase* item) = 0;
    virtual void itemClicked(PresetTreeItemBase* item) = 0;
};

class PresetTreeItemBase : public juce::TreeViewItem
{
public:
    bool mightContainSubItems() override { return true; }
    int getItemWidth() const override { return -1; }

    juce::String name;
    juce::String path;
    bool hasSubFolders = false;
};

class TreeItemComponent;

class PresetTreeItem : public PresetTreeItemBase
{
public:
    PresetTreeItem(PresetTreeComponentBase& tree, const FileTreeNode& node);

    void itemOpennessChanged(bool isNowOpen) override;
    int getItemHeight() const override { return 26; }
    std::unique_ptr<juce::Component> createItemComponent() override;
    void paintItem(juce::Graphics& g, int width, int height) override;
    void itemClicked(const juce::MouseEvent& e) override;
    void itemDoubleClicked(const juce::MouseEvent& e) override;
    juce::var getDragSourceDescription() override { return {}; }
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int insertIndex) override;
    bool isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails& details) override;
    void itemDropped(const juce::DragAndDropTarget::SourceDetails& details, int insertIndex) override;

    /** Shows or hides the row's arrow by hasSubFolders. */
    void showArrow();
    /** The background of a row: by hover (the row itself, not its arrow) and selection. */
    static juce::Colour backgroundFor(bool hovered, bool selected) noexcept;

    PresetTreeComponentBase& tree;
    juce::Component::SafePointer<TreeItemComponent> row;
    FileTreeNode node;

private:
    NXPresetManager* manager() const;
};

class TreeItemComponent : public juce::Component, public juce::Button::Listener
{
public:
    explicit TreeItemComponent(PresetTreeItem& item);
    ~TreeItemComponent() override;

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button*) override;

    juce::TreeViewItem* item;
    juce::Image icon;
    std::unique_ptr<NXDualStateButton> openButton;
};

class PresetTreeComponent : public PresetTreeComponentBase, public juce::ChangeBroadcaster
{
public:
    /** Builds the tree over the manager's root folder, root open and selected. */
    explicit PresetTreeComponent(NXPresetManager& manager);
    ~PresetTreeComponent() override;

    void selectFolder(const juce::String& path);
    void update(bool keepSelection);
    static PresetTreeItem* findTreeItem(PresetTreeItem* from, const juce::String& relativePath);

    void itemOpennessChanged(PresetTreeItemBase* item) override;
    void itemClicked(PresetTreeItemBase* item) override;

    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragMove(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    /** Whether path lies inside folder (below it, not beside it: "/p/Rocks" is not in "/p/Rock"). */
    static bool isInside(const juce::String& path, const juce::String& folder);
    /** The folder of a path: up to its last separator. */
    static juce::String folderOf(const juce::String& path);

    struct InsertPoint
    {
        juce::TreeViewItem* item = nullptr;
    };

    class TargetGroupHighlight : public juce::Component
    {
    public:
        TargetGroupHighlight();
        void paint(juce::Graphics& g) override;
        juce::TreeViewItem* lastItem = nullptr;
    };

    /** The frame shown around the drop target while a drag hovers; null when none is shown. */
    const TargetGroupHighlight* getHighlight() const noexcept { return highlight.get(); }
    NXPresetManager& getManager() const noexcept { return *manager; }

    juce::String selectedFolder;

private:
    juce::TreeViewItem* targetAt(int y) const;
    void handleDrag(const juce::StringArray& files, const SourceDetails& details);
    void handleDrop(const juce::StringArray& files, const SourceDetails& details);
    void showDragHighlight(const InsertPoint& point);
    void removeHighlight();
    juce::String currentPresetFolder() const;

    std::unique_ptr<TargetGroupHighlight> highlight;
    NXPresetManager* manager;
};
