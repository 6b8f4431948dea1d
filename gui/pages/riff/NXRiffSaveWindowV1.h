#pragma once
// The riff page's "Save As" dialog: folder, name and the riff's catalogue data (author, category,
// tempo, time signature, quantize, key, type, chord). Save writes the current riff's notes with these
// fields as a ".griff" file and only then hands the saved riff over as the current one, so a failed
// write leaves the riff as it was (its unsaved mark included) and sends no change message: the page
// hears about successful saves only. Message thread only.

#include "gui/pages/presets/PresetSaveDialog.h"
#include <memory>

struct NXRiff;

class NXRiffSaveWindowV1 : public PresetSaveDialog
{
public:
    /** listener: told after a successful save. riff: the riff whose name and catalogue data the
        fields show at first (read here only); the time signature and quantize indexes and the tempo
        the page shows. */
    NXRiffSaveWindowV1(juce::ChangeListener* listener, QOMParameterList* list, const NXRiff* riff, int timeSignature,
                       int quantize, int tempo);
    ~NXRiffSaveWindowV1() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    bool savePreset(const juce::String& path) override;

    /** The tempo a typed text gives: its optional sign and leading digits, held to 1..300 BPM (a riff
        plays its steps at this pace, so it can be neither 0 nor negative). */
    static int tempoOf(const juce::String& text);
    static constexpr int lowestTempo = 1;
    static constexpr int highestTempo = 300;

    std::unique_ptr<NXSimpleComboBox> quantizeBox_;
    std::unique_ptr<NXSimpleComboBox> timeSignatureBox_;
    std::unique_ptr<NXSimpleComboBox> keyBox_;
    std::unique_ptr<NXSimpleComboBox> typeBox_;
    std::unique_ptr<FXLabelWhite> tempoLabel_;
    std::unique_ptr<FXLabelWhite> chordLabel_;
};
