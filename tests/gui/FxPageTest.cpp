// The effects page built headless on a whole processor: background textures and their scales, the
// page's editor switching and its memory, the rack switch mirrored onto every editor, the frame's
// border and hiding, and the EQ editor's curves, points, band controls, analyser timer and resets.

#include "FxEditorTestSupport.h"
#include "GuiTestSupport.h"
#include "TestEnvironment.h"
#include "dsp/effects/NXFxModuleV1.h"
#include "gui/pages/fx/NXFXPanel.h"
#include "gui/toolkit/NXCaptions.h"
#include "params/NXParam.h"
#include "params/QOMParamIds.h"
#include "shell/Zorv3AudioProcessor.h"
#include <gtest/gtest.h>

#include <BinaryData.h>
#include <cmath>
#include <vector>

namespace
{
namespace pid = QOMParamId;

// Builds a test picture by asking colour(x, y) for each pixel. setPixelAt converts to the image's
// format, so an RGB picture drops the alpha and a single-channel picture keeps nothing but the
// alpha.
juce::Image fxFilled(juce::Image::PixelFormat format, int w, int h, const std::function<juce::Colour(int, int)>& colour)
{
    juce::Image image(format, w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt(x, y, colour(x, y));
    return image;
}

// Each test gets a processor of its own and an editor API on top of it. The frame exists only
// after open(), so a test can set parameters first and see how a page starts from them.
class FxPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings left by an earlier run that never reached TearDown would otherwise be there
        // when the processor is constructed.
        zorvtest::removeSettings();
        processor = std::make_unique<Zorv3AudioProcessor>();
        api = std::make_unique<zorvtest::FxEditorApi>(*processor);
    }
    void TearDown() override
    {
        // The frame was given pointers to the API and to the processor's parameter list, and the
        // API refers to the processor, so they go in that order. Settings are removed last, which
        // also catches what is written while the others close.
        frame.reset();
        api.reset();
        processor.reset();
        zorvtest::removeSettings();
    }

    QOMParameterList& list() { return processor->getParameterList(); }
    NXFxModuleV1& fx() { return *list().fxModule; }

    /** The frame as the editor makes it, in software (no GL headless), shown in a parent. */
    FXPanelWrapped& open(bool openGL = false)
    {
        juce::Image picture(juce::Image::ARGB, 1250, 290, true);
        frame = std::make_unique<FXPanelWrapped>(api.get(), &list(), picture, openGL);
        // The parent is twice as high as the frame, which takes its lower half, from y = 290 to
        // 580.
        parent.setBounds(0, 0, 1250, 580);
        parent.addAndMakeVisible(*frame);
        frame->setTopLeftPosition(0, 290);
        // setTopLeftPosition only moves the frame, and JUCE calls resized() by itself only when
        // the size changes, so the layout is run by hand.
        frame->resized();
        zorvtest::pumpMessages();
        return *frame;
    }
    void close() { frame.reset(); }
    NXFXPanelV1& page() { return *frame->page; }
    NXEQUIV1& eqEditor() { return *page().eqEditor; }
    EQControlPanel& panel() { return *eqEditor().panel; }
    // Returns 0 for the compressor, 1 for the EQ, 2 for the delay, 3 for the reverb and -1 when
    // none shows. It reads each editor's own visible flag, and the test fails if two are set at
    // once.
    int shownEditor()
    {
        int shown = -1;
        for (int p = 0; p < 4; ++p)
            if (page().editorOf(p)->isVisible())
            {
                EXPECT_EQ(shown, -1) << "two editors shown";
                shown = p;
            }
        return shown;
    }
    // triggerClick only posts a message. The button acts when the queue is pumped, so without the
    // pump a check after the click would still see the old state.
    static void click(juce::Button& b)
    {
        b.triggerClick();
        zorvtest::pumpMessages();
    }
    // Plays a change that does not come from the page's own controls. The value is stored before
    // the updates are served, so a control that reads it during the refresh finds the new one.
    void changeElsewhere(int id, float value)
    {
        list().setParameter(id, value);
        list().markEcho(id);
        list().serveControlUpdates();
        zorvtest::pumpMessages();
    }
    // Makes a mouse event at x, y in the coordinates of c. Without a press position the event
    // counts as pressed where it is. A drag or release must pass the point of its press, or its
    // distance from the press would be zero. A negative x in down means "not given".
    juce::MouseEvent at(juce::Component& c, int x, int y, juce::ModifierKeys mods = {},
                        juce::Point<int> down = { -1, -1 })
    {
        const juce::Point<float> p { float(x), float(y) };
        const auto d = down.x < 0 ? p : down.toFloat();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, mods,
                                juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &c, &c,
                                juce::Time::getCurrentTime(), d, juce::Time::getCurrentTime(), 2, false);
    }
    // Returns a snapshot of the band's parameters, so it has to be called again after each change.
    EQBandSettings band(int b) { return EQBandSettings::read(list(), b); }

    std::unique_ptr<Zorv3AudioProcessor> processor;
    std::unique_ptr<zorvtest::FxEditorApi> api;
    // The parent does not own the frame. A JUCE component leaves its parent when it is destroyed,
    // so close() can delete the frame while the parent lives on for the next open().
    juce::Component parent;
    std::unique_ptr<FXPanelWrapped> frame;
};
} // namespace

