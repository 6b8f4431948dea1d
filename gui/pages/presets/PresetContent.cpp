/*
 * Fills a preset browser and keeps it in step with the preset manager. The manager hands over a
 * list, filterList copies the presets that pass the boxes and the search into shownPresets_,
 * doSort orders them, and showRows refreshes the table and selects the current preset. Box, search
 * and folder changes all lead into that pass and differ only in the source list. Row numbers are
 * indexes into shownPresets_, so the table has to be refreshed whenever that vector changes. The
 * constructor makes the buttons, search field and category box; furnish adds the table and tree,
 * so table_ can still be null before it.
 */
#include "gui/pages/presets/PresetContent.h"
#include "base/LocalAppInfo.h"
#include "base/NXLocalisedStrings.h"
#include "base/NXProperty.h"
#include "base/NXSafeFile.h"
#include "base/NXSafeXml.h"
#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/FXLabel.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "gui/toolkit/NXPalette.h"
#include "gui/toolkit/NXPrompter.h"
#include "gui/toolkit/NXSimpleComboBox.h"
#include "gui/toolkit/NXStarsV1.h"
#include "music/NXConstants.h"
#include "state/NXPresetManager.h"

#include <BinaryData.h>
#include <algorithm>
#include <cmath>
#include <iostream>

// The manager is held by reference and used again in the destructor, so it must outlive the
// browser. manager_ is declared before presetTree_, which is built from the same manager.
PresetContent::PresetContent(juce::Component* owner, QOMParameterList* list, PresetType type, NXPresetManager& manager)
    : WhiteComponent(owner, false), manager_(manager), presetTree_(manager), parameterList_(list), presetType_(type)
{
    manager_.addActionListener(this);

    pathButton_ = std::make_unique<FXClickTextButton>(this, BinaryData::PresetPathButton_png,
                                                      BinaryData::PresetPathButton_pngSize);
    pathButton_->setButtonText(manager_.rootNode.path);
    pathButton_->setName("url");
    pathButton_->hasTextColour_ = true;
    pathButton_->customTextColour_ = juce::Colour(NXPalette::White::title);
    addAndMakeVisible(*pathButton_);

    const auto glow =
        juce::ImageCache::getFromMemory(BinaryData::ButtonHoverGlow_png, BinaryData::ButtonHoverGlow_pngSize);
    searchButton_ =
        std::make_unique<FXClickButton>(this, BinaryData::PresetSearch_png, BinaryData::PresetSearch_pngSize, true);
    refreshButton_ =
        std::make_unique<FXClickButton>(this, BinaryData::PresetRefresh_png, BinaryData::PresetRefresh_pngSize, true);
    for (auto* button : { searchButton_.get(), refreshButton_.get() })
    {
        button->glowImage_ = glow;
        addAndMakeVisible(*button);
    }

    searchLabel_ =
        std::make_unique<FXLabelWhite>(this, BinaryData::PresetSearchField_png, BinaryData::PresetSearchField_pngSize);
    // A single click starts editing. The last false makes JUCE keep the edited text when the field
    // loses focus, instead of discarding it.
    searchLabel_->setEditable(true, false, false);
    addAndMakeVisible(*searchLabel_);

    categoryBox_ = makeFilterBox(CATEGORIES);
}

PresetContent::~PresetContent()
{
    // Taken off first, so that no manager message reaches a browser whose members are being
    // destroyed.
    manager_.removeActionListener(this);
    // makeFilterBox gave the box a pointer to the shared white look and feel; it is detached
    // before the box goes.
    categoryBox_->setLookAndFeel(nullptr);
}

