/*
 * Shows a preset manager's folders as tree rows and turns clicks and drops on them into selection
 * changes and file moves. The tree builds its root item from the manager's rootNode; opening an
 * item looks its folder up in the manager and creates the children, closing it deletes them. A row
 * component passes mouse presses to the tree view's content, which leads back to the item and on
 * to selectedFolder and a change message. Drags go to the item under the pointer, whose drop
 * handler moves the files. After the manager's folders change, update has to rebuild the items.
 */
#include "gui/toolkit/PresetTreeComponent.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "gui/toolkit/NXPalette.h"
#include "gui/toolkit/NXPrompter.h"
#include "gui/toolkit/NXSimpleStateButton.h"
#include "state/NXPresetManager.h"

#include <BinaryData.h>
#include <cmath>

namespace
{
const juce::String replaceQuestion = "The file is already existed, are you sure you want to replace it?";

juce::String separator()
{
    return juce::File::getSeparatorString();
}

/** The existing files of the kind among paths, skipping those already in the destination. */
juce::StringArray wantedFiles(const NXPresetManager& manager, const juce::StringArray& paths,
                              const juce::File& destination)
{
    juce::StringArray wanted;
    for (const auto& path : paths)
    {
        // juce::File expects an absolute path, so other entries are dropped before a File is made
        // from them.
        if (!juce::File::isAbsolutePath(path))
            continue;
        const juce::File file(path);
        // A file that already lies in the destination would meet itself there as a name clash and
        // be offered for replacement, so it is left out.
        if (file.existsAsFile() && manager.isWantedFile(file) && file.getParentDirectory() != destination)
            wanted.addIfNotAlreadyThere(file.getFullPathName());
    }
    return wanted;
}

/** Moves files into a folder through the manager. A file whose name is taken there replaces that one
    only when listed in replace: the old file is set aside first and put back when the move fails.
    Returns the names of the files that did not move. */
juce::StringArray moveInto(NXPresetManager& manager, const juce::StringArray& files, const juce::StringArray& replace,
                           const juce::File& destination)
{
    juce::StringArray failed, moving;
    std::vector<std::pair<juce::File, juce::File>> setAside; // target, its old content's place
    for (const auto& path : files)
    {
        const juce::File file(path);
        const auto target = destination.getChildFile(file.getFileName());
        if (target.exists() && replace.contains(path))
        {
            // The old file stays in the same folder under a hidden-style name, such as
            // ".Lead.x.replaced" for "Lead.x". If that name is taken too, a free one is chosen, so
            // no earlier file is overwritten.
            const auto aside =
                target.getSiblingFile("." + target.getFileName() + ".replaced").getNonexistentSibling(false);
            // A target that is a folder, or that cannot be renamed, counts as a failure and keeps
            // this file out of the move.
            if (!target.existsAsFile() || !target.moveFileTo(aside))
            {
                failed.add(file.getFileName());
                continue;
            }
            setAside.emplace_back(target, aside);
        }
        else if (target.exists())
        {
            continue; // the user kept the file that was there
        }
        moving.add(path);
    }

    if (!moving.isEmpty())
        manager.moveFiles(moving, destination.getFullPathName());

    // No result of moveFiles is used: a source that still exists afterwards is what counts as not
    // moved.
    for (const auto& path : moving)
        if (juce::File(path).exists())
            failed.add(juce::File(path).getFileName());

    // The old content is deleted only once a file stands at the target. Otherwise it is moved
    // back, and the manager is told of it through fileCreated, since the rename back did not go
    // through the manager.
    for (const auto& [target, aside] : setAside)
    {
        if (target.existsAsFile())
        {
            aside.deleteFile();
        }
        else if (aside.moveFileTo(target))
        {
            manager.fileCreated(target);
        }
    }
    return failed;
}

void reportFailures(const juce::StringArray& failed)
{
    // An empty list shows nothing, so callers can pass on moveInto's result without checking it.
    if (failed.isEmpty())
        return;
    NXPrompter::get().tell("Warning", "These files could not be moved:\n" + failed.joinIntoString("\n"), [] {});
}

/** Drops files of the kind on a folder, asking before a file of the same name there is replaced. */
void dropFiles(PresetTreeComponentBase& tree, NXPresetManager& manager, const juce::StringArray& paths,
               const juce::String& folder)
{
    const juce::File destination(folder);
    const auto wanted = wantedFiles(manager, paths, destination);
    if (wanted.isEmpty())
        return;

    // Holds the source paths, not the target names, because moveInto looks up its replace list by
    // source path.
    juce::StringArray taken;
    for (const auto& path : wanted)
        if (destination.getChildFile(juce::File(path).getFileName()).exists())
            taken.add(path);

    if (taken.isEmpty())
    {
        reportFailures(moveInto(manager, wanted, {}, destination));
        return;
    }
    // The callback may run after this function has returned, so it holds its own copies of the
    // lists and the folder.
    auto* managerPointer = &manager;
    NXPrompter::get().ask("Warning", replaceQuestion, { "Yes", "No" },
                          NXPrompter::whileAlive(&tree,
                                                 [managerPointer, wanted, taken, destination](int answer)
                                                 {
                                                     // Answer 0 is "Yes". Any other answer passes an
                                                     // empty replace list, so files with a free name
                                                     // still move and the clashing ones stay where they
                                                     // are: with A and B dropped and B taken, "No" moves
                                                     // A alone.
                                                     const auto replace = answer == 0 ? taken : juce::StringArray();
                                                     reportFailures(
                                                         moveInto(*managerPointer, wanted, replace, destination));
                                                 }));
}
} // namespace