// --- Textures -----------------------------------------------------------------------------------

TEST(GLTextures, PicturesBecomeBottomUpWordsOfTheirFormat)
{
    struct Case
    {
        juce::Image::PixelFormat format;
        juce::Colour top, bottom;
        // Words hold alpha in the high byte, then red, green and blue, with the colour multiplied
        // by alpha. RGB pixels get alpha 0xff. A single-channel pixel repeats its one value in all
        // four bytes, so 0x40 becomes 0x40404040.
        std::uint32_t topWord, bottomWord;
        bool opaque;
    };
    for (const auto& c : {
             Case { juce::Image::RGB, juce::Colour(0xff102030), juce::Colour(0xff405060), 0xff102030u, 0xff405060u,
                    true },
             Case { juce::Image::ARGB, juce::Colour(0xff102030), juce::Colour(0x80204060), 0xff102030u,
                    juce::Colour(0x80204060).getPixelARGB().getNativeARGB(), false },
             Case { juce::Image::ARGB, juce::Colour(0xff102030), juce::Colour(0xff204060), 0xff102030u, 0xff204060u,
                    true },
             Case { juce::Image::SingleChannel, juce::Colour(0x40000000), juce::Colour(0xc0000000), 0x40404040u,
                    0xc0c0c0c0u, false },
         })
    {
        SCOPED_TRACE(int(c.format));
        const auto image = fxFilled(c.format, 3, 2, [&](int, int y) { return y == 0 ? c.top : c.bottom; });
        NXGLTexture t;
        t.init(image);
        // Three by two pixels make six words. The checks below index the first and the last, so a
        // wrong size has to stop the test here.
        ASSERT_EQ(t.pixels.size(), 6u);
        EXPECT_EQ(t.width, 3);
        EXPECT_EQ(t.height, 2);
        // GL's row 0 is the picture's bottom row.
        EXPECT_EQ(t.pixels[0], c.bottomWord);
        EXPECT_EQ(t.pixels[5], c.topWord);
        // Only a picture opaque throughout may hide what is under it.
        EXPECT_EQ(t.opaque, c.opaque);
        // The free function and the texture's flag must agree. Pixels decide and not the format
        // alone: the ARGB case with alpha 0xff in both rows counts as opaque, the one with 0x80 in
        // its lower row does not.
        EXPECT_EQ(isOpaquePicture(image), c.opaque);
    }
}

TEST(GLTextures, ThePoolHoldsOneEntryPerScaleAndKeepsItsSelectionForUnknownScales)
{
    // The context is never attached, so everything checked here has to work without a live GL
    // context.
    juce::OpenGLContext context;
    const auto background = fxFilled(juce::Image::ARGB, 10, 4, [](int, int) { return juce::Colours::red; });
    GLTexturePool pool(context, background);
    // Drops whatever the constructor put in, so that the entries added below have the indexes 0
    // and 1.
    pool.entries.clear();
    EXPECT_TRUE(pool.addTexture(1.0));
    EXPECT_TRUE(pool.addTexture(2.0));
    EXPECT_FALSE(pool.addTexture(2.0 + 5e-7)) << "closer than 1e-6 is the same scale";
    ASSERT_EQ(pool.entries.size(), 2u);
    // 1.0 shares the picture; 2.0 is rendered anew at twice the size.
    EXPECT_EQ(pool.entries[0]->picture.getPixelData(), background.getPixelData());
    EXPECT_EQ(pool.entries[1]->picture.getWidth(), 20);
    EXPECT_EQ(pool.entries[1]->picture.getHeight(), 8);

    pool.selectTexture(2.0);
    EXPECT_EQ(pool.currentIndex, 1);
    // No entry has the scale 1.5. The index stays on the texture for 2.0, so a valid one remains
    // selected, while currentScale still records what was asked for.
    pool.selectTexture(1.5);
    EXPECT_EQ(pool.currentIndex, 1);
    EXPECT_EQ(pool.currentScale, 1.5);

    // A null picture leaves nothing to render at any scale. addTexture then returns false, the
    // same answer it gives for a scale it already holds.
    GLTexturePool empty(context, juce::Image());
    EXPECT_TRUE(empty.entries.empty());
    EXPECT_FALSE(empty.addTexture(1.0));
}

TEST(GLTextures, TheOverlayQuadIsATriangleStripOfTheTargetsCorners)
{
    // The target spans x from 10 to 110 and y from 20 to 70. The corners run bottom left, bottom
    // right, top left, top right, so the strip's two triangles share a diagonal and cover the
    // whole rectangle.
    const auto q = overlayQuad({ 10, 20, 100, 50 });
    const std::array<juce::int16, 8> expected { 10, 70, 110, 70, 10, 20, 110, 20 };
    EXPECT_EQ(q, expected);
}