// Call this once the columns of the kind are known: until then there is no table, and the tree is
// not yet a visible child. The order of the columns matters, because their ids are derived from
// it.
void PresetContent::furnish(std::vector<PresetColumn> columns, const char* iconData, int iconSize)
{
    /** Visible, resizable and sortable; not draggable and not on the header's menu. */
    constexpr int columnFlags = 19;
    kindIcon_ = std::make_unique<FXImageButton>(nullptr, iconData, iconSize);
    addAndMakeVisible(*kindIcon_);
    columns_ = std::move(columns);
    table_ = std::make_unique<NXTableListBoxV1>("Presets", this);
    table_->setRowSelectedOnMouseDown(true);
    table_->getHeader().setName("CenterLeft");
    columnRatios_.clear();
    for (size_t i = 0; i < columns_.size(); ++i)
    {
        // The id is the index plus one, as JUCE does not allow a column id of 0. The third column
        // has id 3 and is columns_[2]; getColumnString, sortPresetFiles and resized all rely on
        // this offset. The shares are kept separately, for resized to turn into widths.
        const auto& column = columns_[i];
        table_->getHeader().addColumn(column.title, static_cast<int>(i) + 1, column.width, column.minimumWidth, -1,
                                      columnFlags);
        columnRatios_.push_back(column.share);
    }
    addAndMakeVisible(*table_);
    addAndMakeVisible(presetTree_);
    presetTree_.addChangeListener(this);
    // This limits the drag itself to 60, but childBoundsChanged then raises any width below
    // minTreeWidth_, so with its default of 190 the tree never stays narrower than that.
    treeConstrainer_.setMinimumWidth(60);
    treeResizer_ = std::make_unique<juce::ResizableEdgeComponent>(&presetTree_, &treeConstrainer_,
                                                                  juce::ResizableEdgeComponent::rightEdge);
    addAndMakeVisible(*treeResizer_);
    title_ = manager_.title;
}

std::unique_ptr<NXSimpleComboBox> PresetContent::makeFilterBox(const juce::StringArray& items)
{
    auto box =
        std::make_unique<NXSimpleComboBox>(this, BinaryData::PresetFilterBox_png, BinaryData::PresetFilterBox_pngSize);
    box->addItem("All", 1);
    box->addItemList(items, 2);
    // Selected without a notification, so that making a box does not start a filter pass while the
    // browser is still being built.
    box->setSelectedId(1, juce::dontSendNotification);
    box->setLookAndFeel(&NXLookAndFeelWhite::getDefault());
    addAndMakeVisible(*box);
    return box;
}

//==============================================================================
juce::Font PresetContent::textFont()
{
    return (NXLocalisedStrings::langType_ == 1 ? NXLookAndFeelWhite::textCNFontInfo()
                                               : NXLookAndFeelWhite::textENFontInfo())
        .getFont();
}

int PresetContent::labelWidth(const juce::String& text)
{
    return static_cast<int>(std::ceil(textFont().getStringWidthFloat(text)));
}

void PresetContent::paintBoxLabel(juce::Graphics& g, const juce::String& text, const juce::Component& box) const
{
    const int w = labelWidth(text);
    g.setFont(textFont());
    g.setColour(juce::Colour(NXLookAndFeelWhite::textColour_));
    g.drawText(text, box.getX() - w - 10, box.getY(), w, 26, juce::Justification::centred, true);
}

void PresetContent::paint(juce::Graphics& g)
{
    WhiteComponent::paint(g);
    const auto font = (NXLocalisedStrings::langType_ == 1 ? NXLookAndFeelWhite::titleCNFontInfo()
                                                          : NXLookAndFeelWhite::titleENFontInfo())
                          .getFont();
    g.setFont(font);
    g.setColour(juce::Colour(NXLookAndFeelWhite::titleColour_));
    g.drawText(title_, 65, 25, static_cast<int>(std::ceil(font.getStringWidthFloat(title_))), 18,
               juce::Justification::centred, true);
    paintBoxLabel(g, juce::translate("Cat"), *categoryBox_);
}

// Lays out what depends on the tree's right edge. It runs from resized and after every drag of the
// edge, so it uses treeWidth_, which the caller must have brought up to date.
void PresetContent::placeTableAndPath(int treeHeight)
{
    const int x = presetTree_.getX() + treeWidth_;
    const int y = presetTree_.getY();
    if (treeResizer_ != nullptr)
        treeResizer_->setBounds(x, y, 1, treeHeight);
    // The table starts one pixel right of the resizer. With the tree at x = 11 it ends 11 pixels
    // before the right edge: 11 + treeWidth_ + 1 + (width - treeWidth_ - 23) = width - 11.
    if (table_ != nullptr)
        table_->setBounds(x + 1, y, getWidth() - treeWidth_ - 23, treeHeight);
    pathButton_->setBounds(x + 1, 21, presetType_ == PresetChord ? 400 : 660, 26);
    refreshButton_->setBounds(pathButton_->getRight() + 10, pathButton_->getY(), 26, 26);
}