//==============================================================================
PresetTreeItem::PresetTreeItem(PresetTreeComponentBase& owner, const FileTreeNode& folder) : tree(owner), node(folder)
{
    path = node.path;
    // The name is the part after the last slash: "/p/Rock" gives "Rock". A path without a slash is
    // used whole.
    const auto slash = path.lastIndexOf("/");
    name = slash >= 0 ? path.substring(slash + 1) : path;
    hasSubFolders = !node.children.empty();
    // Lets the row's background reach into the indentation on its left; paintItem fills the whole
    // clip area for the same reason.
    setDrawsInLeftMargin(true);
}

NXPresetManager* PresetTreeItem::manager() const
{
    // Only a PresetTreeComponent has a manager to offer. Under any other tree this gives null, and
    // the handlers for dropped files then do nothing.
    if (auto* owner = dynamic_cast<PresetTreeComponent*>(&tree))
        return &owner->getManager();
    return nullptr;
}

void PresetTreeItem::itemOpennessChanged(bool isNowOpen)
{
    tree.itemOpennessChanged(this);
    // The arrow follows the item without a notification, so that setting it does not come back
    // through buttonClicked and toggle the item again. The row is null while the item has no
    // component.
    if (row != nullptr && row->openButton != nullptr)
        row->openButton->setToggleState(isNowOpen, juce::dontSendNotification);
}

std::unique_ptr<juce::Component> PresetTreeItem::createItemComponent()
{
    auto made = std::make_unique<TreeItemComponent>(*this);
    // The tree view takes ownership of the component. The item only watches it through a safe
    // pointer, which turns null when the view deletes the row.
    row = made.get();
    return made;
}

juce::Colour PresetTreeItem::backgroundFor(bool hovered, bool selected) noexcept
{
    if (hovered)
        return juce::Colour(selected ? NXPalette::White::rowHoverSelected : NXPalette::White::rowHover);
    return juce::Colour(selected ? NXPalette::White::rowSelected : NXPalette::White::field);
}

void PresetTreeItem::paintItem(juce::Graphics& g, int, int)
{
    if (row == nullptr)
        return;
    g.setColour(backgroundFor(row->isMouseOver(false), isSelected()));
    g.fillRect(g.getClipBounds());
}

void PresetTreeItem::itemClicked(const juce::MouseEvent&)
{
    tree.itemClicked(this);
}

void PresetTreeItem::itemDoubleClicked(const juce::MouseEvent&)
{
    setOpen(!isOpen());
}

void PresetTreeItem::showArrow()
{
    if (row != nullptr && row->openButton != nullptr)
        row->openButton->setVisible(hasSubFolders);
}

bool PresetTreeItem::isInterestedInFileDrag(const juce::StringArray& files)
{
    auto* kind = manager();
    if (kind == nullptr)
        return false;
    // One suitable file is enough to accept the drag; wantedFiles leaves out the others when the
    // drop is carried out.
    for (const auto& path : files)
        if (juce::File::isAbsolutePath(path) && juce::File(path).existsAsFile() && kind->isWantedFile(juce::File(path)))
            return true;
    return false;
}

