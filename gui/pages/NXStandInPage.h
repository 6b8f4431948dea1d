#pragma once
// Stand-ins for the pages whose own classes are not built yet: a page of the right size that paints
// a plain panel with its name. They keep the frame's switching and sliding whole until the real
// classes replace them one by one. Message thread only.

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