void PresetContent::resized()
{
    WhiteComponent::resized();
    const int h = getHeight() - 122;
    // The tree is placed only when it has no size yet or the height has changed. treeWidth_
    // carries a width the user dragged over into the new bounds.
    if (presetTree_.getWidth() < 1 || presetTree_.getHeight() != h)
        presetTree_.setBounds(11, 61, treeWidth_, h);
    placeTableAndPath(h);

    const int c = labelWidth(juce::translate("Cat"));
    // The filter row is centred as a group: 386 is the label's surroundings, box, search button
    // and field, with 10 pixels of margin at each end. For a width of 986 and a label 40 wide, x0
    // is 280; the label starts at 290, the box at 340, the search button at 460, and the field
    // runs from 496 to 696, so the middle is 493, half the width.
    const int x0 = (getWidth() - c - 386) / 2;
    const int y = getHeight() - 47;
    categoryBox_->setBounds(x0 + c + 20, y, 100, 26);
    const int x1 = x0 + c + 10;
    searchButton_->setBounds(x1 + 130, y, 26, 26);
    searchLabel_->setBounds(x1 + 166, y, 200, 26);

    if (kindIcon_ != nullptr)
        kindIcon_->setBounds(22, 21, 27, 27);
    // The shares are taken from the full table width and cut to whole pixels: 0.25 of 610 gives
    // 152. Column widths dragged by hand therefore last only until the next resize.
    if (table_ != nullptr)
        for (size_t i = 0; i < columnRatios_.size(); ++i)
            table_->getHeader().setColumnWidth(
                static_cast<int>(i) + 1, static_cast<int>(columnRatios_[i] * static_cast<float>(table_->getWidth())));
}

// Runs when the resizer, or resized, changes the tree. The width is held between minTreeWidth_ and
// about half the browser, and the minimum wins when the two conflict. At a browser width of 800
// the limit is 390, so a drag to 500 ends at 390; at 300 the limit is 140, but the tree stays at
// 190.
void PresetContent::childBoundsChanged(juce::Component* child)
{
    if (child != &presetTree_)
        return;
    treeWidth_ = presetTree_.getWidth();
    const int most = (getWidth() - 20) / 2;
    if (treeWidth_ > most)
        treeWidth_ = juce::jmax(minTreeWidth_, most);
    else if (treeWidth_ < minTreeWidth_)
        treeWidth_ = minTreeWidth_;
    // setSize calls this method again through JUCE. The nested call finds a width that is already
    // within the limits and changes nothing more, so the recursion ends there.
    if (presetTree_.getWidth() != treeWidth_)
        presetTree_.setSize(treeWidth_, presetTree_.getHeight());
    placeTableAndPath(presetTree_.getHeight());
}

//==============================================================================
juce::String PresetContent::timeText(juce::int64 milliseconds)
{
    // JUCE formats this in the local time zone. The text is for cells and searches; sorting uses
    // the number itself.
    return juce::Time(milliseconds).formatted("%m/%d/%Y %H:%M");
}

int PresetContent::starsFor(float rating) noexcept
{
    // Written as a negated comparison so that NaN, for which every comparison is false, gives 0 as
    // well.
    if (!(rating > 0.0f))
        return 0;
    // The upper limit is tested before the cast, because converting a huge or infinite float to
    // int is undefined. 4.9 gives 4, and 7 gives 5.
    return rating >= 5.0f ? 5 : static_cast<int>(rating);
}

