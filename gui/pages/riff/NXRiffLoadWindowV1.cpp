#include "gui/pages/riff/NXRiffLoadWindowV1.h"
#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/FXLabel.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "gui/toolkit/NXSimpleComboBox.h"
#include "music/NXConstants.h"
#include "music/NXRiff.h"
#include "params/QOMParameterList.h"
#include "state/NXPresetManager.h"
#include <BinaryData.h>
#include <algorithm>

namespace
{
/** Visible, resizable and sortable; not draggable and not on the header's menu. */
constexpr int riffColumnFlags = 19;

struct RiffColumn
{
    const char* title;
    int width;
    float share;
};

constexpr RiffColumn riffColumns[] = {
    { "Name", 130, 0.2f },     { "LMTime", 120, 0.17f }, { "Author", 120, 0.12f }, { "Rat", 85, 0.1f },
    { "Key", 50, 0.05f },      { "Quantize", 60, 0.05f }, { "Signature", 60, 0.08f }, { "BPM", 50, 0.05f },
    { "Type", 50, 0.05f },     { "Cat", 80, 0.09f },
};

std::unique_ptr<NXSimpleComboBox> filterBox(juce::ComboBox::Listener* listener, const juce::StringArray& items)
{
    auto box = std::make_unique<NXSimpleComboBox>(listener, BinaryData::PresetFilterBox_png,
                                                  BinaryData::PresetFilterBox_pngSize);
    box->addItem("All", 1);
    box->addItemList(items, 2);
    box->setSelectedId(1, juce::dontSendNotification);
    box->setLookAndFeel(&NXLookAndFeelWhite::getDefault());
    return box;
}

template <std::size_t N> juce::StringArray textsOf(const std::array<const char*, N>& table)
{
    juce::StringArray texts;
    for (const auto* t : table)
        texts.add(t);
    return texts;
}

/** A filter other than "All" lets through only its own text, compared exactly. */
bool admits(const NXSimpleComboBox* box, const juce::String& field)
{
    return box == nullptr || box->getSelectedId() <= 1 || field == box->getText();
}

} // namespace

RiffPresetContent::RiffPresetContent(juce::Component* owner, QOMParameterList* list)
    : PresetContent(owner, list, PresetRiff, *list->riffManager)
{
    kindIcon_ =
        std::make_unique<FXImageButton>(nullptr, BinaryData::RiffDialogIcon_png, BinaryData::RiffDialogIcon_pngSize);
    addAndMakeVisible(*kindIcon_);
    signatureBox_ = filterBox(this, textsOf(TIME_SIGNATURES));
    typeBox_ = filterBox(this, textsOf(NXRiff::typeNames_));
    addAndMakeVisible(*signatureBox_);
    addAndMakeVisible(*typeBox_);

    table_ = std::make_unique<NXTableListBoxV1>("Presets", this);
    table_->setRowSelectedOnMouseDown(true);
    table_->getHeader().setName("CenterLeft");
    columnRatios_.clear();
    int id = 1;
    for (const auto& column : riffColumns)
    {
        table_->getHeader().addColumn(column.title, id++, column.width, column.width, -1, riffColumnFlags);
        columnRatios_.push_back(column.share);
    }
    addAndMakeVisible(*table_);

    addAndMakeVisible(presetTree_);
    presetTree_.addChangeListener(this);
    treeConstrainer_.setMinimumWidth(60);
    treeResizer_ = std::make_unique<juce::ResizableEdgeComponent>(&presetTree_, &treeConstrainer_,
                                                                  juce::ResizableEdgeComponent::rightEdge);
    addAndMakeVisible(*treeResizer_);
    title_ = manager_.title;
    setSize(1220, 420);
    doFiltering();
}

RiffPresetContent::~RiffPresetContent()
{
    for (auto* box : { signatureBox_.get(), typeBox_.get() })
        box->setLookAndFeel(nullptr);
}

void RiffPresetContent::paint(juce::Graphics& g)
{
    PresetContent::paint(g);
    paintBoxLabel(g, juce::translate("Signature"), *signatureBox_);
    paintBoxLabel(g, juce::translate("Type"), *typeBox_);
}