void PresetTreeItem::filesDropped(const juce::StringArray& files, int)
{
    if (auto* kind = manager())
        dropFiles(tree, *kind, files, node.path);
}

bool PresetTreeItem::isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails& details)
{
    if (details.sourceComponent.get() == &tree)
        return true;
    // A drag from another component has to describe itself as a non-empty array of paths, which
    // are then judged like files from the desktop.
    const auto* paths = details.description.getArray();
    if (paths == nullptr || paths->isEmpty())
        return false;
    juce::StringArray files;
    for (const auto& p : *paths)
        files.add(p.toString());
    return isInterestedInFileDrag(files);
}

void PresetTreeItem::itemDropped(const juce::DragAndDropTarget::SourceDetails& details, int)
{
    auto* kind = manager();
    const auto* paths = details.description.getArray();
    if (kind == nullptr || paths == nullptr || paths->isEmpty())
        return;
    juce::StringArray files;
    for (const auto& p : *paths)
        files.add(p.toString());

    // The first path decides for the whole drop: if it is an existing file, all paths go through
    // dropFiles, otherwise all go through the folder loop below.
    if (juce::File::isAbsolutePath(files[0]) && juce::File(files[0]).existsAsFile())
    {
        dropFiles(tree, *kind, files, node.path);
        return;
    }

    // Folders: one moves in only when nothing of its name is there; merging into an existing
    // folder would replace files below it without asking about each, so it is refused.
    bool moved = false;
    for (const auto& path : files)
    {
        if (!juce::File::isAbsolutePath(path))
            continue;
        const juce::File folder(path);
        // The folder keeps its name: "/a/Rock" dropped on "/p" goes to "/p/Rock". The last
        // condition below also keeps a folder from being moved into itself or into a folder
        // somewhere beneath it.
        const auto destination = juce::File(node.path).getChildFile(folder.getFileName());
        if (destination.isDirectory())
            NXPrompter::get().tell("Warning", "A folder of this name already exists here; it was not replaced.", [] {});
        else if (destination.existsAsFile())
            NXPrompter::get().tell("Norvox", juce::translate("ExistingFileWarning"), [] {});
        else if (folder.isDirectory() && !juce::File(node.path).isAChildOf(folder) && juce::File(node.path) != folder)
            moved = folder.moveFileTo(destination) || moved;
    }
    if (moved)
    {
        // The folders were moved on disk without the manager, so it has to refresh before the tree
        // is rebuilt from its nodes.
        kind->refreshContent();
        // update deletes the tree's items, including the one whose method is running here, so it
        // is posted to run after the drop has ended. The safe pointer covers a tree that is
        // deleted before then.
        if (auto* owner = dynamic_cast<PresetTreeComponent*>(&tree))
            juce::MessageManager::callAsync(
                [safe = juce::Component::SafePointer<PresetTreeComponent>(owner)]
                {
                    if (safe != nullptr)
                        safe->update(true);
                });
    }
}

//==============================================================================
TreeItemComponent::TreeItemComponent(PresetTreeItem& shown) : item(&shown)
{
    const auto closed = juce::ImageCache::getFromMemory(BinaryData::PresetTreeArrowClosed_png,
                                                        BinaryData::PresetTreeArrowClosed_pngSize);
    const auto open =
        juce::ImageCache::getFromMemory(BinaryData::PresetTreeArrowOpen_png, BinaryData::PresetTreeArrowOpen_pngSize);
    openButton = std::make_unique<NXDualStateButton>(this, closed, open);
    // A row can be created for an item that is already open, so the arrow takes over the present
    // state.
    openButton->setToggleState(shown.isOpen(), juce::dontSendNotification);
    icon = juce::ImageCache::getFromMemory(BinaryData::PresetFolder_png, BinaryData::PresetFolder_pngSize);
    addChildComponent(*openButton);
    openButton->setVisible(shown.hasSubFolders);
}

TreeItemComponent::~TreeItemComponent() = default;

void TreeItemComponent::resized()
{
    openButton->setTopLeftPosition(0, 0);
}

