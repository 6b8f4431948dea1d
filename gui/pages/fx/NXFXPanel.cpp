/*
 * Builds the four effect editors, shows the one whose index the effects module keeps in
 * `currentPage`, and paints a one-pixel frame around them. Clicks inside an editor arrive as
 * action messages, which either switch the page or copy the rack switch to all four editors.
 * Layout and moves of the frame read the same index again, so the module and not the components
 * remembers the choice. With OpenGL on, the render thread draws the background and graph of the
 * compressor, EQ or delay editor, while the reverb editor stays an ordinary component. The editors
 * finish their GL set-up before the base class is enabled, and reset it after the base class is
 * disabled.
 */
#include "gui/pages/fx/NXFXPanel.h"
#include "base/NXPluginExtAPI.h"
#include "dsp/effects/NXFxModuleV1.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include <BinaryData.h>

namespace
{
namespace pid = QOMParamId;

juce::Image fxPicture(const char* data, int size)
{
    // The cache goes by the data's address, so the page and its frame share one decoded compressor
    // picture while it stays cached.
    return juce::ImageCache::getFromMemory(data, size);
}

/** A picture without its outer pixel ring (the frame draws that). */
juce::Image innerOf(const juce::Image& picture, int width, int height)
{
    // The clip is cut to the picture's own area, and an empty area gives a null image; jmax keeps
    // a tiny picture from producing a negative size.
    return picture.getClippedImage({ 1, 1, juce::jmax(0, width), juce::jmax(0, height) });
}

const juce::Image& emptyImg()
{
    static const juce::Image empty;
    return empty;
}
} // namespace

// --- NXFXPanelV1 --------------------------------------------------------------------------------

NXFXPanelV1::NXFXPanelV1(NXPluginExtAPI* a, QOMParameterList* l, const juce::Image& background)
    : OpenGLComponent(background), NXAutomationControl(nullptr, l, pid::fxOn), api(a), list(l), fx(*l->fxModule)
{
    const auto comp = fxPicture(BinaryData::FXCompBackground_png, BinaryData::FXCompBackground_pngSize);
    const auto delay = fxPicture(BinaryData::FXDelayBackground_png, BinaryData::FXDelayBackground_pngSize);
    const auto eqPic = fxPicture(BinaryData::FXEQBackground_png, BinaryData::FXEQBackground_pngSize);
    const auto reverb = fxPicture(BinaryData::FXReverbBackground_png, BinaryData::FXReverbBackground_pngSize);
    // The frame passes a null image when OpenGL is off, so the validity of the background also
    // selects the drawing mode; w and h are then 0.
    glMode = background.isValid();
    const int w = background.getWidth(), h = background.getHeight();
    // With OpenGL every effect picture is cut to the page's size. Without it each loses its own
    // ring: 100 by 50 becomes 98 by 48.
    const auto clip = [this, w, h](const juce::Image& p)
    { return glMode ? innerOf(p, w, h) : innerOf(p, p.getWidth() - 2, p.getHeight() - 2); };
    const auto compPic = clip(comp), delayPic = clip(delay), eqPicture = clip(eqPic), reverbPic = clip(reverb);
    const auto boundsOf = [this, w, h](const juce::Image& p)
    { return glMode ? juce::Rectangle<int>(0, 0, w, h) : p.getBounds(); };

    compEditor = std::make_unique<NXCompUIV1>(api, list, compPic, openGLContext, boundsOf(compPic));
    // addChildComponent leaves the editor hidden; resized() later shows the one that belongs to
    // the stored page.
    addChildComponent(*compEditor);
    delayEditor = std::make_unique<NXDelayUIV1>(api, list, delayPic, openGLContext, boundsOf(delayPic));
    addChildComponent(*delayEditor);
    eqEditor = std::make_unique<NXEQUIV1>(api, list, eqPicture, openGLContext, boundsOf(eqPicture));
    eqEditor->GLSubComponent::setVisible(false);
    addChildComponent(static_cast<GLSubComponent&>(*eqEditor));
    // The reverb editor draws no live graph: the framework paints it over the frame.
    reverbEditor = std::make_unique<NXReverbUIV1>(api, list, reverbPic);
    reverbEditor->setBounds(boundsOf(reverbPic));
    reverbCoversPage = glMode && reverbPic.getBounds() == getPoolBackground().getBounds() && isOpaquePicture(reverbPic);
    addChildComponent(*reverbEditor);

    if (glMode)
    {
        // The reverb editor is not registered here, which matches the null that renderOpenGL uses
        // for page 3.
        addSubComponent(compEditor.get());
        addSubComponent(eqEditor.get());
        addSubComponent(delayEditor.get());
    }
    // The flag lives in the shared effects module, so it is written in both modes: a page without
    // OpenGL clears what an earlier one set.
    fx.eq.spectrumOn = glMode;
    for (auto* b : { static_cast<juce::ActionBroadcaster*>(compEditor.get()),
                     static_cast<juce::ActionBroadcaster*>(delayEditor.get()),
                     static_cast<juce::ActionBroadcaster*>(eqEditor.get()),
                     static_cast<juce::ActionBroadcaster*>(reverbEditor.get()) })
        b->addActionListener(this);
    // Without OpenGL the page has no background of its own and must not claim to fill its area.
    setOpaque(glMode);
    // A page opened with the rack off shows at once that the effects' own switches do not sound.
    mirrorBypass();
}