juce::String PresetContent::fieldText(const PresetInfo& info, PresetColumn::Field field)
{
    switch (field)
    {
    case PresetColumn::name:
        return info.name;
    case PresetColumn::time:
        return timeText(info.modificationTime);
    case PresetColumn::author:
        return info.author;
    case PresetColumn::category:
        return info.category;
    case PresetColumn::key:
        return info.key;
    case PresetColumn::quantize:
        return info.quantize;
    case PresetColumn::timeSignature:
        return info.timeSignature;
    case PresetColumn::bpm:
        return juce::String(info.bpm);
    case PresetColumn::type:
        return info.type;
    case PresetColumn::dist:
        return info.dist;
    case PresetColumn::lib:
        return info.lib;
    case PresetColumn::rating:
        // The rating has no text: its cell paints nothing behind the stars, and a search never
        // matches it.
        break;
    }
    return {};
}

juce::String PresetContent::getColumnString(int row, int columnId)
{
    if (row < 0 || row >= getNumRows() || columnId < 1 || columnId > static_cast<int>(columns_.size()))
        return {};
    return fieldText(shownPresets_[static_cast<size_t>(row)], columns_[static_cast<size_t>(columnId) - 1].field);
}

// Without a rating column the result is -1, which no real column has, so refreshComponentForCell
// then makes no stars at all.
int PresetContent::getRatingColumnID() const
{
    const auto stars = std::find_if(columns_.begin(), columns_.end(),
                                    [](const PresetColumn& column) { return column.field == PresetColumn::rating; });
    return stars == columns_.end() ? -1 : static_cast<int>(stars - columns_.begin()) + 1;
}

void PresetContent::paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    const auto text = getColumnString(row, columnId);
    if (text.isEmpty())
        return;
    g.setFont(NXLookAndFeelWhite::textENFontInfo().getFont());
    g.setColour(juce::Colour(NXLookAndFeelWhite::textColour_));
    g.drawText(text, 6, 0, width, height, juce::Justification::centredLeft, false);
}

// Takes over the component that the cell had before: it is either returned for further use or
// deleted, so it must not be touched by anyone else after the call. Only the rating column has a
// component; the other cells are painted by paintCell.
juce::Component* PresetContent::refreshComponentForCell(int row, int columnId, bool, juce::Component* existing)
{
    if (columnId != getRatingColumnID())
    {
        delete existing;
        return nullptr;
    }
    auto* stars = dynamic_cast<NXStarsV1*>(existing);
    if (stars == nullptr)
    {
        delete existing;
        stars = new NXStarsV1(this);
    }
    const int rating = row >= 0 && row < getNumRows() ? starsFor(shownPresets_[static_cast<size_t>(row)].rating) : 0;
    if (stars->rating_ != rating)
    {
        stars->rating_ = rating;
        stars->repaint();
    }
    // The same stars may serve another row after scrolling or sorting, so the row is set on every
    // refresh. changeListenerCallback reads it to know which preset was rated.
    stars->row_ = row;
    return stars;
}

//==============================================================================
void PresetContent::doSort()
{
    // With no column chosen (-1) the presets keep the order of the source list. The sort is
    // stable, so presets with equal keys keep the order they had before, for example that of the
    // previously chosen column.
    if (sortColumnId_ > 0)
        std::stable_sort(shownPresets_.begin(), shownPresets_.end(),
                         [this](const PresetInfo& a, const PresetInfo& b) { return sortPresetFiles(a, b); });
}

bool PresetContent::sortPresetFiles(const PresetInfo& a, const PresetInfo& b) const
{
    // An id outside the columns makes all presets equal, which leaves a stable sort without
    // effect.
    if (sortColumnId_ < 1 || sortColumnId_ > static_cast<int>(columns_.size()))
        return false;
    const auto& column = columns_[static_cast<size_t>(sortColumnId_) - 1];
    switch (column.field)
    {
    // Time, rating and bpm are compared as values and not as cell text. As text, 120 would come
    // before 90, and a date in December 2023 after one in January 2024.
    case PresetColumn::time:
        return ordered(a.modificationTime, b.modificationTime, sortForwards_);
    case PresetColumn::rating:
        return ordered(a.rating, b.rating, sortForwards_);
    case PresetColumn::bpm:
        return ordered(a.bpm, b.bpm, sortForwards_);
    default:
        return orderedText(fieldText(a, column.field), fieldText(b, column.field), sortForwards_,
                           column.sortIgnoringCase);
    }
}