TEST(GLTextures, DisablingForgetsAStaleClosedSignalAndTheOverlayProgramHasAKeyOfItsOwn)
{
    struct Host : OpenGLComponent
    {
        Host() : OpenGLComponent(juce::Image()) {}
    } host;
    // A signal left from an earlier closing must not end the next teardown's wait early.
    host.contextClosedEvent.signal();
    host.disableOpenGL();
    // A wait of 0 only polls. True here would mean that the earlier signal had survived the call.
    EXPECT_FALSE(host.contextClosedEvent.wait(0));
    EXPECT_FALSE(host.openGLEnabled.load());
    // The framework keeps a private class under its own key; ours must differ.
    EXPECT_STRNE(GLTexturePool::overlayProgramKey, "juceGLComponentOverlayShader");
}

// --- The page -----------------------------------------------------------------------------------

TEST_F(FxPageTest, TheFrameBordersThePageAndEveryEditorFillsIt)
{
    for (const bool gl : { false, true })
    {
        SCOPED_TRACE(gl);
        auto& f = open(gl);
        EXPECT_EQ(f.getBounds(), juce::Rectangle<int>(0, 290, 1250, 290));
        // The border takes one pixel on each side, so 1250 by 290 leaves 1248 by 288 for the page,
        // and each editor fills that from its own origin.
        EXPECT_EQ(page().getBounds(), juce::Rectangle<int>(1, 1, 1248, 288));
        EXPECT_EQ(page().glMode, gl);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(page().editorOf(p)->getBounds(), juce::Rectangle<int>(0, 0, 1248, 288));
        // Only in GL mode does the page register sub-components and switch the EQ's spectrum on.
        // In software the list stays empty and the spectrum off.
        EXPECT_EQ(page().subComponents.size(), gl ? 3u : 0u);
        EXPECT_EQ(fx().eq.spectrumOn.load(), gl);
        // Without this, the next open() would build the new frame before its assignment destroys
        // the old one, and two pages would share the processor for a moment.
        close();
    }
    // The border's outer ring comes from the compressor picture.
    auto& f = open();
    const auto comp =
        juce::ImageCache::getFromMemory(BinaryData::FXCompBackground_png, BinaryData::FXCompBackground_pngSize);
    // One probe lies on the left edge, the other on the bottom row. The picture covers the whole
    // frame, so both use the same coordinates in it.
    EXPECT_TRUE(zorvtest::near(zorvtest::probe(f, 0, 100), comp.getPixelAt(0, 100)));
    EXPECT_TRUE(zorvtest::near(zorvtest::probe(f, 600, 289), comp.getPixelAt(600, 289)));
}

TEST_F(FxPageTest, TheFirstWindowShowsTheEQAndANewWindowShowsTheEditorChosenLast)
{
    open();
    EXPECT_EQ(shownEditor(), 1);
    click(*eqEditor().delayTab);
    EXPECT_EQ(shownEditor(), 2);
    // The choice has to outlive the window. It is kept in the effects module as currentPage, which
    // belongs to the processor and not to the frame destroyed here.
    close();
    open();
    EXPECT_EQ(shownEditor(), 2);

    struct Step
    {
        const char* message;
        int shown;
    };
    // The steps build on each other. "enablecomp" arrives while the EQ shows, which proves that
    // case is ignored, the repeated message must change nothing, and "Nonsense" must leave the
    // reverb in place.
    for (const auto& s : { Step { "EnableEQ", 1 }, Step { "enablecomp", 0 }, Step { "EnableComp", 0 },
                           Step { "EnableReverb", 3 }, Step { "Nonsense", 3 }, Step { "EnableDelay", 2 } })
    {
        SCOPED_TRACE(s.message);
        page().actionListenerCallback(s.message);
        EXPECT_EQ(shownEditor(), s.shown);
        EXPECT_EQ(fx().currentPage.load(), s.shown);
    }
    // The delay editor's EQ tab switches back.
    click(*page().delayEditor->frame.tabs[1]);
    EXPECT_EQ(shownEditor(), 1);
}

TEST_F(FxPageTest, TheRackSwitchMirrorsParameter60OnEveryEditorAndHostChangesKeepTheirValue)
{
    open();
    // The threshold is strict: a stored 0.5 is still off, and only a value above it is on.
    for (const float value : { 0.5f, 0.51f, -1.0f, 1.0f, 0.0f })
    {
        SCOPED_TRACE(value);
        // Set once just to learn what the parameter makes of the value. The expectations use that
        // stored value, and changeElsewhere then sends the same value through the refresh.
        list().setParameter(pid::fxOn, value);
        const float stored = list().getParameter(pid::fxOn); // the switch parameter keeps what it can hold
        const bool on = stored > 0.5f;
        changeElsewhere(pid::fxOn, value);
        EXPECT_EQ(page().compEditor->frame.rackSwitch->getToggleState(), on);
        EXPECT_EQ(page().delayEditor->frame.rackSwitch->getToggleState(), on);
        EXPECT_EQ(page().reverbEditor->frame.rackSwitch->getToggleState(), on);
        EXPECT_EQ(eqEditor().rackSwitch->getToggleState(), on);
        // A switch knows only on and off. If refreshing it wrote its own state back, a stored
        // value between the two would be replaced by one of them.
        EXPECT_EQ(list().getParameter(pid::fxOn), stored) << "the refresh leaves the host's value";
    }
    // Switching the rack on one editor shows on the others.
    click(*page().compEditor->frame.rackSwitch);
    // The loop ended with 0, so this one click turned the rack on.
    EXPECT_TRUE(eqEditor().rackSwitch->getToggleState());
    EXPECT_TRUE(page().reverbEditor->frame.rackSwitch->getToggleState());
    EXPECT_GT(list().getParameter(pid::fxOn), 0.5f);
}

