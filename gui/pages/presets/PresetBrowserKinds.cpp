#include "gui/pages/presets/PresetBrowserKinds.h"
#include "gui/pages/presets/PresetSaveDialog.h"
#include "gui/toolkit/FXLabel.h"
#include "gui/toolkit/NXSimpleComboBox.h"
#include "state/NXPresetManager.h"

#include <algorithm>
#include <iostream>

namespace
{
/** One column's key: text compared by character code, or a number. */
struct SortKey
{
    const juce::String* text = nullptr;
    double number = 0.0;
};

bool goesFirst(const SortKey& a, const SortKey& b, bool forwards)
{
    if (a.text != nullptr)
    {
        const int order = a.text->compare(*b.text);
        return forwards ? order < 0 : order > 0;
    }
    return forwards ? a.number < b.number : a.number > b.number;
}

SortKey textKey(const juce::String& text)
{
    return { &text, 0.0 };
}

SortKey numberKey(double value)
{
    return { nullptr, value };
}

/** A box on "All" passes everything; otherwise the field must equal its shown text. */
bool boxPasses(const NXSimpleComboBox* box, const juce::String& field)
{
    return box == nullptr || box->getSelectedId() == 1 || field.equalsIgnoreCase(box->getText());
}

bool hasText(const juce::String& field, const juce::String& text)
{
    return field.containsIgnoreCase(text);
}

void startPass()
{
    std::cerr << "start to filtering preset files" << std::endl;
}

void endPass(size_t rows)
{
    std::cerr << "finishing filtering preset files:" << rows << std::endl;
}

} // namespace

//==============================================================================
juce::String FXPresetContent::getColumnString(int row, int columnId)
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
        return info.category;
    default:
        return {};
    }
}

bool FXPresetContent::sortPresetFiles(const PresetInfo& a, const PresetInfo& b) const
{
    switch (sortColumnId_)
    {
    case 1:
        return goesFirst(textKey(a.name), textKey(b.name), sortForwards_);
    case 2:
        return goesFirst(numberKey(static_cast<double>(a.modificationTime)),
                         numberKey(static_cast<double>(b.modificationTime)), sortForwards_);
    case 3:
        return goesFirst(textKey(a.author), textKey(b.author), sortForwards_);
    case 4:
        return goesFirst(numberKey(a.rating), numberKey(b.rating), sortForwards_);
    case 5:
        return goesFirst(textKey(a.category), textKey(b.category), sortForwards_);
    default:
        return false;
    }
}

void FXPresetContent::filterList(const std::vector<PresetInfo>& source)
{
    startPass();
    shownPresets_.clear();
    const auto text = searchText();
    for (const auto& info : source)
    {
        if (!boxPasses(categoryBox_.get(), info.category))
            continue;
        if (text.isNotEmpty() && !info.category.equalsIgnoreCase(text) && !hasText(info.author, text) &&
            !hasText(info.name, text) && !hasText(timeText(info.modificationTime), text))
            continue;
        shownPresets_.push_back(info);
    }
    finishFiltering();
    endPass(shownPresets_.size());
}

//==============================================================================
std::function<GlobalPresetContent::FilterTexts()>& GlobalPresetContent::filterTexts()
{
    static std::function<FilterTexts()> texts = []
    {
        return FilterTexts { GlobalPresetSaveDialog::typeStrings_, GlobalPresetSaveDialog::distStrings_,
                             GlobalPresetSaveDialog::dbTypeMap_ };
    };
    return texts;
}

GlobalPresetContent::~GlobalPresetContent()
{
    for (auto* box : { libBox_.get(), distBox_.get(), typeBox_.get() })
        if (box != nullptr)
            box->setLookAndFeel(nullptr);
    libBox_.reset();
    distBox_.reset();
    typeBox_.reset();
}

juce::String GlobalPresetContent::getColumnString(int row, int columnId)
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
        return info.type;
    case 4:
        return info.dist;
    case 5:
        return info.lib;
    case 6:
        return info.category;
    case 7:
        return info.author;
    default:
        return {};
    }
}

bool GlobalPresetContent::sortPresetFiles(const PresetInfo& a, const PresetInfo& b) const
{
    switch (sortColumnId_)
    {
    case 1:
        return goesFirst(textKey(a.name), textKey(b.name), sortForwards_);
    case 2:
        return goesFirst(numberKey(static_cast<double>(a.modificationTime)),
                         numberKey(static_cast<double>(b.modificationTime)), sortForwards_);
    case 3:
        return goesFirst(textKey(a.type), textKey(b.type), sortForwards_);
    case 4:
        return goesFirst(textKey(a.dist), textKey(b.dist), sortForwards_);
    case 5:
        return goesFirst(textKey(a.lib), textKey(b.lib), sortForwards_);
    case 6:
        return goesFirst(textKey(a.category), textKey(b.category), sortForwards_);
    case 7:
        return goesFirst(textKey(a.author), textKey(b.author), sortForwards_);
    case 8:
        return goesFirst(numberKey(a.rating), numberKey(b.rating), sortForwards_);
    default:
        return false;
    }
}

void GlobalPresetContent::filterList(const std::vector<PresetInfo>& source)
{
    startPass();
    shownPresets_.clear();
    const auto text = searchText();
    for (const auto& info : source)
    {
        if (!boxPasses(categoryBox_.get(), info.category) || !boxPasses(typeBox_.get(), info.type) ||
            !boxPasses(libBox_.get(), info.lib) || !boxPasses(distBox_.get(), info.dist))
            continue;
        if (text.isNotEmpty() && !info.category.equalsIgnoreCase(text) && !hasText(info.author, text) &&
            !hasText(info.name, text) && !hasText(info.type, text) && !hasText(info.dist, text) &&
            !hasText(info.lib, text) && !hasText(timeText(info.modificationTime), text))
            continue;
        shownPresets_.push_back(info);
    }
    finishFiltering();
    endPass(shownPresets_.size());
}

void GlobalPresetContent::resized()
{
    PresetContent::resized();
    if (typeBox_ == nullptr || distBox_ == nullptr || libBox_ == nullptr)
        return;
    const int wc = labelWidth(juce::translate("Cat")), wt = labelWidth(juce::translate("Type")),
              wl = labelWidth(juce::translate("Lib")), wd = labelWidth(juce::translate("Dist"));
    const int x0 = (getWidth() - wc - wt - wl - wd - 776) / 2;
    const int y = getHeight() - 47;
    const int cx = x0 + wc + 20;
    const int tx = cx + wt + 130;
    const int lx = tx + wl + 130;
    const int dx = lx + wd + 130;
    categoryBox_->setBounds(cx, y, 100, 26);
    typeBox_->setBounds(tx, y, 100, 26);
    libBox_->setBounds(lx, y, 100, 26);
    distBox_->setBounds(dx, y, 100, 26);
    searchButton_->setBounds(dx + 120, y, 26, 26);
    searchLabel_->setBounds(dx + 156, y, 200, 26);
}

void GlobalPresetContent::paint(juce::Graphics& g)
{
    PresetContent::paint(g);
    if (typeBox_ == nullptr || distBox_ == nullptr || libBox_ == nullptr)
        return;
    paintBoxLabel(g, juce::translate("Type"), *typeBox_);
    paintBoxLabel(g, juce::translate("Lib"), *libBox_);
    paintBoxLabel(g, juce::translate("Dist"), *distBox_);
}

void GlobalPresetContent::comboBoxChanged(juce::ComboBox* box)
{
    if (box == categoryBox_.get() || box == typeBox_.get() || box == distBox_.get() || box == libBox_.get())
        doFiltering();
}