void TreeItemComponent::paint(juce::Graphics& g)
{
    // The arrow's width is kept free even when the arrow is hidden, so that folders with and
    // without subfolders line up at the same depth.
    const int buttonWidth = openButton->getWidth();
    if (icon.isValid())
        g.drawImageAt(icon, buttonWidth, 0);
    const auto font = NXLookAndFeelWhite::textENFontInfo().getFont();
    g.setFont(font);
    g.setColour(juce::Colour(NXLookAndFeelWhite::textColour_));
    // The cast holds because the constructor accepts nothing but a PresetTreeItem.
    const auto& name = static_cast<PresetTreeItem*>(item)->name;
    // The box is as wide as the text, rounded up to whole pixels (41.2 becomes 42), so the
    // centring matters only for the height.
    const int width = static_cast<int>(std::ceil(font.getStringWidthFloat(name)));
    g.drawText(name, buttonWidth + icon.getWidth(), 0, width, getHeight(), juce::Justification::centred, true);
}

namespace
{
/** The tree view's content, which selects items and calls itemClicked. */
juce::Component* treeContent(juce::TreeViewItem* item)
{
    // An item that is not in a tree view has no owner; the mouse handlers then drop the event.
    if (auto* view = item->getOwnerView())
        return view->getViewport()->getViewedComponent();
    return nullptr;
}
} // namespace

void TreeItemComponent::mouseDown(const juce::MouseEvent& e)
{
    // Presses in the arrow's column are not passed on, so they do not select the folder. This
    // holds over the full row height and also while the arrow is hidden.
    if (e.x < openButton->getWidth())
        return;
    // The row lies over the content and receives the mouse first, so the event is handed on,
    // converted to the content's coordinates. Without this a click on a row would select nothing.
    if (auto* content = treeContent(item))
        content->mouseDown(e.getEventRelativeTo(content));
}

void TreeItemComponent::mouseDrag(const juce::MouseEvent& e)
{
    if (auto* content = treeContent(item))
        content->mouseDrag(e.getEventRelativeTo(content));
}

void TreeItemComponent::mouseUp(const juce::MouseEvent& e)
{
    if (auto* content = treeContent(item))
        content->mouseUp(e.getEventRelativeTo(content));
}

void TreeItemComponent::mouseDoubleClick(const juce::MouseEvent& e)
{
    item->itemDoubleClicked(e);
    item->repaintItem();
}

void TreeItemComponent::mouseEnter(const juce::MouseEvent&)
{
    // paintItem reads the hover state only while it draws, so entering and leaving the row must
    // each ask for a repaint.
    item->repaintItem();
}

void TreeItemComponent::mouseExit(const juce::MouseEvent&)
{
    item->repaintItem();
}

void TreeItemComponent::buttonClicked(juce::Button*)
{
    // setOpen leads to itemOpennessChanged, which fills or empties the folder and then sets the
    // arrow to match.
    item->setOpen(!item->isOpen());
    item->repaintItem();
}

//==============================================================================
PresetTreeComponent::TargetGroupHighlight::TargetGroupHighlight()
{
    setAlwaysOnTop(true);
    // The frame lies above the rows, so it must let the mouse through or it would hide the drop
    // target beneath it.
    setInterceptsMouseClicks(false, false);
}

void PresetTreeComponent::TargetGroupHighlight::paint(juce::Graphics& g)
{
    g.setColour(findColour(juce::TreeView::dragAndDropIndicatorColourId, true));
    // The outline is inset by 1 so that its 2 pixel line stays within the bounds: at a width of
    // 100 it runs from 1 to 99 and covers 0 to 100.
    g.drawRoundedRectangle(1.0f, 1.0f, static_cast<float>(getWidth() - 2), static_cast<float>(getHeight() - 2), 3.0f,
                           2.0f);
}

PresetTreeComponent::PresetTreeComponent(NXPresetManager& kindManager) : manager(&kindManager)
{
    setName({});
    getViewport()->setScrollBarsShown(true, true);
    getViewport()->setLookAndFeel(&NXLookAndFeelWhite::getDefault());
    setMultiSelectEnabled(false);
    setRootItemVisible(true);
    setIndentSize(9);
    // The tree view does not own its root item; update and the destructor free it through
    // deleteRootItem.
    auto* root = new PresetTreeItem(*this, manager->rootNode);
    setRootItem(root);
    // Opening the root runs itemOpennessChanged, which creates the first level of folders.
    root->setOpen(true);
    root->setSelected(true, false);
    selectedFolder = manager->rootNode.path;
}

PresetTreeComponent::~PresetTreeComponent()
{
    getViewport()->setLookAndFeel(nullptr);
    // The items hold a reference to this tree, so they are deleted while it still exists.
    deleteRootItem();
    highlight.reset();
}