// A new instance's rack is on, as the parameter's default says. While the rack is off each effect's
// own switch keeps its state but shows that the effect does not sound: dimmed, and its tooltip says
// why; on a page opened with the rack off, a host's change and a click on the rack switch alike.
TEST_F(FxPageTest, WhileTheRackIsOffEveryEffectsOwnSwitchShowsThatItDoesNotSound)
{
    EXPECT_GT(list().getParameter(pid::fxOn), 0.5f) << "a new instance's rack is on";
    EXPECT_EQ(list().getParameter(pid::fxOn), list().params[pid::fxOn]->defaultValue);
    for (const int own : { 61, 73, 131, 195 }) // compressor, EQ, delay, reverb
        list().setParameter(own, 1.0f);
    // Switched off before open(), so the first check covers how the editors are built and not how
    // they are refreshed.
    list().setParameter(pid::fxOn, -1.0f);
    open();
    juce::Button* switches[] = { page().compEditor->onOff.get(), page().delayEditor->onOff.get(),
                                 eqEditor().eqOnButton.get(), page().reverbEditor->onOff.get() };
    const auto looks = [&](bool rackOn, const char* how)
    {
        SCOPED_TRACE(how);
        for (auto* button : switches)
        {
            EXPECT_TRUE(button->getToggleState()) << "the effect's own switch keeps its state";
            // JUCE keeps a component's alpha in eight bits: 0.35 * 255 = 89.25 is stored as 89 and
            // read back as about 0.349, hence the tolerance.
            EXPECT_NEAR(button->getAlpha(), rackOn ? 1.0f : 0.35f, 0.01f); // kept in eight bits
            EXPECT_EQ(button->getTooltip(), juce::translate(rackOn ? "OnOff" : "OnOffRackOff"));
        }
    };
    looks(false, "opened with the rack off");
    const auto area = page().reverbEditor->onOff->getBounds();
    // The snapshot is taken from the editor and cut to the button's area. A snapshot of the button
    // itself would ignore the button's own alpha, and dimmed and lit would look alike.
    const auto dimmed = page().reverbEditor->createComponentSnapshot(area);
    changeElsewhere(pid::fxOn, 1.0f);
    looks(true, "the host switched it on");
    const auto lit = page().reverbEditor->createComponentSnapshot(area);
    int brighter = 0;
    // Counts the pixels that gained more than 0.05 in brightness. At least a quarter of the area
    // must do so, because parts of the picture may be dark in both states.
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            brighter += lit.getPixelAt(x, y).getBrightness() > dimmed.getPixelAt(x, y).getBrightness() + 0.05f ? 1 : 0;
    EXPECT_GT(brighter, area.getWidth() * area.getHeight() / 4) << "the lit switch shows brighter than the dimmed one";
    click(*page().delayEditor->frame.rackSwitch);
    looks(false, "the rack switch clicked off");
}

TEST_F(FxPageTest, MovingTheFrameOutOfItsParentHidesEveryEditorAndBackShowsTheCurrentOne)
{
    auto& f = open();
    // Most of the frame is still inside the parent at x = -5, yet a negative x is enough to hide
    // the editors. At y = 580 the frame starts exactly at the parent's lower edge.
    f.setTopLeftPosition(-5, 290);
    EXPECT_EQ(shownEditor(), -1);
    f.setTopLeftPosition(0, 580);
    EXPECT_EQ(shownEditor(), -1);
    f.setTopLeftPosition(0, 290);
    // The chosen editor is remembered while all are hidden, so moving back shows the EQ again
    // without a message.
    EXPECT_EQ(shownEditor(), 1);
}

