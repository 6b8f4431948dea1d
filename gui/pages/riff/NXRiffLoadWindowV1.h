#pragma once
// The riff browser: RiffPresetContent lists the ".griff" files of the riff folder tree with ten
// columns and two filters of its own (time signature and riff type), searches their catalogue data
// and sorts by any column. NXRiffLoadWindowV1 is the floating white window holding it. A double click
// reads no file here: it asks the parameter list to load that file on the next reload command and
// sends the window's change message, on which the riff page queues that command; the current riff
// keeps its name until the notes of the new file have arrived. Message thread only.

#include "gui/pages/presets/PresetContent.h"
#include "gui/pages/strum/KRStrumFileWindows.h"
#include <memory>

class RiffPresetContent : public PresetContent
{
public:
    RiffPresetContent(juce::Component* owner, QOMParameterList* list);
    ~RiffPresetContent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    bool loadPreset(const PresetInfo& info) override;

    std::unique_ptr<NXSimpleComboBox> signatureBox_;
    std::unique_ptr<NXSimpleComboBox> typeBox_;

protected:
    std::vector<BoxFilter> boxFilters() const override;
};

/** The browser window; its change message follows a double click (or Return) on a row. */
class NXRiffLoadWindowV1 : public KRStrumLoadWindow
{
public:
    NXRiffLoadWindowV1(juce::ChangeListener* listener, QOMParameterList* list);
    ~NXRiffLoadWindowV1() override;

    RiffPresetContent& body() { return static_cast<RiffPresetContent&>(*content); }
};