bool PresetTreeComponent::isInside(const juce::String& path, const juce::String& folder)
{
    // Case is ignored. A folder is not inside itself, since equal lengths already fail the first
    // test.
    return path.length() > folder.length() && path.startsWithIgnoreCase(folder + separator());
}

juce::String PresetTreeComponent::folderOf(const juce::String& path)
{
    const int cut = path.lastIndexOf(separator());
    // "/p/Rock/a" gives "/p/Rock". A path without a separator gives an empty string, which update
    // takes as no folder.
    return cut >= 0 ? path.substring(0, cut) : juce::String();
}

void PresetTreeComponent::itemClicked(PresetTreeItemBase* item)
{
    if (item == nullptr)
        return;
    selectedFolder = item->path;
    sendChangeMessage();
}

void PresetTreeComponent::itemOpennessChanged(PresetTreeItemBase* item)
{
    if (item == nullptr)
        return;
    if (item->isOpen())
    {
        // Children are rebuilt from nothing on each opening, so none can appear twice.
        item->clearSubItems();
        // The folder is looked up by path in the manager's present tree, not in the item's own
        // copy of the node, so children come from the latest scan. A folder that is no longer
        // found stays empty.
        if (auto* folder = manager->findTreeNode(item->path).second)
            for (const auto& child : folder->children)
                item->addSubItem(new PresetTreeItem(*this, child));
        return;
    }
    if (getRootItem() != nullptr)
    {
        // A selected folder inside the closed one hands its selection to the closed folder.
        if (auto* selected = dynamic_cast<PresetTreeItem*>(getSelectedItem(0)))
            if (isInside(selected->path, item->path) && item->canBeSelected() && !item->isSelected())
            {
                // The selection has to move before clearSubItems below deletes the selected item.
                item->setSelected(true, false);
                repaint();
                item->itemSelectionChanged(true);
            }
    }
    item->clearSubItems();
}

PresetTreeItem* PresetTreeComponent::findTreeItem(PresetTreeItem* from, const juce::String& relativePath)
{
    if (from == nullptr)
        return nullptr;
    // Each call resolves one part of the path: "Rock/Lead" finds Rock here, then Lead among Rock's
    // sub items. Only items that exist are searched, so a folder beneath a closed one is not
    // found.
    const int slash = relativePath.indexOf("/");
    if (slash <= 0)
    {
        for (int i = 0; i < from->getNumSubItems(); ++i)
            if (auto* sub = dynamic_cast<PresetTreeItem*>(from->getSubItem(i)))
                if (sub->name.equalsIgnoreCase(relativePath))
                    return sub;
        return nullptr;
    }
    const auto head = relativePath.substring(0, slash);
    const auto rest = relativePath.substring(slash + 1);
    for (int i = 0; i < from->getNumSubItems(); ++i)
        if (auto* sub = dynamic_cast<PresetTreeItem*>(from->getSubItem(i)))
            if (sub->name.equalsIgnoreCase(head))
                if (auto* found = findTreeItem(sub, rest))
                    return found;
    return nullptr;
}

void PresetTreeComponent::selectFolder(const juce::String& path)
{
    // Stored before any search, so it holds the requested path even when no item is found for it;
    // in that case the visible selection stays and no change message goes out.
    selectedFolder = path;
    if (auto* selected = dynamic_cast<PresetTreeItem*>(getSelectedItem(0)))
        if (selected->path.equalsIgnoreCase(path))
            return;
    auto* root = dynamic_cast<PresetTreeItem*>(getRootItem());
    if (root == nullptr)
        return;
    // The search runs relative to the root: with root "/p", the path "/p/Rock/Lead" is cut after 2
    // + 1 characters and "Rock/Lead" is looked for.
    PresetTreeItem* target = nullptr;
    if (root->path.equalsIgnoreCase(path))
        target = root;
    else if (isInside(path, manager->rootNode.path))
        target = findTreeItem(root, path.substring(manager->rootNode.path.length() + 1));
    if (target == nullptr)
        return;
    if (target->canBeSelected())
        target->setSelected(true, true);
    sendChangeMessage();
}

juce::String PresetTreeComponent::currentPresetFolder() const
{
    return folderOf(manager->getCurrentPresetInfo().path);
}