TEST_F(FxPageTest, AnEQPresetSelectsItsHighestActivatedBand)
{
    open();
    // Bands 0 and 6 are activated. The higher index wins, and since the label counts from one,
    // index 6 reads "Q7".
    for (int b = 0; b < 8; ++b)
        list().setParameter(pid::eqFirstActivated + b, b == 0 || b == 6 ? 1.0f : -1.0f);
    page().udpateUIFromPreset(0);
    EXPECT_EQ(panel().selectedBand, 6);
    EXPECT_TRUE(panel().points[6].highlighted);
    EXPECT_EQ(eqEditor().bandLabel->getText(), "Q7");
    // With no band activated there is nothing to select: the index becomes -1, the band switch is
    // disabled and the read-out shows dashes instead of a stale frequency.
    for (int b = 0; b < 8; ++b)
        list().setParameter(pid::eqFirstActivated + b, -1.0f);
    page().udpateUIFromPreset(0);
    EXPECT_EQ(panel().selectedBand, -1);
    EXPECT_FALSE(eqEditor().bandSwitch->isEnabled());
    EXPECT_EQ(eqEditor().freqReadout->displayText(), "--");
}

// --- Curves -------------------------------------------------------------------------------------

TEST(EQCurves, TheMappingsPutTheRangeEndsWhereThePanelDrawsThem)
{
    const EQPanelMapping m;
    EXPECT_NEAR(m.frequencyToX(20.0f), 10.0f, 1e-3f);
    EXPECT_NEAR(m.frequencyToX(20000.0f), 1011.0f, 1e-2f);
    EXPECT_NEAR(m.gainToY(18.0f), 9.0f, 1e-3f);
    EXPECT_NEAR(m.gainToY(-18.0f), 196.0f, 1e-3f);
    // +18 dB at y = 9 and -18 dB at y = 196 have their middle at 102.5, and the zero line is kept
    // as the whole pixel 102.
    EXPECT_EQ(m.zeroLineY, 102);
    // 20 Hz is drawn at x = 10 but read back from x = 9, so the two mappings are one pixel apart
    // and do not undo each other exactly.
    EXPECT_NEAR(m.xToFrequency(9.0f), 20.0f, 0.01f) << "the inverse mapping has no +1";
    // The analyser's 1 kHz lies where the grid's 1 kHz line does (editor coordinates).
    EXPECT_NEAR(EQGLCore::pointOnScreen(3.0f, 2048.0f, 2048).x, 129.0f + 1002.0f * (3.0f - std::log10(20.0f)) / 3.0f,
                0.01f);
    EXPECT_NEAR(EQGLCore::pointOnScreen(3.0f, 2048.0f, 2048).y, 48.0f, 0.01f) << "0 dB on the area's top";
    // The logarithm of a magnitude of zero is minus infinity. It must be caught before it becomes
    // a coordinate.
    EXPECT_TRUE(std::isfinite(EQGLCore::pointOnScreen(3.0f, 0.0f, 2048).y)) << "silence maps below the floor";
}

TEST_F(FxPageTest, ADoubleClickAddsALowCutAtOrBelow100HzOnceAndAPeakElsewhere)
{
    open();
    auto& p = panel();
    // 95 Hz lies just under the 100 Hz limit, and rounding down keeps the click on the low side of
    // it.
    const auto x100 = juce::roundToInt(std::floor(p.mapping.frequencyToX(95.0f)));
    const int y = juce::roundToInt(p.mapping.gainToY(6.0f));
    struct Case
    {
        int x;
        int type;
        float gain;
    };
    // Band 1 (index 0) is the default activated one; new bands take 1, 2, ...
    for (const auto& c : { Case { x100, 0, 0.0f }, Case { x100, 2, 6.0f }, Case { 700, 2, 6.0f } })
    {
        // Finds the first band not yet activated, the one the double click is expected to take. It
        // has to be looked up before the click, because the click activates it.
        const int j = [this]
        {
            for (int b = 0; b < 8; ++b)
                if (!band(b).activated)
                    return b;
            return -1;
        }();
        p.mouseDoubleClick(at(p, c.x, y));
        const auto s = band(j);
        SCOPED_TRACE(j);
        EXPECT_TRUE(s.activated);
        EXPECT_TRUE(s.enabled);
        EXPECT_EQ(s.type, c.type);
        // The click falls on a whole pixel. 187 pixels span 36 dB, about 0.19 dB each, so the gain
        // cannot match exactly.
        EXPECT_NEAR(s.gain, c.gain, 0.2f);
        EXPECT_EQ(s.q, 1.0f);
        EXPECT_EQ(s.order, 2);
        EXPECT_EQ(p.selectedBand, j);
    }
    // Outside the margin nothing is added.
    const auto before = api->sent.size();
    // x = 3 is left of the 20 Hz end at x = 10. The count of sent values shows that no parameter
    // was touched.
    p.mouseDoubleClick(at(p, 3, y));
    EXPECT_EQ(api->sent.size(), before);
}

