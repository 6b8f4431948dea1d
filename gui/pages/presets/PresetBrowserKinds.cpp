/*
 * Adds to the shared preset body what the effect and global kinds do differently. Both write a log
 * line before and after each filter pass. The global body also hands its extra filter boxes to the
 * base, places them in a row with the search field, and draws their labels. Those boxes are made
 * later by makeGlobalBody, so layout and painting must cope with their absence.
 */
#include "gui/pages/presets/PresetBrowserKinds.h"
#include "gui/pages/presets/PresetSaveDialog.h"
#include "gui/toolkit/FXLabel.h"
#include "gui/toolkit/NXSimpleComboBox.h"
#include "state/NXPresetManager.h"

#include <iostream>

namespace
{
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
void FXPresetContent::filterList(const std::vector<PresetInfo>& source)
{
    startPass();
    PresetContent::filterList(source);
    endPass(shownPresets_.size());
}

//==============================================================================
std::function<GlobalPresetContent::FilterTexts()>& GlobalPresetContent::filterTexts()
{
    // Returned by reference, so the supplier can be replaced, but before a global body is built:
    // makeGlobalBody calls it once per body.
    static std::function<FilterTexts()> texts = []
    {
        return FilterTexts { GlobalPresetSaveDialog::typeStrings_, GlobalPresetSaveDialog::distStrings_,
                             GlobalPresetSaveDialog::dbTypeMap_ };
    };
    return texts;
}

GlobalPresetContent::~GlobalPresetContent()
{
    // The boxes are detached from their look-and-feel and destroyed here, before the base
    // destructor runs.
    for (auto* box : { libBox_.get(), distBox_.get(), typeBox_.get() })
        if (box != nullptr)
            box->setLookAndFeel(nullptr);
    libBox_.reset();
    distBox_.reset();
    typeBox_.reset();
}

std::vector<PresetContent::BoxFilter> GlobalPresetContent::boxFilters() const
{
    // The pointers are lent, and stay null until makeGlobalBody has made the boxes.
    return { { categoryBox_.get(), PresetColumn::category },
             { typeBox_.get(), PresetColumn::type },
             { libBox_.get(), PresetColumn::lib },
             { distBox_.get(), PresetColumn::dist } };
}

void GlobalPresetContent::filterList(const std::vector<PresetInfo>& source)
{
    startPass();
    PresetContent::filterList(source);
    endPass(shownPresets_.size());
}

void GlobalPresetContent::resized()
{
    PresetContent::resized();
    if (typeBox_ == nullptr || distBox_ == nullptr || libBox_ == nullptr)
        return;
    const int wc = labelWidth(juce::translate("Cat")), wt = labelWidth(juce::translate("Type")),
              wl = labelWidth(juce::translate("Lib")), wd = labelWidth(juce::translate("Dist"));
    // Centres the row. At width 1320 with four labels of 36, x0 = (1320 - 144 - 776) / 2 = 200,
    // the boxes start at 256, 422, 588 and 754, and the search field ends at 1110. Changing a gap
    // below means changing 776 as well.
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
    // paintBoxLabel is given the boxes by dereferencing, so a null one must not get that far.
    if (typeBox_ == nullptr || distBox_ == nullptr || libBox_ == nullptr)
        return;
    paintBoxLabel(g, juce::translate("Type"), *typeBox_);
    paintBoxLabel(g, juce::translate("Lib"), *libBox_);
    paintBoxLabel(g, juce::translate("Dist"), *distBox_);
}
