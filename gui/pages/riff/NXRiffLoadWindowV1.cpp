/*
 * Sets up the shared preset browser for riffs with ten columns and two filter boxes beside the
 * category box, and turns the opening of a row into a request to the parameter list instead of a
 * file read. The constructor makes the boxes, describes the columns, sizes the component and then
 * filters for the first time. Painting and layout each run the base version first and then add or
 * move what belongs to the riff boxes. The window class wraps this content and gives it the white
 * look.
 */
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

RiffPresetContent::RiffPresetContent(juce::Component* owner, QOMParameterList* list)
    : PresetContent(owner, list, PresetRiff, *list->riffManager)
{
    // Filters other than "All" let through only their own text, compared exactly.
    boxesMatchExactly_ = true;
    // Both boxes must exist before setSize() below, because that call runs resized(), which
    // dereferences them, and before doFiltering().
    signatureBox_ = makeFilterBox(TIME_SIGNATURES);
    typeBox_ = makeFilterBox(NXRiff::typeNames_);
    furnish({ { "Name", PresetColumn::name, 130, 130, 0.2f },
              { "LMTime", PresetColumn::time, 120, 120, 0.17f },
              { "Author", PresetColumn::author, 120, 120, 0.12f },
              { "Rat", PresetColumn::rating, 85, 85, 0.1f },
              { "Key", PresetColumn::key, 50, 50, 0.05f },
              { "Quantize", PresetColumn::quantize, 60, 60, 0.05f },
              { "Signature", PresetColumn::timeSignature, 60, 60, 0.08f },
              { "BPM", PresetColumn::bpm, 50, 50, 0.05f },
              { "Type", PresetColumn::type, 50, 50, 0.05f },
              { "Cat", PresetColumn::category, 80, 80, 0.09f } },
            BinaryData::RiffDialogIcon_png, BinaryData::RiffDialogIcon_pngSize);
    setSize(1220, 420);
    doFiltering();
}

RiffPresetContent::~RiffPresetContent()
{
    // A JUCE component must not keep pointing at a look-and-feel that may go away first, so both
    // boxes are detached here.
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
    // Centres the row of boxes: with width 1220 and labels of 30, 60 and 40 pixels, x1 is 30 + 444
    // / 2 + 20 = 272, x2 is 462 and x3 is 632.
    const int x1 = l1 + (getWidth() - l1 - l2 - l3 - 646) / 2 + 20;
    const int x2 = x1 + l2 + 130;
    const int x3 = x2 + l3 + 130;
    categoryBox_->setBounds(x1, y, 100, 26);
    signatureBox_->setBounds(x2, y, 100, 26);
    typeBox_->setBounds(x3, y, 100, 26);
    searchButton_->setBounds(x3 + 120, y, 26, 26);
    searchLabel_->setBounds(x3 + 156, y, 200, 26);
}

std::vector<PresetContent::BoxFilter> RiffPresetContent::boxFilters() const
{
    return { { categoryBox_.get(), PresetColumn::category },
             { typeBox_.get(), PresetColumn::type },
             { signatureBox_.get(), PresetColumn::timeSignature } };
}

bool RiffPresetContent::loadPreset(const PresetInfo& info)
{
    // The current riff keeps its name and saved mark until the reload command has read the notes:
    // a file that turns out unreadable then leaves it exactly as it was.
    auto folder = info.path.upToLastOccurrenceOf("/", false, false);
    // Cuts the last path component, so "a/b/c" gives the folder "a/b"; a path without a slash is
    // used whole.
    if (!info.path.containsChar('/'))
        folder = info.path;
    parameterList_->requestRiffLoad(folder, info.name);
    // True means that the request was handed over, not that the file could be read.
    return true;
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