TEST_F(FxPageTest, ChoosingATypeResetsGainAndOrderForCutsAndLiftsShelvesBy6dB)
{
    open();
    auto& e = eqEditor();
    const int b = 0;
    list().setParameter(pid::eqFirstActivated + b, 1.0f);
    // The type selector acts on the selected band, so the band is activated and selected before
    // any step.
    panel().select(b);
    struct Step
    {
        int type;
        float gainBefore;
        int orderBefore;
        float gain;
        int order;
    };
    // All steps work on the same band, so each starts from the type the one before left behind:
    // peak to low cut, then high cut, then the two shelves.
    for (const auto& s : { Step { 0, 5.0f, 4, 0.0f, 2 },  // peak -> low cut
                           Step { 4, 3.0f, 5, 3.0f, 5 },  // low cut -> high cut keeps both
                           Step { 1, -4.0f, 3, 6.0f, 3 }, // any -> shelf: +6 dB
                           Step { 3, -4.0f, 3, 6.0f, 3 } })
    {
        SCOPED_TRACE(s.type);
        // Only the first step needs its starting type set. It makes the change one from a peak to
        // a cut, which is what resets gain and order; a change from cut to cut keeps them.
        if (s.type == 0)
            list().setParameter(pid::eqFirstType + b, 2.0f);
        list().setParameter(pid::eqFirstGain + b, s.gainBefore);
        list().setParameter(pid::eqFirstOrder + b, float(s.orderBefore));
        // The index is set directly and the callback called by hand, so the choice is handled at
        // once without waiting for a change message.
        e.typeSelector->index_ = s.type;
        e.changeListenerCallback(e.typeSelector.get());
        EXPECT_EQ(band(b).type, s.type);
        EXPECT_NEAR(band(b).gain, s.gain, 1e-4f);
        EXPECT_EQ(band(b).order, s.order);
        // The gain read-out and the slope box share one place; the type decides which shows.
        EXPECT_EQ(e.slopeBox->isVisible(), EQBandSettings::isCutType(s.type));
        EXPECT_EQ(e.gainReadout->isVisible(), !EQBandSettings::isCutType(s.type));
    }
}

TEST_F(FxPageTest, APressOnAPointSelectsItWithoutAHoverAndADragMovesFrequencyAndGain)
{
    open();
    auto& p = panel();
    list().setParameter(pid::eqFirstActivated + 2, 1.0f);
    list().setParameter(pid::eqFirstType + 2, 2.0f);
    list().setParameter(pid::eqFirstFrequency + 2, 3000.0f);
    list().setParameter(pid::eqFirstGain + 2, 6.0f);
    // The parameters were set behind the panel's back, so the point has to be worked out again
    // before its position can be used for a press.
    p.updatePoint(2);
    // Another band is selected first, otherwise the check after the press would pass even if the
    // press selected nothing.
    p.select(0);
    const auto start = juce::Point<int>(p.points[2].x, p.points[2].y);
    p.mouseDown(at(p, start.x, start.y));
    EXPECT_EQ(p.selectedBand, 2) << "the press selects the point under it";
    EXPECT_TRUE(p.dragging);
    // 100 pixels right and 50 up. At about 0.19 dB a pixel this lifts 6 dB to nearly 16 dB, still
    // inside the 18 dB range, so the result is not cut off.
    p.mouseDrag(at(p, start.x + 100, start.y - 50, {}, start));
    p.mouseUp(at(p, start.x + 100, start.y - 50, {}, start));
    EXPECT_NEAR(band(2).frequency, p.mapping.xToFrequency(float(start.x + 100)), 1.0f);
    EXPECT_NEAR(band(2).gain, p.mapping.yToGain(float(start.y - 50)), 0.01f);
    EXPECT_EQ(p.points[2].x, start.x + 100);

    // Shift: gain only, 0.36 dB a pixel from the press.
    const auto now = juce::Point<int>(p.points[2].x, p.points[2].y);
    const float gainAtPress = band(2).gain, frequencyAtPress = band(2).frequency;
    p.mouseDown(at(p, now.x, now.y));
    // 10 pixels down at 0.36 dB each lower the gain by 3.6 dB. The 30 pixels sideways must have no
    // effect while Shift is held.
    p.mouseDrag(at(p, now.x + 30, now.y + 10, juce::ModifierKeys::shiftModifier, now));
    // The release comes without Shift. It must not apply the 30 pixels sideways after all, which
    // the frequency check below would show.
    p.mouseUp(at(p, now.x + 30, now.y + 10, {}, now));
    EXPECT_NEAR(band(2).gain, gainAtPress - 3.6f, 0.01f);
    EXPECT_NEAR(band(2).frequency, frequencyAtPress, 0.5f);
}

TEST_F(FxPageTest, UnderVst3ADragSendsOnlyInsideTheGesturesItsPressOpens)
{
    // The test's API and the processor's host kind both have to say VST3, and before open(), so
    // that the page is built under it.
    api->vst3 = true;
    NXHostKind kind;
    kind.format = juce::AudioProcessor::wrapperType_VST3;
    processor->setHostKind(kind);
    open();
    auto& p = panel();
    p.updatePoint(0);
    const auto start = juce::Point<int>(p.points[0].x, p.points[0].y);
    p.mouseDown(at(p, start.x, start.y));
    p.mouseDrag(at(p, start.x + 20, start.y, {}, start));
    p.mouseUp(at(p, start.x + 20, start.y, {}, start));
    // The press begins a gesture for each of three parameters and the release ends them in the
    // same order. The drag is purely horizontal and adds no gesture of its own.
    EXPECT_EQ(api->gestures, juce::StringArray({ "begin 99", "begin 83", "begin 91", "end 99", "end 83", "end 91" }))
        << api->gestures.joinIntoString(",");
    // Guards against an empty success: gestures alone would also be recorded if the drag sent no
    // value.
    EXPECT_FALSE(api->sent.empty());
}