// A kind with more boxes overrides this. comboBoxChanged and filterList both read the result, so a
// box listed in it needs no further wiring in either.
std::vector<PresetContent::BoxFilter> PresetContent::boxFilters() const
{
    return { { categoryBox_.get(), PresetColumn::category } };
}

bool PresetContent::passesBoxes(const PresetInfo& info, const std::vector<BoxFilter>& filters) const
{
    // A box on "All" (or on nothing) passes everything; otherwise the field must equal its shown text.
    return std::all_of(filters.begin(), filters.end(),
                       [&](const BoxFilter& filter)
                       {
                           // Id 1 is "All" and id 0 is JUCE's value for no selection; the real
                           // items start at 2.
                           if (filter.box == nullptr || filter.box->getSelectedId() <= 1)
                               return true;
                           const auto field = fieldText(info, filter.field);
                           const auto shown = filter.box->getText();
                           return boxesMatchExactly_ ? field == shown : field.equalsIgnoreCase(shown);
                       });
}

// One matching column is enough. With searchWhole set, "c" finds a field "C" but not "Cm"; without
// it, both are found. The caller handles an empty text, so that it never gets here.
bool PresetContent::matchesSearch(const PresetInfo& info, const juce::String& text) const
{
    return std::any_of(columns_.begin(), columns_.end(),
                       [&](const PresetColumn& column)
                       {
                           const auto field = fieldText(info, column.field);
                           return column.searchWhole ? field.equalsIgnoreCase(text) : field.containsIgnoreCase(text);
                       });
}

// The source must not be shownPresets_ itself, which is emptied before the source is read. The
// rows are copies, so later changes to them do not reach the manager's list.
void PresetContent::filterList(const std::vector<PresetInfo>& source)
{
    shownPresets_.clear();
    const auto text = searchText();
    const auto filters = boxFilters();
    for (const auto& info : source)
        if (passesBoxes(info, filters) && (text.isEmpty() || matchesSearch(info, text)))
            shownPresets_.push_back(info);
    finishFiltering();
}

bool PresetContent::loadPreset(const PresetInfo& info)
{
    return manager_.loadPreset(info.path);
}

// Tests the raw text of the field, while filterList uses searchText(). This is how "*" works: the
// raw text is not empty, so the list of all presets is taken, and searchText() then turns "*" into
// an empty text, so only the boxes still filter.
void PresetContent::doFiltering()
{
    if (searchLabel_->getText().isEmpty())
        filterList(manager_.getPresets(presetTree_.selectedFolder));
    else
        filterList(manager_.getPresetList());
}

void PresetContent::resetTable()
{
    if (table_ == nullptr)
        return;
    table_->deselectAllRows();
    table_->updateContent();
}

void PresetContent::finishFiltering()
{
    // Sorting has to come first, because showRows selects the current preset by its row number.
    doSort();
    showRows();
}

void PresetContent::showRows()
{
    resetTable();
    selectItem();
    if (table_ != nullptr)
        table_->repaint();
}

void PresetContent::selectRow(int row)
{
    selectedRow_ = row;
    if (table_ != nullptr)
        table_->selectRow(row, false, true);
}

void PresetContent::selectItem()
{
    // The folder is checked first because a name alone does not identify a preset: two folders can
    // hold presets of the same name.
    const auto current = manager_.getCurrentPresetInfo();
    if (!presetTree_.selectedFolder.equalsIgnoreCase(PresetTreeComponent::folderOf(current.path)))
        return;
    for (size_t i = 0; i < shownPresets_.size(); ++i)
        if (shownPresets_[i].name.equalsIgnoreCase(current.name))
            selectRow(static_cast<int>(i));
}

void PresetContent::sortOrderChanged(int columnId, bool isForwards)
{
    sortColumnId_ = columnId;
    sortForwards_ = isForwards;
    doSort();
    resetTable();
    // Sorting moved the presets but the selection is a row number, so the current preset's new row
    // has to be looked up.
    const auto current = manager_.getCurrentPresetInfo();
    for (size_t i = 0; i < shownPresets_.size(); ++i)
        if (shownPresets_[i].name.equalsIgnoreCase(current.name))
            selectRow(static_cast<int>(i));
    if (table_ != nullptr)
        table_->repaint();
}

