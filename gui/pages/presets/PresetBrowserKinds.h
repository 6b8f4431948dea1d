#pragma once
// The two browser bodies of the preset bars: effect and amp presets (name, time, author, stars,
// category) and global presets (adds type, distortion and sample-set columns, each with a filter
// box). Message thread only.

#include "gui/pages/presets/PresetContent.h"
#include <functional>
#include <map>

class FXPresetContent : public PresetContent
{
public:
    using PresetContent::PresetContent;

    void filterList(const std::vector<PresetInfo>& source) override;
};

class GlobalPresetContent : public PresetContent
{
public:
    /** The texts of the Type, Dist and Lib boxes: the global save dialog's type and distortion names,
        and its map from sample-set keys to shown names. Tests replace it. */
    struct FilterTexts
    {
        juce::StringArray types;
        juce::StringArray dists;
        std::map<juce::String, juce::String> sampleSets;
    };
    static std::function<FilterTexts()>& filterTexts();

    using PresetContent::PresetContent;
    ~GlobalPresetContent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    void filterList(const std::vector<PresetInfo>& source) override;

    std::unique_ptr<NXSimpleComboBox> typeBox_;
    std::unique_ptr<NXSimpleComboBox> distBox_;
    std::unique_ptr<NXSimpleComboBox> libBox_;

protected:
    std::vector<BoxFilter> boxFilters() const override;
};
