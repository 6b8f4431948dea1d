#pragma once
// The effects page: a 1-pixel frame (FXPanelWrapped) around the page (NXFXPanelV1), which shows one
// of four effect editors at a time (compressor, EQ, delay, reverb), switches between them on their
// tab messages, keeps the choice in the effects module so a new editor window shows it again, mirrors
// the rack switch (`fxOn`) onto every editor and, with OpenGL on, draws the shown editor's
// background and live graph on the render thread.
//
// Threads: message thread, except renderOpenGL and the context callbacks on the render thread. The
// render thread reads the shown editor's index (an atomic of the effects module) and the editors' own
// copies; the frame's destructor detaches the context and waits (at most 200 ms) for the render
// thread to finish before the page and its editors go.

#include "gui/pages/fx/NXCompUIV1.h"
#include "gui/pages/fx/NXDelayUIV1.h"
#include "gui/pages/fx/NXEQUIV1.h"
#include "gui/pages/fx/NXReverbUIV1.h"
#include "gui/toolkit/NXAutomationControl.h"
#include "gui/toolkit/NXOpenGLHost.h"
#include <memory>

class NXPluginExtAPI;
class QOMParameterList;
class NXFxModuleV1;

class NXFXPanelV1 : public OpenGLComponent, public juce::ActionListener, public NXAutomationControl
{
public:
    NXFXPanelV1(NXPluginExtAPI* api, QOMParameterList* list, const juce::Image& background);
    ~NXFXPanelV1() override;

    void newOpenGLContextCreated() override { OpenGLComponent::newOpenGLContextCreated(); }
    void openGLContextClosing() override { OpenGLComponent::openGLContextClosing(); }
    void renderOpenGL() override;
    void timerCallback() override;
    void disableOpenGL() override;
    void enableOpenGL() override;
    void update() override;
    void actionListenerCallback(const juce::String& message) override;
    void resized() override;

    /** After an FX preset load: 0 re-selects the EQ's highest enabled band, 1 the delay's highest
        active tap; others change nothing. */
    void udpateUIFromPreset(int kind);
    /** The editor of a page index (0 to 3), or null. */
    juce::Component* editorOf(int page) const;
    int getCurrentPage() const;

    std::unique_ptr<NXCompUIV1> compEditor;
    std::unique_ptr<NXDelayUIV1> delayEditor;
    std::unique_ptr<NXReverbUIV1> reverbEditor;
    std::unique_ptr<NXEQUIV1> eqEditor;
    bool glMode = false;

private:
    void switchTo(int page);
    void mirrorBypass();
    /** Render thread (the framework holds the message thread while it paints the controls): whether
        the shown editor's picture hides the page's own, which then needs no drawing. */
    bool pageBackgroundHidden(const GLSubComponent* shown) const;

    /** The reverb editor's picture is opaque and as large as the page: painted by the framework at a
        whole-number scale, it covers every pixel of the frame. */
    bool reverbCoversPage = false;

    NXPluginExtAPI* api;
    QOMParameterList* list;
    NXFxModuleV1& fx;
};

class FXPanelWrapped : public juce::Component
{
public:
    FXPanelWrapped(NXPluginExtAPI* api, QOMParameterList* list, const juce::Image& pagePicture, bool useOpenGL);
    ~FXPanelWrapped() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void moved() override;

    // What the editor window asks of its effects page.
    bool isBuiltWithOpenGL() const noexcept { return useOpenGL; }
    void enableOpenGL();
    void disableOpenGL();
    bool isOpenGLDrawing() const noexcept { return useOpenGL && page->openGLEnabled.load(); }

    std::unique_ptr<NXFXPanelV1> page;
    juce::Image pagePicture, framePicture;
    int innerWidth = 0, innerHeight = 0;
    std::array<juce::Image, 4> slices; // top, left, right, bottom
    bool useOpenGL;

    static constexpr int contextCloseWaitMs = 200;
};