void PresetContent::onRowDoubleClicked(int row)
{
    selectedRow_ = row;
    if (row >= 0 && row < getNumRows())
    {
        // A copy, not a reference: the path is needed again after loadPreset, and a filter pass
        // started by the load would replace the rows.
        const auto info = shownPresets_[static_cast<size_t>(row)];
        loadPreset(info);
        if (presetType_ == PresetChord || presetType_ == PresetPattern || presetType_ == PresetRiff)
            manager_.usePreset(info.path, true);
    }
    // The body knows its window only as its parent. PresetBrowserWindow is also a
    // ChangeBroadcaster, so the cast succeeds there; a parent of another type simply gets no
    // message.
    if (auto* window = dynamic_cast<juce::ChangeBroadcaster*>(getParentComponent()))
        window->sendChangeMessage();
}

void PresetContent::comboBoxChanged(juce::ComboBox* box)
{
    const auto filters = boxFilters();
    if (std::any_of(filters.begin(), filters.end(), [box](const BoxFilter& filter) { return filter.box == box; }))
        doFiltering();
}

void PresetContent::labelTextChanged(juce::Label*)
{
    doFiltering();
}

void PresetContent::buttonClicked(juce::Button* button)
{
    if (button == searchButton_.get())
    {
        doFiltering();
    }
    else if (button == refreshButton_.get())
    {
        // The manager rescans before the filter pass, which would otherwise list what it already
        // held.
        manager_.refreshContent();
        doFiltering();
        presetTree_.update(true);
    }
    else if (button == pathButton_.get())
    {
        NXPrompter::FileRequest request;
        request.title = "Select a folder where the presets are stored";
        request.start = juce::File(manager_.rootNode.path);
        request.patterns = {};
        request.folders = true;
        NXPrompter::get().chooseFile(
            request, NXPrompter::whileAlive(this,
                                            [this](juce::File chosen)
                                            {
                                                // An empty file means no folder was chosen; leaving
                                                // here keeps the stored setting, the root and the
                                                // tree as they are.
                                                if (chosen == juce::File())
                                                    return;
                                                const auto path = chosen.getFullPathName();
                                                // The folder is stored under the key that
                                                // presetPathMap_ has for this kind of preset. A kind
                                                // without an entry still gets the new root below,
                                                // but nothing is stored for it.
                                                const auto key = NXPresetManager::presetPathMap_.find(
                                                    static_cast<int>(manager_.getPresetType()));
                                                if (key != NXPresetManager::presetPathMap_.end())
                                                    NXProperty::setKey("info", LocalAppInfo::getInstance().getAppName(),
                                                                       key->second, path);
                                                if (path.isNotEmpty())
                                                {
                                                    // The manager's root and list are replaced before
                                                    // the tree update and the filter pass further down,
                                                    // since both work on the manager's data.
                                                    manager_.fillTreeNode(manager_.rootNode, path, false);
                                                    manager_.refreshPresetList();
                                                }
                                                if (pathButton_->getButtonText() != path)
                                                {
                                                    pathButton_->setButtonText(path);
                                                    pathButton_->repaint();
                                                }
                                                presetTree_.update(false);
                                                // selectedFolder is read after the tree update, so
                                                // the rows belong to the folder the tree holds by
                                                // then.
                                                filterList(manager_.getPresets(presetTree_.selectedFolder));
                                            }));
    }
}

void PresetContent::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // A chosen folder is listed even while a search text is entered. filterList still applies the
    // text, but only to the presets of that folder; doFiltering is what widens a search to all
    // folders.
    if (source == &presetTree_)
    {
        filterList(manager_.getPresets(presetTree_.selectedFolder));
        return;
    }
    if (auto* stars = dynamic_cast<NXStarsV1*>(source))
        rateRow(stars->row_, stars->rating_);
}