NXFXPanelV1::~NXFXPanelV1()
{
    // The timer's callback enables OpenGL, so it is stopped before anything is taken down.
    stopTimer();
    // renderOpenGL dereferences the editors, so the context has to go before they are reset.
    if (openGLContext.isAttached())
        openGLContext.detach();
    removeAllChildren();
    reverbEditor.reset();
    eqEditor.reset();
    delayEditor.reset();
    compEditor.reset();
}

juce::Component* NXFXPanelV1::editorOf(int p) const
{
    // The numbering is shared with `names` in actionListenerCallback and with the choice in
    // renderOpenGL; the three must change together.
    switch (p)
    {
    case 0:
        return compEditor.get();
    case 1:
        return static_cast<GLSubComponent*>(eqEditor.get());
    case 2:
        return delayEditor.get();
    case 3:
        return reverbEditor.get();
    default:
        return nullptr;
    }
}

int NXFXPanelV1::getCurrentPage() const
{
    return fx.currentPage.load();
}

void NXFXPanelV1::resized()
{
    // With OpenGL the editors take the size of the background picture, whatever size the component
    // has.
    const int w = glMode ? poolBackground.getWidth() : getWidth();
    const int h = glMode ? poolBackground.getHeight() : getHeight();
    for (int p : { 1, 0, 2, 3 })
        editorOf(p)->setBounds(0, 0, w, h);
    // This only shows and never hides: at the first layout all editors are still hidden, and later
    // switchTo hides the one it leaves.
    if (auto* shown = editorOf(fx.currentPage.load()))
        shown->setVisible(true);
}

void NXFXPanelV1::switchTo(int p)
{
    if (fx.currentPage.load() == p)
        return;
    fx.requestedPage = p;
    if (auto* old = editorOf(fx.currentPage.load()))
        old->setVisible(false);
    if (auto* next = editorOf(fx.requestedPage.load()))
        next->setVisible(true);
    // Stored last, so the render thread goes on reading the old index until the next editor has
    // been made visible.
    fx.currentPage = fx.requestedPage.load();
}

void NXFXPanelV1::actionListenerCallback(const juce::String& message)
{
    static const char* const names[4] = { "EnableComp", "EnableEq", "EnableDelay", "EnableReverb" };
    for (int p = 0; p < 4; ++p)
        if (message.equalsIgnoreCase(names[p]))
        {
            switchTo(p);
            return;
        }
    if (message.equalsIgnoreCase("ChangeBypass"))
    {
        // The sender must have written `fxOn` before its message, because mirrorBypass reads the
        // parameter and not the button.
        mirrorBypass();
        return;
    }
    // Any other message completes a switch still pending.
    if (fx.requestedPage.load() != fx.currentPage.load())
    {
        if (auto* old = editorOf(fx.currentPage.load()))
            old->setVisible(false);
        if (auto* next = editorOf(fx.requestedPage.load()))
            next->setVisible(true);
        fx.currentPage = fx.requestedPage.load();
    }
}

