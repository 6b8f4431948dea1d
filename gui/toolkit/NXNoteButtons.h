#pragma once
// Two picture buttons that do their work themselves.
// - NXExportClickButton: dragging it out of the window drags a freshly written MIDI file of the
//   current riff, pattern or tab into the host. The file is written once per press, at the first
//   drag event, so one gesture writes one file and carries the content current at its start.
// - NXMIDIClickButton: plays its note while held, through the controller's lock-free queue to the
//   audio thread. A note-on is sent only while the button is enabled, but every note-on it sent is
//   paired with its note-off: on release whatever the button's state, or when it is destroyed.
// Message thread only.

#include "gui/toolkit/NXClickButton.h"
#include <functional>

class NXFileExporter;
class NXPluginController;
struct NXMidiEvent;

class NXExportClickButton : public NXClickButton, public juce::DragAndDropContainer
{
public:
    NXExportClickButton(NXFileExporter* exporter, const char* imageData, int imageSize, juce::String text);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;

    /** Starts the external drag of one file; tests replace it (an X11 drag needs a peer). */
    std::function<void(const juce::String& path)> startFileDrag;

private:
    NXFileExporter* exporter_;
    bool exportedThisPress_ = false;
};

class NXMIDIClickButton : public NXClickButton
{
public:
    NXMIDIClickButton(const char* imageData, int imageSize, NXPluginController* controller, int note);
    ~NXMIDIClickButton() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    /** The event the button queues: note-on (or note-off) of its note, channel 0, velocity 80. */
    static NXMidiEvent noteEvent(int note, bool on);

private:
    void sendNoteOff();

    NXPluginController* controller_;
    int note_;
    bool sounding_ = false;
};