void PresetTreeComponent::update(bool keepSelection)
{
    // The path is copied out first, because the selected item is deleted further down.
    juce::String kept;
    if (keepSelection)
        if (auto* selected = dynamic_cast<PresetTreeItem*>(getSelectedItem(0)))
            kept = selected->node.path;
    if (kept.isNotEmpty())
        selectedFolder = kept;
    else
        selectedFolder = currentPresetFolder();
    // Without a selection to keep and without a current preset folder, the root is chosen. With
    // keepSelection the path may stay empty.
    if (!keepSelection && selectedFolder.isEmpty())
        selectedFolder = manager->rootNode.path;

    // The highlight holds a plain pointer to its target item, so it has to go before the items do.
    removeHighlight();
    deleteRootItem();
    auto* root = new PresetTreeItem(*this, manager->rootNode);
    setRootItem(root);
    // The root must be open before selectFolder runs, which can find only items already created.
    root->setOpen(true);
    selectFolder(selectedFolder);
}

//==============================================================================
juce::TreeViewItem* PresetTreeComponent::targetAt(int y) const
{
    // Below the last row there is no item, so a drop on the empty area goes to the root folder.
    if (auto* item = getItemAt(y))
        return item;
    return getRootItem();
}

void PresetTreeComponent::removeHighlight()
{
    highlight.reset();
}

void PresetTreeComponent::handleDrag(const juce::StringArray& files, const SourceDetails& details)
{
    const auto at = details.localPosition.toInt();
    // Near an edge, within 20 pixels, the view scrolls by at most 10 pixels per call.
    const bool scrolled = getViewport()->autoScroll(at.x, at.y, 20, 10);
    auto* target = targetAt(at.y);
    if (target == nullptr)
    {
        removeHighlight();
        return;
    }
    // With the same item and no scrolling, the frame is already in place. After a scroll the item
    // has moved, so its position has to be worked out again.
    if (!scrolled && highlight != nullptr && highlight->lastItem == target)
        return;
    // An empty file list marks a drag from inside the application, the only kind whose details
    // carry a description.
    const bool interested =
        files.isEmpty() ? target->isInterestedInDragSource(details) : target->isInterestedInFileDrag(files);
    if (interested)
        showDragHighlight({ target });
    else
        removeHighlight();
}

void PresetTreeComponent::showDragHighlight(const InsertPoint& point)
{
    // Repeats the drag events every 100 ms, so that scrolling goes on while the pointer rests near
    // an edge.
    beginDragAutoRepeat(100);
    if (highlight == nullptr)
    {
        highlight = std::make_unique<TargetGroupHighlight>();
        addAndMakeVisible(*highlight);
    }
    highlight->lastItem = point.item;
    // The position is relative to the tree view, which is the frame's parent, and not to the
    // scrolled content.
    const auto position = point.item->getItemPosition(true);
    highlight->setBounds(position.withHeight(juce::jmax(0, point.item->getItemHeight())));
}

void PresetTreeComponent::handleDrop(const juce::StringArray& files, const SourceDetails& details)
{
    removeHighlight();
    auto* target = targetAt(details.localPosition.toInt().y);
    if (target == nullptr)
        return;
    // The target is asked again, because a drop can also arrive where handleDrag found no interest
    // and showed no frame.
    if (!files.isEmpty())
    {
        if (target->isInterestedInFileDrag(files))
            target->filesDropped(files, 0);
    }
    else if (target->isInterestedInDragSource(details))
    {
        target->itemDropped(details, 0);
    }
}

void PresetTreeComponent::fileDragEnter(const juce::StringArray& files, int x, int y)
{
    // Drags from the desktop come without details, so these are made only to carry the pointer
    // position.
    handleDrag(files, SourceDetails({}, this, { x, y }));
}

void PresetTreeComponent::fileDragMove(const juce::StringArray& files, int x, int y)
{
    handleDrag(files, SourceDetails({}, this, { x, y }));
}

void PresetTreeComponent::fileDragExit(const juce::StringArray&)
{
    removeHighlight();
}

void PresetTreeComponent::filesDropped(const juce::StringArray& files, int x, int y)
{
    handleDrop(files, SourceDetails({}, this, { x, y }));
}

void PresetTreeComponent::itemDragEnter(const SourceDetails& details)
{
    handleDrag({}, details);
}

void PresetTreeComponent::itemDragMove(const SourceDetails& details)
{
    handleDrag({}, details);
}

void PresetTreeComponent::itemDragExit(const SourceDetails&)
{
    removeHighlight();
}

void PresetTreeComponent::itemDropped(const SourceDetails& details)
{
    handleDrop({}, details);
}