void NXFXPanelV1::mirrorBypass()
{
    // Needs all four editors to exist, so the constructor calls it last. A value of exactly 0.5
    // counts as off.
    const bool on = list->getParameter(pid::fxOn) > 0.5f;
    compEditor->setNotBypass(on);
    delayEditor->setNotBypass(on);
    eqEditor->setNotBypass(on);
    reverbEditor->setNotBypass(on);
}

void NXFXPanelV1::update()
{
    // The host changed the rack switch: the call below only clears this control's refresh flag.
    const bool on = list->getParameter(pid::fxOn) > 0.5f;
    api->setParameterFromGUI(pid::fxOn, on ? 1.0f : 0.0f);
    mirrorBypass();
    setNeedsUpdate(false);
}

void NXFXPanelV1::udpateUIFromPreset(int kind)
{
    if (kind == 1 && delayEditor != nullptr)
    {
        delayEditor->fan->selectLastActiveTap();
        delayEditor->updateControls();
        return;
    }
    if (kind != 0 || eqEditor == nullptr)
        return;
    auto& panel = *eqEditor->panel;
    // If no band is enabled, the loop below selects nothing and the selection stays at -1.
    panel.select(-1);
    // Counting down finds the highest band first: with bands 2 and 5 enabled, it passes 7 and 6,
    // selects 5 and stops.
    for (int b = 7; b >= 0; --b)
        if (list->getParameter(pid::eqFirstActivated + b) > 0.5f)
        {
            panel.select(b);
            break;
        }
    eqEditor->updateControls();
}

void NXFXPanelV1::renderOpenGL()
{
    countFrame();
    checkAndUpdateScale();
    // Read once into a local, so the choice of editor rests on one value even if the message
    // thread switches pages meanwhile.
    const int p = fx.currentPage.load();
    GLSubComponent* shown = p == 0   ? static_cast<GLSubComponent*>(compEditor.get())
                            : p == 1 ? static_cast<GLSubComponent*>(eqEditor.get())
                            : p == 2 ? static_cast<GLSubComponent*>(delayEditor.get())
                                     : nullptr;
    // The page's picture goes underneath, then the editor's picture, then its graph; the first is
    // skipped when it would be covered anyway.
    if (!pageBackgroundHidden(shown))
        GLTexturePool::overlayTexture(viewportSize, false);
    juce::gl::glViewport(0, 0, viewportSize.x, viewportSize.y);
    if (shown != nullptr)
    {
        shown->overlayTexture(viewportSize);
        shown->renderOverBackground(static_cast<float>(renderScale));
    }
}

bool NXFXPanelV1::pageBackgroundHidden(const GLSubComponent* shown) const
{
    if (shown != nullptr)
        return shown->isVisible() && shown->coversOpaquely();
    // At a scale of 1.5 the floor is 1, so the test fails and the page's picture is drawn: edges
    // that fall between pixels would not cover it fully.
    return reverbCoversPage && fx.currentPage.load() == 3 && reverbEditor->isVisible() &&
           renderScale == std::floor(renderScale);
}

void NXFXPanelV1::enableOpenGL()
{
    if (!glMode)
        return;
    // All three editors are prepared, not just the shown one, because a page switch does no GL
    // set-up.
    for (GLSubComponent* e :
         { static_cast<GLSubComponent*>(eqEditor.get()), static_cast<GLSubComponent*>(compEditor.get()),
           static_cast<GLSubComponent*>(delayEditor.get()) })
        e->finishGLInitialization();
    OpenGLComponent::enableOpenGL();
}

void NXFXPanelV1::disableOpenGL()
{
    OpenGLComponent::disableOpenGL();
    for (GLSubComponent* e :
         { static_cast<GLSubComponent*>(eqEditor.get()), static_cast<GLSubComponent*>(compEditor.get()),
           static_cast<GLSubComponent*>(delayEditor.get()) })
    {
        e->resetGLInitialization();
        // The editor has to paint itself again once the render thread no longer draws it.
        e->repaint();
    }
}

void NXFXPanelV1::timerCallback()
{
    // JUCE timers repeat; stopping first makes this a single delayed start.
    stopTimer();
    enableOpenGL();
}

