/*
 * Turns mouse gestures into output: a drag becomes a file handed to the desktop, and a press
 * becomes a pair of MIDI events. Each button keeps one flag that limits what a gesture can send.
 * The exporter and the controller are borrowed, and a null one makes the button do nothing beyond
 * its normal click.
 */
#include "gui/toolkit/NXNoteButtons.h"
#include "base/NXCtrlMsg.h"
#include "base/NXPluginController.h"
#include "music/NXFileExporter.h"

NXExportClickButton::NXExportClickButton(NXFileExporter* exporter, const char* imageData, int imageSize,
                                         juce::String text)
    : NXClickButton(nullptr, imageData, imageSize, std::move(text)), exporter_(exporter)
{
    startFileDrag = [this](const juce::String& path)
    { performExternalDragDropOfFiles(juce::StringArray(path), false, nullptr, nullptr); };
}

void NXExportClickButton::mouseDown(const juce::MouseEvent& e)
{
    exportedThisPress_ = false;
    NXClickButton::mouseDown(e);
}

void NXExportClickButton::mouseDrag(const juce::MouseEvent& e)
{
    NXClickButton::mouseDrag(e);
    // Once per press: rewriting the file on every drag event would replace it under the drop.
    if (exportedThisPress_ || exporter_ == nullptr)
        return;
    // Set before the file is written, so an empty path is not tried again until the next press.
    exportedThisPress_ = true;
    const juce::String path(exporter_->generateFile());
    if (path.isNotEmpty() && startFileDrag)
        startFileDrag(path);
}

NXMIDIClickButton::NXMIDIClickButton(const char* imageData, int imageSize, NXPluginController* controller, int note)
    : NXClickButton(nullptr, imageData, imageSize, {}), controller_(controller), note_(note)
{
}

NXMIDIClickButton::~NXMIDIClickButton()
{
    // Queues a last event, so the controller has to outlive the button.
    sendNoteOff();
}

NXMidiEvent NXMIDIClickButton::noteEvent(int note, bool on)
{
    NXMidiEvent event;
    event.size = 3;
    event.status = on ? 0x90 : 0x80;
    event.channel = 0;
    // Clamps to the MIDI data range, so 130 becomes 127. Note-on and note-off pass through the
    // same clamp and keep matching.
    event.data1 = static_cast<uint8_t>(juce::jlimit(0, 127, note));
    event.data2 = 80;
    event.position = -1;
    event.fromHost = false;
    return event;
}

void NXMIDIClickButton::mouseDown(const juce::MouseEvent& e)
{
    juce::Button::mouseDown(e);
    if (!isEnabled() || controller_ == nullptr) // isEnabled is false also inside a disabled parent
        return;
    sendNoteOff(); // a second finger must not leave the first note behind
    controller_->queueMidi(noteEvent(note_, true));
    sounding_ = true;
}

void NXMIDIClickButton::mouseUp(const juce::MouseEvent& e)
{
    juce::Button::mouseUp(e);
    sendNoteOff();
}

void NXMIDIClickButton::sendNoteOff()
{
    if (!sounding_ || controller_ == nullptr)
        return;
    // Clearing the flag here makes repeated calls harmless: a release followed by destruction
    // queues one note-off.
    sounding_ = false;
    controller_->queueMidi(noteEvent(note_, false));
}
