#pragma once
// The editor's tab page: loads Guitar Pro files into the tab player, shows the song in the tab
// viewer, moves the player by measures and markers, starts and stops it, chooses the played track,
// edits the tab playback parameters (53 to 59, 410), offers the song as a MIDI file to drag into the
// host, and turns the current measure into the riff or a strum pattern.
//
// Threads: message thread only. Transport travels to the audio thread as commands on the
// controller's queue (18 to 26); loads run here and reach the audio thread through the player's
// hand-over; a reload asks the player to resume where it was when it installs the new song, so the
// page never writes the player's position. What the page reads of the player is its published song
// (a shared reference), its published position and its running flag (atomics).
// Timers: none of its own; the controller's 100 ms refresh calls tabLoaded (flag 11) and updateTab
// (flag 10), and the bound controls follow their parameters through the same refresh.

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

class FXClickButton;
class FXComboBox;
class FXStateButton;
class NXExportClickButton;
class NXPluginController;
class NXPluginExtAPI;
class NXPopUpClickButtonV1;
class NXTabPlayer;
class NXTabViewer;
class NXTextSlider;
class QOMParameterList;

class NXTabPanelV1 : public juce::Component,
                     public juce::ChangeListener,
                     public juce::Button::Listener,
                     public juce::ComboBox::Listener,
                     public juce::Slider::Listener
{
public:
    /** showPage: switches the editor to a page by its index (riff 2, strum 1) after a conversion. */
    NXTabPanelV1(NXTabPlayer& player, NXPluginExtAPI* api, QOMParameterList* list, NXPluginController* controller,
                 std::function<void(int)> showPage);
    ~NXTabPanelV1() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;

    /** A song was loaded (load button, drop, state restore): labels, strip and track list follow. */
    void tabLoaded();
    /** The player moved: the strip follows its current beat. */
    void updateTab();

    static constexpr const char* loadTitle = "Load Tab";
    static constexpr const char* tabPatterns = "*.gp3;*.gp4;*.gp5;*.gpx";
    static constexpr const char* failedTitle = "Open Tab Failed";
    static constexpr const char* failedText = "Please convert tab to an alternative format and try again.";
    /** The editor's page indices the conversions switch to. */
    static constexpr int strumPageIndex = 1;
    static constexpr int riffPageIndex = 2;

    juce::Image background;
    std::array<juce::Image, 4> captions;
    std::unique_ptr<NXTabViewer> viewer;
    std::unique_ptr<NXTextSlider> swingSlider, humanizeSlider;
    std::unique_ptr<FXComboBox> trackList;
    std::unique_ptr<NXExportClickButton> dragButton;
    std::unique_ptr<FXClickButton> loadButton, reloadButton, firstMeasureButton, previousMarkerButton,
        previousMeasureButton;
    std::unique_ptr<FXStateButton> playButton;
    std::unique_ptr<FXClickButton> nextMeasureButton, nextMarkerButton, lastMeasureButton;
    std::unique_ptr<FXStateButton> loopButton, hostPlaybackButton, syncButton;
    std::unique_ptr<FXClickButton> riffButton;
    std::unique_ptr<NXTextSlider> velocitySlider;
    std::unique_ptr<NXPopUpClickButtonV1> patternButton;
    std::unique_ptr<NXTextSlider> strumTimeSlider;
    std::unique_ptr<FXStateButton> fixedStrumButton;

private:
    /** Refills the track list: one item per track, enabled only for tracks the player can play. */
    void refillTrackList();
    void selectChosenTrack(juce::NotificationType notification);
    void load();
    void loadChosenFile(const juce::File& file);
    void reload();
    void queueCommand(int code);
    /** Enables what depends on the player's song and running state. */
    void followPlayerState();
    void applyFixedStrum();
    bool playerRunning() const noexcept;
    void tellLoadFailed();
    /** The riff button: the current measure becomes the riff, and the riff page shows it. */
    void convertToRiff();

    NXTabPlayer& player;
    NXPluginExtAPI* api;
    QOMParameterList* list;
    NXPluginController* controller;
    std::function<void(int)> showPage;
};