void RiffPresetContent::resized()
{
    PresetContent::resized();
    const int l1 = labelWidth(juce::translate("Cat"));
    const int l2 = labelWidth(juce::translate("Signature"));
    const int l3 = labelWidth(juce::translate("Type"));
    const int y = getHeight() - 47;
    const int x1 = l1 + (getWidth() - l1 - l2 - l3 - 646) / 2 + 20;
    const int x2 = x1 + l2 + 130;
    const int x3 = x2 + l3 + 130;
    categoryBox_->setBounds(x1, y, 100, 26);
    signatureBox_->setBounds(x2, y, 100, 26);
    typeBox_->setBounds(x3, y, 100, 26);
    searchButton_->setBounds(x3 + 120, y, 26, 26);
    searchLabel_->setBounds(x3 + 156, y, 200, 26);
}

void RiffPresetContent::comboBoxChanged(juce::ComboBox* box)
{
    if (box == categoryBox_.get() || box == signatureBox_.get() || box == typeBox_.get())
        doFiltering();
}

bool RiffPresetContent::loadPreset(const PresetInfo& info)
{
    // The current riff keeps its name and saved mark until the reload command has read the notes:
    // a file that turns out unreadable then leaves it exactly as it was.
    auto folder = info.path.upToLastOccurrenceOf("/", false, false);
    if (!info.path.containsChar('/'))
        folder = info.path;
    parameterList_->requestRiffLoad(folder, info.name);
    return true;
}

juce::String RiffPresetContent::getColumnString(int row, int columnId)
{
    if (row < 0 || row >= getNumRows())
        return {};
    const auto& info = shownPresets_[static_cast<size_t>(row)];
    switch (columnId)
    {
    case 1:
        return info.name;
    case 2:
        return timeText(info.modificationTime);
    case 3:
        return info.author;
    case 5:
        return info.key;
    case 6:
        return info.quantize;
    case 7:
        return info.timeSignature;
    case 8:
        return juce::String(info.bpm);
    case 9:
        return info.type;
    case 10:
        return info.category;
    default:
        return {};
    }
}

void RiffPresetContent::filterList(const std::vector<PresetInfo>& source)
{
    shownPresets_.clear();
    const auto text = searchText();
    const bool searching = text.isNotEmpty();
    for (const auto& info : source)
    {
        if (!admits(categoryBox_.get(), info.category) || !admits(typeBox_.get(), info.type) ||
            !admits(signatureBox_.get(), info.timeSignature))
            continue;
        if (searching)
        {
            const juce::String fields[] = { info.author,   info.name,           info.quantize,
                                            info.category, info.timeSignature,  juce::String(info.bpm),
                                            info.key,      info.type,           timeText(info.modificationTime) };
            if (std::none_of(std::begin(fields), std::end(fields),
                             [&text](const juce::String& field) { return field.containsIgnoreCase(text); }))
                continue;
        }
        shownPresets_.push_back(info);
    }
    finishFiltering();
}

bool RiffPresetContent::sortPresetFiles(const PresetInfo& a, const PresetInfo& b) const
{
    const bool f = sortForwards_;
    switch (sortColumnId_)
    {
    case 1:
        return orderedText(a.name, b.name, f);
    case 2:
        return ordered(a.modificationTime, b.modificationTime, f);
    case 3:
        return orderedText(a.author, b.author, f);
    case 4:
        return ordered(a.rating, b.rating, f);
    case 5:
        return orderedText(a.key, b.key, f);
    case 6:
        return orderedText(a.quantize, b.quantize, f);
    case 7:
        return orderedText(a.timeSignature, b.timeSignature, f);
    case 8:
        return ordered(a.bpm, b.bpm, f);
    case 9:
        return orderedText(a.type, b.type, f);
    case 10:
        return orderedText(a.category, b.category, f);
    default:
        return false;
    }
}

NXRiffLoadWindowV1::NXRiffLoadWindowV1(juce::ChangeListener* listener, QOMParameterList* list)
    : KRStrumLoadWindow(listener, std::make_unique<RiffPresetContent>(nullptr, list))
{
    setLookAndFeel(&NXLookAndFeelWhite::getDefault());
}

NXRiffLoadWindowV1::~NXRiffLoadWindowV1()
{
    setLookAndFeel(nullptr);
}