bool PresetContent::writeRating(const juce::File& file, int rating)
{
    // The whole document is read and written back with one attribute changed, so the rest of the
    // preset's content is carried over. A file that does not parse is left alone.
    auto document = NXSafeXml::parseFile(file);
    if (document == nullptr)
        return false;
    document->setAttribute("Rating", rating);
    return NXSafeFile::replaceWithXml(file, *document).wasOk();
}

void PresetContent::rateRow(int row, int rating)
{
    // The row comes from a stars component and may be out of date if the list has become shorter
    // since.
    if (row < 0 || row >= getNumRows())
        return;
    // A reference, so that the new rating lands in the shown row. It is set before the manager is
    // told, because a filter pass would replace the rows and leave the reference dangling.
    auto& info = shownPresets_[static_cast<size_t>(row)];
    std::cerr << "row:" << row << ", change rating:" << rating << std::endl;
    const juce::File file(info.path);
    if (writeRating(file, rating))
    {
        info.rating = static_cast<float>(rating);
        // The manager re-reads the file, so later filter passes show the new rating too.
        manager_.fileCreated(file);
        return;
    }
    // Nothing was written: the stars go back to what the file holds.
    if (table_ != nullptr)
        table_->updateContent();
    if (table_ != nullptr)
        if (auto* stars = dynamic_cast<NXStarsV1*>(table_->getCellComponent(getRatingColumnID(), row)))
        {
            stars->rating_ = starsFor(info.rating);
            stars->repaint();
        }
}

//==============================================================================
std::pair<int, juce::String> PresetContent::parseMessage(const juce::String& message)
{
    // Only the first colon separates, so colons in a path survive: "1:C:/a" gives code 1 and
    // "C:/a". Without a colon the whole message is the head and the argument is empty.
    const int colon = message.indexOfChar(':');
    const auto head = colon >= 0 ? message.substring(0, colon) : message;
    const auto argument = colon >= 0 ? message.substring(colon + 1) : juce::String();
    int code = 0;
    // Reads leading digits and stops at the first other character, so "12x" gives 12 and a head
    // without digits gives 0, the same as code 0. Leaving the loop above 1000 keeps a long row of
    // digits from overflowing the int.
    for (auto p = head.getCharPointer(); !p.isEmpty() && juce::CharacterFunctions::isDigit(*p); ++p)
    {
        code = code * 10 + static_cast<int>(*p - '0');
        if (code > 1000)
            break; // far beyond every code: ignored anyway
    }
    return { code, argument };
}