TEST_F(FxPageTest, ThePeakCurveReachesItsGainAtItsCentreAndOnlyBandsInUseAddToTheTotal)
{
    open();
    auto& p = panel();
    list().setParameter(pid::eqFirstType, 2.0f);
    list().setParameter(pid::eqFirstFrequency, 1234.0f);
    list().setParameter(pid::eqFirstGain, 9.0f);
    list().setParameter(pid::eqFirstQ, 2.0f);
    p.updatePoint(0);
    // The curve is sampled at separate frequencies, so its highest sample may lie a little beside
    // the centre at 1234 Hz; the tolerance of 0.05 dB allows for that.
    const float peak = *std::max_element(p.points[0].response.begin(), p.points[0].response.end());
    EXPECT_NEAR(peak, 9.0f, 0.05f);
    p.updateFinalMagnitudeResponseCurve();
    EXPECT_NEAR(*std::max_element(p.total.begin(), p.total.end()), 9.0f, 0.05f);
    // The band stays activated and its own curve is not worked out again. The total has to check
    // the enabled switch itself and fall back to 0 dB.
    list().setParameter(pid::eqFirstEnabled, -1.0f);
    p.updateFinalMagnitudeResponseCurve();
    EXPECT_NEAR(*std::max_element(p.total.begin(), p.total.end()), 0.0f, 1e-6f);
}

TEST(EQCurves, TheQOfAFirstOrderCutActsOnNothingSoItsReadOutIsNotEditable)
{
    std::vector<float> w;
    for (int i = 1; i < 50; ++i)
        w.push_back(0.002f * float(i));
    const auto response = [&w](int order, float q)
    {
        HighPassFilter f;
        f.prepare(44100.0f, 500.0f, order, q);
        f.settle();
        std::vector<float> out;
        f.calculateMagnitudeResponse(w, out);
        return out;
    };
    // Each pair differs only in Q, 0.5 against 30. The loop keeps the largest gap over the 49
    // sample points: almost none for order 1, more than 1 for order 2.
    const auto a = response(1, 0.5f), b = response(1, 30.0f), c = response(2, 0.5f), d = response(2, 30.0f);
    float firstOrder = 0.0f, secondOrder = 0.0f;
    for (size_t i = 0; i < w.size(); ++i)
    {
        firstOrder = std::max(firstOrder, std::abs(a[i] - b[i]));
        secondOrder = std::max(secondOrder, std::abs(c[i] - d[i]));
    }
    EXPECT_LT(firstOrder, 1e-3f);
    EXPECT_GT(secondOrder, 1.0f);
    // Types 0 and 4 are the cuts, locked at order 1 and editable from order 2. Type 2, a peak,
    // uses its Q whatever the order, so it stays editable at 1.
    EXPECT_FALSE(EQUICore::qEditable(0, 1));
    EXPECT_FALSE(EQUICore::qEditable(4, 1));
    EXPECT_TRUE(EQUICore::qEditable(4, 2));
    EXPECT_TRUE(EQUICore::qEditable(2, 1));
}

// --- The analyser's timer and resets ------------------------------------------------------------

TEST_F(FxPageTest, TheAnalyserTimerRunsOnlyWhileShownWithTheEQAndTheRackOn)
{
    open();
    auto& e = eqEditor();
    // The rack goes on first, so the click on the EQ's own switch is the last condition the timer
    // waits for. The assertion after it makes sure that the click switched the EQ on and not off.
    list().setParameter(pid::fxOn, 1.0f);
    click(*e.eqOnButton);
    ASSERT_GT(list().getParameter(pid::eqOn), 0.5f);
    EXPECT_TRUE(e.isTimerRunning());
    EXPECT_EQ(e.getTimerInterval(), 20);
    EXPECT_TRUE(fx().eq.displayActive.load());

    // Hiding the editor must do more than stop the timer: displayActive in the effects module goes
    // off too, and noData marks the old spectrum as no longer valid.
    page().actionListenerCallback("EnableDelay"); // hidden
    EXPECT_FALSE(e.isTimerRunning());
    EXPECT_FALSE(fx().eq.displayActive.load());
    EXPECT_TRUE(e.noData.load());
    page().actionListenerCallback("EnableEQ");
    EXPECT_TRUE(e.isTimerRunning());

    click(*e.rackSwitch); // rack off
    EXPECT_FALSE(e.isTimerRunning());
    // No timer is left to let the meter fall, so switching off has to put it at its floor of -60
    // dB directly.
    EXPECT_EQ(e.outputMeter->levels_[0], -60.0f);
    // Sets the switch's look without a click. The timer stays stopped.
    e.setNotBypass(true);
    EXPECT_TRUE(e.rackSwitch->getToggleState());
    EXPECT_FALSE(e.isTimerRunning()) << "setNotBypass starts no timer";
}