// --- FXPanelWrapped -----------------------------------------------------------------------------

FXPanelWrapped::FXPanelWrapped(NXPluginExtAPI* api, QOMParameterList* list, const juce::Image& picture, bool gl)
    : pagePicture(picture), innerWidth(picture.getWidth() - 2), innerHeight(picture.getHeight() - 2), useOpenGL(gl)
{
    // The ring comes from the compressor's picture whichever page is shown.
    framePicture = fxPicture(BinaryData::FXCompBackground_png, BinaryData::FXCompBackground_pngSize);
    page = std::make_unique<NXFXPanelV1>(api, list,
                                         useOpenGL ? innerOf(pagePicture, innerWidth, innerHeight) : emptyImg());
    page->setVisible(true);
    addAndMakeVisible(*page);
    const int w = useOpenGL ? pagePicture.getWidth() : framePicture.getWidth();
    const int h = useOpenGL ? pagePicture.getHeight() : framePicture.getHeight();
    if (framePicture.isValid() && w > 1 && h > 1)
    {
        // The strips share no pixel. For 10 by 6 they are the top row of 10, two columns of 5 from
        // y = 1 at x = 0 and x = 9, and a bottom row of 8 from x = 1.
        slices[0] = framePicture.getClippedImage({ 0, 0, w, 1 });
        slices[1] = framePicture.getClippedImage({ 0, 1, 1, h - 1 });
        slices[2] = framePicture.getClippedImage({ w - 1, 1, 1, h - 1 });
        slices[3] = framePicture.getClippedImage({ 1, h - 1, w - 2, 1 });
    }
    // A change of size calls resized(), which uses `page`, so the page must be built by now.
    setSize(framePicture.getWidth(), framePicture.getHeight());
}

FXPanelWrapped::~FXPanelWrapped()
{
    if (page->openGLContext.isAttached())
    {
        page->disableOpenGL();
        page->contextClosedEvent.wait(contextCloseWaitMs);
    }
    page.reset();
}

void FXPanelWrapped::paint(juce::Graphics& g)
{
    const int w = pagePicture.getWidth(), h = pagePicture.getHeight();
    // Same order as `slices`: top, left, right, bottom.
    const juce::Point<int> at[4] = { { 0, 0 }, { 0, 1 }, { w - 1, 1 }, { 1, h - 1 } };
    for (size_t i = 0; i < slices.size(); ++i)
        if (slices[i].isValid())
            g.drawImageAt(slices[i], at[i].x, at[i].y);
}

void FXPanelWrapped::resized()
{
    // The inset of one pixel leaves the ring that paint() fills uncovered.
    if (useOpenGL)
        page->setBounds(1, 1, juce::jmax(0, innerWidth), juce::jmax(0, innerHeight));
    else
        page->setBounds(1, 1, juce::jmax(0, framePicture.getWidth() - 2), juce::jmax(0, framePicture.getHeight() - 2));
}

void FXPanelWrapped::moved()
{
    juce::Rectangle<int> area;
    if (auto* parent = getParentComponent())
        area = parent->getLocalBounds();
    else if (auto* d = juce::Desktop::getInstance().getDisplays().getDisplayForRect(getScreenBounds()))
        area = { d->totalArea.getWidth(), d->totalArea.getHeight() };
    // Only the top left corner is tested: in a parent 1000 wide, x = 999 is inside and x = 1000 is
    // not. Without a parent or a display the area is empty, so the editors are hidden.
    const bool inside = getX() >= 0 && getX() < area.getWidth() && getY() >= 0 && getY() < area.getHeight();
    if (inside)
    {
        if (auto* shown = page->editorOf(page->getCurrentPage()))
            shown->setVisible(true);
    }
    else
    {
        // The stored page index is left alone, so moving back inside shows the same editor again.
        for (int p = 0; p < 4; ++p)
            page->editorOf(p)->setVisible(false);
    }
}

void FXPanelWrapped::enableOpenGL()
{
    if (useOpenGL)
        page->enableOpenGL();
}

void FXPanelWrapped::disableOpenGL()
{
    if (useOpenGL)
        page->disableOpenGL();
}