// Applies one manager message with as little rebuilding as its code allows: 0 selects the current
// preset, 1 and 3 refilter for a file, 2 drops one row, 4 refilters a folder, 5 adds a folder to
// the tree and 6 removes one. Other codes have no effect.
void PresetContent::actionListenerCallback(const juce::String& message)
{
    const auto parsed = parseMessage(message);
    const int code = parsed.first;
    const auto& argument = parsed.second;
    // A reference to the tree's own string, not a copy: when code 6 assigns a new selectedFolder,
    // this changes with it.
    const auto& selected = presetTree_.selectedFolder;
    const bool searching = searchLabel_->getText().isNotEmpty();
    const auto& rootPath = manager_.rootNode.path;
    auto* root = dynamic_cast<PresetTreeItem*>(presetTree_.getRootItem());
    const auto itemOf = [&](const juce::String& path) -> PresetTreeItem*
    {
        if (root == nullptr)
            return nullptr;
        if (path.equalsIgnoreCase(rootPath))
            return root;
        if (!PresetTreeComponent::isInside(path, rootPath))
            return nullptr;
        // findTreeItem takes a path relative to the root, so the root and one separator are cut
        // off: with the root "/presets", "/presets/Lead/Warm" becomes "Lead/Warm". The isInside
        // test above makes sure there is such a prefix to cut.
        return PresetTreeComponent::findTreeItem(root, path.substring(rootPath.length() + 1));
    };

    switch (code)
    {
    case 0:
    {
        const auto current = manager_.getCurrentPresetInfo();
        const auto folder = PresetTreeComponent::folderOf(current.path);
        if (folder.equalsIgnoreCase(selected))
        {
            for (size_t i = 0; i < shownPresets_.size(); ++i)
                if (shownPresets_[i].name.equalsIgnoreCase(current.name))
                {
                    selectRow(static_cast<int>(i));
                    break;
                }
        }
        else
        {
            // The preset is not in the shown folder, so there is no row to select yet; the tree is
            // sent to its folder instead.
            presetTree_.selectFolder(folder);
        }
        break;
    }
    case 1:
        // A search covers all folders, so a file from any of them may belong in the list.
        // Otherwise only a file of the shown folder matters.
        if (searching)
            filterList(manager_.getPresetList());
        else if (PresetTreeComponent::folderOf(argument).equalsIgnoreCase(selected))
            filterList(manager_.getPresets(selected));
        break;
    case 2:
    {
        if (!searching && !PresetTreeComponent::folderOf(argument).equalsIgnoreCase(selected))
            break;
        const auto row = std::find_if(shownPresets_.begin(), shownPresets_.end(),
                                      [&](const PresetInfo& info) { return info.path.equalsIgnoreCase(argument); });
        if (row == shownPresets_.end())
            break;
        // Removing a row leaves the others filtered and in order, so showRows is enough and no new
        // filter pass is needed.
        shownPresets_.erase(row);
        showRows();
        break;
    }
    case 3:
        if (PresetTreeComponent::folderOf(argument).equalsIgnoreCase(selected))
            filterList(manager_.getPresets(selected));
        else if (searching)
            filterList(manager_.getPresetList());
        break;
    case 4:
        // The argument is itself a folder here, so it is compared without folderOf.
        if (!searching && argument.equalsIgnoreCase(selected))
            filterList(manager_.getPresets(selected));
        break;
    case 5:
    {
        const auto [index, node] = manager_.findTreeNode(argument);
        auto* parent = itemOf(PresetTreeComponent::folderOf(argument));
        if (parent == nullptr)
            break;
        // An open parent gets the new item at the manager's index, which keeps the tree in the
        // manager's order. A closed parent gets no item, only the arrow showing that it can be
        // opened.
        if (parent->isOpen() && node != nullptr)
            parent->addSubItem(new PresetTreeItem(presetTree_, *node), index);
        parent->hasSubFolders = true;
        parent->showArrow();
        break;
    }
    case 6:
    {
        // The root item has no parent to fall back on, so it is never removed.
        if (root == nullptr || argument.equalsIgnoreCase(root->path))
            break;
        auto* item = itemOf(argument);
        if (item == nullptr)
            break;
        auto* parent = dynamic_cast<PresetTreeItem*>(item->getParentItem());
        if (parent == nullptr)
            break;
        // When the shown folder is the removed one or lies inside it, the selection moves to the
        // parent. This happens before the item is deleted, so the tree is not left with a selected
        // folder that is gone.
        if (selected == argument || selected.equalsIgnoreCase(argument) ||
            PresetTreeComponent::isInside(selected, argument))
        {
            presetTree_.selectedFolder = parent->path;
            if (parent->canBeSelected() && !parent->isSelected())
                parent->setSelected(true, false);
            // The tree's change message comes back through changeListenerCallback, which lists the
            // parent's presets.
            presetTree_.sendChangeMessage();
        }
        // The true makes JUCE delete the item, along with its sub-items, so item must not be used
        // after this line.
        parent->removeSubItem(item->getIndexInParent(), true);
        parent->hasSubFolders = parent->getNumSubItems() > 0;
        parent->showArrow();
        break;
    }
    default:
        break;
    }
}

juce::String PresetContent::searchText() const
{
    const auto text = searchLabel_ != nullptr ? searchLabel_->getText() : juce::String();
    return text == "*" ? juce::String() : text;
}

bool PresetContent::orderedText(const juce::String& a, const juce::String& b, bool forwards, bool ignoreCase)
{
    const int order = ignoreCase ? a.compareIgnoreCase(b) : a.compare(b);
    // Equal texts give false in both directions, as std::stable_sort requires; negating the
    // forward result would break that.
    return forwards ? order < 0 : order > 0;
}