TEST_F(FxPageTest, AResetDrainsTheQueuesFromTheReadersSideOnly)
{
    open();
    auto& eq = fx().eq;
    // The audio thread's part, played here: two frames and two levels published.
    for (int k = 0; k < 2; ++k)
    {
        // The writer's order is to get a free slot and then publish it. A null slot would mean a
        // full ring, and publishing then would break the queue.
        ASSERT_NE(eq.preRing->freeSlot(), nullptr);
        eq.preRing->publish();
    }
    const int written = eq.preRing->writeIndex.load();
    eqEditor().setNotBypass(false);
    EXPECT_EQ(eq.preRing->writeIndex.load(), written) << "the writer's position is never touched";
    // The reader catches up with the writer, which discards both frames. Each side moves only its
    // own index, so the reset cannot collide with an audio thread that is publishing at that
    // moment.
    EXPECT_EQ(eq.preRing->readIndex.load(), written);
    EXPECT_TRUE(eqEditor().noData.load());
    std::vector<EQHistoryData> pre(501), post(501);
    // Both queues are empty after the reset, so the reader must report that there is nothing new.
    EXPECT_FALSE(eq.getHistoryData(pre, post));
}

// --- Captions -----------------------------------------------------------------------------------

TEST_F(FxPageTest, EveryEditorsRowOfReadOutsIsCaptionedUnderItsFields)
{
    open();
    auto& p = page();
    using Captions = std::vector<NXCaptions::Caption>;
    const struct
    {
        juce::Component* editor;
        const char* picture;
        int pictureSize;
        Captions captions;
    } editors[] = {
        { p.compEditor.get(), BinaryData::FXCompBackground_png, BinaryData::FXCompBackground_pngSize,
          Captions { { p.compEditor->thresText.get(), "Threshold" },
                     { p.compEditor->ratioText.get(), "Ratio" },
                     { p.compEditor->attackText.get(), "Attack" },
                     { p.compEditor->releaseText.get(), "Release" } } },
        { static_cast<GLSubComponent*>(p.eqEditor.get()), BinaryData::FXEQBackground_png,
          BinaryData::FXEQBackground_pngSize,
          Captions { { p.eqEditor->freqReadout.get(), "Freq" },
                     { p.eqEditor->gainReadout.get(), "Gain" },
                     { p.eqEditor->qReadout.get(), "Q" } } },
        { p.delayEditor.get(), BinaryData::FXDelayBackground_png, BinaryData::FXDelayBackground_pngSize,
          Captions { { p.delayEditor->timeText.get(), "Time" },
                     { p.delayEditor->volumeText.get(), "Volume" },
                     { p.delayEditor->panText.get(), "Pan" },
                     { p.delayEditor->feedbackText.get(), "Feedback" },
                     { p.delayEditor->lowCutText.get(), "Low Cut" },
                     { p.delayEditor->highCutText.get(), "High Cut" } } },
        { p.reverbEditor.get(), BinaryData::FXReverbBackground_png, BinaryData::FXReverbBackground_pngSize,
          Captions { { p.reverbEditor->sizeText.get(), "Size" },
                     { p.reverbEditor->volumeText.get(), "Volume" },
                     { p.reverbEditor->preDelayText.get(), "Pre-Delay" },
                     { p.reverbEditor->bassText.get(), "Bass" },
                     { p.reverbEditor->trebleText.get(), "Treble" } } },
    };
    for (const auto& e : editors)
    {
        // In software each editor shows its picture without the picture's outer ring.
        const auto picture = juce::ImageCache::getFromMemory(e.picture, e.pictureSize);
        const auto shot = e.editor->createComponentSnapshot(e.editor->getLocalBounds(), true, 1.0f);
        // Gives the share of an area's pixels, from 0 to 1, that differ from the background
        // picture by more than the tolerance of 40. The picture is read one pixel further right
        // and down because the editor starts inside the border.
        const auto differing = [&](juce::Rectangle<int> area)
        {
            int count = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    count += zorvtest::near(shot.getPixelAt(x, y), picture.getPixelAt(x + 1, y + 1), 40) ? 0 : 1;
            return double(count) / double(area.getWidth() * area.getHeight());
        };
        for (const auto& caption : e.captions)
        {
            // Works on a copy, because the table gives only field and text and leaves the place at
            // its default.
            auto below = caption;
            below.place = NXCaptions::Place::below;
            const auto area = NXCaptions::areaOf(below, NXCaptions::readoutHeight);
            EXPECT_LE(area.getBottom(), e.editor->getHeight()) << caption.text;
            // A caption of one letter ("Q") inks about 2 % of its area.
            EXPECT_GT(differing(area), 0.012) << caption.text << " is not drawn at " << area.toString();
        }
        // Right of the row, below the last field, the picture shows as it is.
        EXPECT_EQ(differing({ 905, 278, 50, 9 }), 0.0) << e.editor->getName();
    }
}
