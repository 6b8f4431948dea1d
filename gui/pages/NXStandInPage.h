#pragma once
// Stand-ins for the pages and windows whose own classes are not built yet: a page of the right size
// that paints a plain panel with its name, and the sample editor window the header's editor button opens.
// They keep the frame's switching, sliding and window logic whole until the real classes replace
// them one by one. Message thread only.

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

class NXStandInPage : public juce::Component
{
public:
    /** A page of width x height named name (shown faintly, translated). */
    NXStandInPage(const juce::String& name, int width, int height, bool builtWithOpenGL = false);

    void paint(juce::Graphics& g) override;

    /** What the effects page does with its live graphs; the stand-in only remembers it. */
    bool isBuiltWithOpenGL() const noexcept { return builtWithOpenGL_; }
    void enableOpenGL() { openGLDrawing_ = builtWithOpenGL_; }
    void disableOpenGL() { openGLDrawing_ = false; }
    bool isOpenGLDrawing() const noexcept { return openGLDrawing_; }

private:
    const bool builtWithOpenGL_;
    bool openGLDrawing_ = false;
};

/** The sample editor window until the sample editor exists: asks before it drops unsaved tune
    edits (the flag the owner hands it), then hides itself and tells its owner. */
class NXStandInSampleEditorWindow : public juce::DocumentWindow, public juce::ChangeBroadcaster
{
public:
    explicit NXStandInSampleEditorWindow(bool& editsSaved);
    ~NXStandInSampleEditorWindow() override;

    void closeButtonPressed() override { requestClose({}); }
    /** Closes unless unsaved edits are kept; done (when given) hears whether it closed. */
    void requestClose(std::function<void(bool closed)> done);

private:
    bool& editsSaved_;
};
