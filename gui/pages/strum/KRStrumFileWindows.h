#pragma once
// The strum page's file windows: the chord-bank and pattern browsers (desktop windows made when
// first shown, then hidden and shown on demand) and the chord-bank and pattern save dialogs (made anew for
// each save). The browsers list ".chords" and ".strumseq" files with their own columns, filters
// and order; a double click loads a bank (on the message thread) or points the shown pattern slot at
// a file, which the page then has the audio thread's command load. A save dialog writes the file
// first and changes the bank's or slot's record only when the write succeeded; its result reaches
// the page's callback (1 saved, 0 not). Message thread only.

#include "gui/pages/presets/PresetBrowserWindow.h"
#include "gui/pages/presets/PresetSaveDialog.h"
#include "gui/toolkit/NXAlertWindow.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class KRStrumPanelV1;
class QOMParameterList;

class ChordPresetContent : public PresetContent
{
public:
    ChordPresetContent(juce::Component* owner, QOMParameterList* list);
    bool loadPreset(const PresetInfo& info) override;
};

class PatternPresetContent : public PresetContent
{
public:
    PatternPresetContent(juce::Component* owner, QOMParameterList* list);
    ~PatternPresetContent() override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    bool loadPreset(const PresetInfo& info) override;

    std::unique_ptr<NXSimpleComboBox> timeSignatureBox_;

protected:
    std::vector<BoxFilter> boxFilters() const override;
};

/** A browser window around a chord-bank or pattern body; a double click reaches its listener. */
class KRStrumLoadWindow : public PresetBrowserWindow
{
public:
    KRStrumLoadWindow(juce::ChangeListener* listener, std::unique_ptr<PresetContent> body);
    /** Lists the folder again and shows the window in front, centred on the main display. */
    void present(bool onTop);
};

class NXChordFileSaveWindowV1 : public PresetSaveDialog
{
public:
    NXChordFileSaveWindowV1(juce::ChangeListener* listener, QOMParameterList* list);
    ~NXChordFileSaveWindowV1() override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    bool savePreset(const juce::String& path) override;

    std::unique_ptr<NXSimpleComboBox> keyBox_;
};

class NXSEQPatternSaveWindowV1 : public PresetSaveDialog
{
public:
    /** slot: the pattern slot saved; the time signature, quantize and tempo shown at first. */
    NXSEQPatternSaveWindowV1(juce::ChangeListener* listener, QOMParameterList* list, int slot, int timeSignature,
                             int quantize, int tempo);
    ~NXSEQPatternSaveWindowV1() override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    bool savePreset(const juce::String& path) override;

    /** The tempo a typed text gives: its leading digits, 0 without any. */
    static int tempoOf(const juce::String& text);
    static constexpr const char* tempoText = "The tempo must be a whole number of at least 1 BPM.";

    int slot_;
    std::unique_ptr<NXSimpleComboBox> timeSignatureBox_;
    std::unique_ptr<NXSimpleComboBox> quantizeBox_;
    std::unique_ptr<FXLabelWhite> tempoLabel_;
};

class KRStrumFileWindows : public juce::ChangeListener
{
public:
    explicit KRStrumFileWindows(KRStrumPanelV1& page);
    ~KRStrumFileWindows() override;

    void showChordBrowser();
    void closeChordBrowser();
    void showPatternBrowser();
    void saveChordBank();
    void savePattern();
    /** A change message of one of the windows: true when it was one. */
    bool handleChange(juce::ChangeBroadcaster* source);
    void changeListenerCallback(juce::ChangeBroadcaster* source) override { handleChange(source); }

    std::unique_ptr<KRStrumLoadWindow> chordBrowser, patternBrowser;
    std::unique_ptr<NXChordFileSaveWindowV1> chordSaveWindow;
    std::unique_ptr<NXSEQPatternSaveWindowV1> patternSaveWindow;

private:
    void show(PresetSaveDialog& dialog);

    KRStrumPanelV1& page;
};
