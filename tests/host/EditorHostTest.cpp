// The built plug-in's window as a DAW opens it, on a virtual display: VST3, VST2 and LV2 loaded
// through JUCE's hosting, the window put on screen, real clicks (xdotool) on the page buttons, and
// windows opened and closed over and over while other threads render and restore a state.
#include "Builds.h"
#include "HostStates.h"
#include "TestEnvironment.h"
#include "gui/pages/NXStandInPage.h"
#include "gui/pages/amp/AmpFaceLayouts.h"
#include "gui/pages/fx/NXFXPanel.h"
#include "gui/pages/riff/NXRiffPanelV2.h"
#include "gui/pages/riff/NXRiffViewerV2.h"
#include "gui/pages/strum/KRStrumPanelV1.h"
#include "gui/pages/tab/NXTabPanelV1.h"
#include "gui/toolkit/NXLookAndFeelV1.h"
#include "shell/Zorv3AudioProcessor.h"
#include "tab/NXTabPlayer.h"
#include "tools/zorv-render/OfflineHost.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{
using zorvtest::Build;

void runFor(int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
    {
        juce::dispatchNextMessageOnSystemQueue(true);
        juce::Thread::sleep(5);
    }
}

bool run(const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (!process.start(command))
        return false;
    process.waitForProcessToFinish(20000);
    return process.getExitCode() == 0;
}

juce::Image screenshot(juce::Rectangle<int> area)
{
    const auto file = juce::File::createTempFile(".png");
    if (!run({ ZORV_IMPORT, "-window", "root", file.getFullPathName() }))
        return {};
    auto image = juce::ImageFileFormat::loadFrom(file);
    file.deleteFile();
    return image.isValid() ? image.getClippedImage(area) : image;
}

void clickAt(juce::Point<int> screen)
{
    run({ ZORV_XDOTOOL, "mousemove", juce::String(screen.x), juce::String(screen.y), "click", "1" });
}

/** The share of pixels of two equal-sized images that differ by more than 8 in some channel. */
double differingShare(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getWidth() == 0)
        return 1.0;
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            if (std::abs(p.getRed() - q.getRed()) > 8 || std::abs(p.getGreen() - q.getGreen()) > 8 ||
                std::abs(p.getBlue() - q.getBlue()) > 8)
                ++differing;
        }
    return double(differing) / double(a.getWidth() * a.getHeight());
}

/** The words an OCR engine reads in a picture, upper-cased, one space between them. */
juce::String ocrWords(const juce::Image& image)
{
    const auto file = juce::File::createTempFile(".png");
    {
        juce::FileOutputStream out(file);
        // Twice the size: the engine reads the small captions of the three-channel faces only so.
        juce::PNGImageFormat().writeImageToStream(
            image.rescaled(image.getWidth() * 2, image.getHeight() * 2, juce::Graphics::highResamplingQuality), out);
    }
    juce::ChildProcess ocr;
    juce::String text;
    if (ocr.start(juce::StringArray { ZORV_TESSERACT, file.getFullPathName(), "stdout", "--psm", "11" }))
        text = ocr.readAllProcessOutput();
    file.deleteFile();
    return juce::StringArray::fromTokens(text.toUpperCase(), " \t\r\n", "").joinIntoString(" ").trim();
}

/** The window's picture under the error box, as the plug-in draws it. */
juce::Colour underErrorBox(juce::Point<int> at)
{
    juce::Image expected(juce::Image::ARGB, 1250, 580, true, juce::SoftwareImageType());
    juce::Graphics g(expected);
    g.drawImageAt(
        juce::ImageCache::getFromMemory(BinaryData::EditorBackground_png, BinaryData::EditorBackground_pngSize), 0, 0);
    g.drawImageAt(juce::ImageCache::getFromMemory(BinaryData::EditorOverlay_png, BinaryData::EditorOverlay_pngSize), 0,
                  0);
    g.setColour(juce::Colour(0x99980000));
    g.fillRect(290, 85, 650, 60);
    return expected.getPixelAt(at.x, at.y);
}

/** The strummer page as a fresh instance with this run's settings shows it. */
juce::Image strumPageSnapshot()
{
    Zorv3AudioProcessor processor;
    processor.waitUntilLoaded();
    auto& control = processor.getControlModule();
    KRStrumPanelV1 page(&processor, &processor.getParameterList(), &processor.getController(), {}, control.sequencer,
                        control.openStringNotes);
    page.setBounds(0, 0, 1250, 290);
    return page.createComponentSnapshot(page.getLocalBounds());
}

/** The tab page as a fresh processor's window shows it, with no tab loaded. */
juce::Image tabPageSnapshot()
{
    Zorv3AudioProcessor processor;
    processor.waitUntilLoaded();
    NXTabPanelV1 page(processor.getControlModule().getTabPlayer(), &processor, &processor.getParameterList(),
                      &processor.getController(), nullptr);
    return page.createComponentSnapshot(page.getLocalBounds());
}

/** The riff page as a fresh processor's window shows it, with the default riff; its note grid's
    frame is where the window's page shows it. */
juce::Image riffPageSnapshot()
{
    Zorv3AudioProcessor processor;
    processor.waitUntilLoaded();
    NXRiffPanelV2 page(processor.getControlModule().riffer, &processor, &processor.getParameterList(),
                       &processor.getController(), nullptr);
    EXPECT_EQ(page.riffViewer->getPosition(), juce::Point<int>(40, 49));
    return page.createComponentSnapshot(page.getLocalBounds());
}

/** A lower-half page as it paints itself, in the window's look. */
juce::Image ownSnapshot(const char* name)
{
    if (juce::String(name) == "Strummer")
        return strumPageSnapshot();
    if (juce::String(name) == "FX")
    {
        // The effects page's software look, which its OpenGL drawing matches (the window tests show it).
        Zorv3AudioProcessor processor;
        FXPanelWrapped fx(&processor, &processor.getParameterList(), juce::Image(), false);
        fx.setLookAndFeel(&NXLookAndFeelV1::getDefault());
        auto image = fx.createComponentSnapshot(fx.getLocalBounds());
        fx.setLookAndFeel(nullptr);
        return image;
    }
    if (juce::String(name) == "Tab")
        return tabPageSnapshot();
    if (juce::String(name) == "Riffer")
        return riffPageSnapshot();
    NXStandInPage page(name, 1250, 290);
    page.setLookAndFeel(&NXLookAndFeelV1::getDefault());
    auto image = page.createComponentSnapshot(page.getLocalBounds());
    page.setLookAndFeel(nullptr);
    return image;
}

bool near(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getRed() - b.getRed()) <= 3 && std::abs(a.getGreen() - b.getGreen()) <= 3 &&
           std::abs(a.getBlue() - b.getBlue()) <= 3;
}

/** A window of the host holding the plug-in's editor at the top left of the screen. */
struct HostWindow
{
    explicit HostWindow(juce::AudioProcessor& plugin) : editor(plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;
        editor->setTopLeftPosition(0, 0);
        editor->addToDesktop(0);
        editor->setVisible(true);
    }
    ~HostWindow()
    {
        // JUCE's LV2 host embeds the plug-in's window in a component that answers some of its X
        // events later, through a raw pointer to itself: the window leaves the screen and those
        // answers run before the component goes.
        if (editor != nullptr)
        {
            editor->setVisible(false);
            editor->removeFromDesktop();
        }
        runFor(100);
        editor.reset();
        runFor(10);
    }
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

class EditorHostTest : public ::testing::TestWithParam<Build>
{
protected:
    void SetUp() override
    {
        zorvtest::removeSettings(); // no library: the window shows the error box
        ASSERT_TRUE(host.load(juce::File(GetParam().path)).wasOk());
        host.getPlugin().prepareToPlay(44100.0, 256);
    }
    void TearDown() override { host.unload(); }

    OfflineHost host { 44100.0, 256 };
};
} // namespace

// Real clicks and screenshots through the formats whose windows JUCE's hosting shows every time:
// its LV2 host embeds the window unreliably under Xvfb (at times it stays black), so the LV2 window
// is checked by the cycles below and by jalv.gtk3, a real LV2 host.
class EditorClickTest : public EditorHostTest
{
};

TEST_P(EditorClickTest, TheWindowOpensAtItsSizeShowsTheErrorBoxAndSwitchesPagesOnRealClicks)
{
    auto& plugin = host.getPlugin();
    ASSERT_TRUE(plugin.hasEditor());
    HostWindow window(plugin);
    ASSERT_NE(window.editor, nullptr);
    EXPECT_EQ(window.editor->getWidth(), 1250);
    EXPECT_EQ(window.editor->getHeight(), 580);
    const auto origin = window.editor->getScreenPosition();
    const juce::Rectangle<int> bounds(origin.x, origin.y, 1250, 580);
    // Hosts embed the window in their own time (and a loaded machine is slow): look until it shows.
    const auto waitFor = [&](const std::function<bool(const juce::Image&)>& shown, int firstWait = 500)
    {
        juce::Image shot;
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            runFor(attempt == 0 ? firstWait : 250);
            shot = screenshot(bounds);
            if (shot.isValid() && shown(shot))
                break;
        }
        return shot;
    };
    const juce::Point<int> probes[] = { { 292, 87 }, { 937, 142 }, { 300, 140 } };
    const auto showsErrorBox = [&](const juce::Image& shot)
    {
        for (auto at : probes)
            if (!near(shot.getPixelAt(at.x, at.y), underErrorBox(at)))
                return false;
        return true;
    };
    const auto main = waitFor(showsErrorBox);
    ASSERT_TRUE(main.isValid());
    for (auto at : probes)
        EXPECT_TRUE(near(main.getPixelAt(at.x, at.y), underErrorBox(at)))
            << at.toString() << " " << main.getPixelAt(at.x, at.y).toDisplayString(true) << " "
            << underErrorBox(at).toDisplayString(true);

    const juce::Rectangle<int> lower(0, 290, 1250, 290);
    const auto button = [&](int index) { return origin + juce::Point<int>(13 + 47 * index + 13, 24); };
    // Each lower-half page after its slide looks as the page itself paints (A/B), the header stays.
    struct Visit
    {
        int button;
        const char* page;
    };
    // The page's name in the middle tells the stand-ins apart: that part must match too.
    const juce::Rectangle<int> title(475, 115, 300, 60);
    for (const auto& visit : { Visit { 1, "Strummer" }, Visit { 2, "Riffer" }, Visit { 3, "Tab" }, Visit { 5, "FX" } })
    {
        SCOPED_TRACE(visit.page);
        const auto own = ownSnapshot(visit.page);
        const auto sameTitle = [&](const juce::Image& shot) {
            return differingShare(own.getClippedImage(title), shot.getClippedImage(lower).getClippedImage(title)) <=
                   0.005;
        };
        clickAt(button(visit.button));
        // Only a page at rest in the lower half shows its title in place, and all of it once a loaded
        // machine has run the slide's and the page's timers.
        const auto shot =
            waitFor([&](const juce::Image& image)
                    { return sameTitle(image) && differingShare(own, image.getClippedImage(lower)) <= 0.005; },
                    350);
        EXPECT_TRUE(sameTitle(shot));
        EXPECT_LE(differingShare(own, shot.getClippedImage(lower)), 0.005);
        EXPECT_LE(differingShare(main.getClippedImage({ 400, 0, 850, 60 }), shot.getClippedImage({ 400, 0, 850, 60 })),
                  0.005)
            << "the header stays";
    }
    // The main page comes back as it opened (A/B against the first screen of this window).
    const auto sameMain = [&](const juce::Image& shot)
    { return differingShare(main.getClippedImage(lower), shot.getClippedImage(lower)) <= 0.005; };
    clickAt(button(0));
    EXPECT_TRUE(sameMain(waitFor(sameMain, 350)));
    clickAt(button(4)); // Amp covers the neck, at once
    const juce::Rectangle<int> neck(220, 160, 700, 90);
    const auto amp = waitFor([&](const juce::Image& shot)
                             { return differingShare(main.getClippedImage(neck), shot.getClippedImage(neck)) > 0.5; });
    EXPECT_GT(differingShare(main.getClippedImage(neck), amp.getClippedImage(neck)), 0.5);
}

TEST_P(EditorHostTest, TwentyOpenCloseCyclesWhileOtherThreadsRenderAndRestoreAState)
{
    auto& plugin = host.getPlugin();
    juce::MemoryBlock state;
    plugin.getStateInformation(state);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, restores { 0 };
    std::atomic<bool> restorerDone { false };
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;
            while (!stop)
            {
                buffer.clear();
                midi.clear();
                midi.addEvent(juce::MidiMessage::noteOn(1, 52, static_cast<juce::uint8>(90)), 0);
                midi.addEvent(juce::MidiMessage::noteOff(1, 52), 128);
                plugin.processBlock(buffer, midi);
                ++blocks;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    std::thread restorer(
        [&]
        {
            while (!stop)
            {
                plugin.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
                ++restores;
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
            }
            restorerDone = true;
        });
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        HostWindow window(plugin);
        EXPECT_NE(window.editor, nullptr) << cycle;
        if (window.editor == nullptr)
            break;
        runFor(60);
    }
    stop = true;
    audio.join();
    // JUCE's VST3 host restores a state under the message-manager lock: the messages keep going
    // until the restoring thread has finished.
    while (!restorerDone)
        runFor(10);
    restorer.join();
    EXPECT_GT(blocks.load(), 20);
    EXPECT_GT(restores.load(), 2);
    // Still whole: one more window opens.
    HostWindow last(plugin);
    EXPECT_NE(last.editor, nullptr);
}

// The amp page read as a guitarist reads it: for each head, an OCR engine finds the model's name and
// at least three of its controls' captions on a screenshot of the hosted window. One window; the
// heads are chosen by real clicks on the page's selector buttons.
class AmpFacesTest : public EditorHostTest
{
};

TEST_P(AmpFacesTest, AnOcrEngineReadsEachHeadsNameAndItsKnobCaptionsAndTheMixersCaptions)
{
    HostWindow window(host.getPlugin());
    ASSERT_NE(window.editor, nullptr);
    const auto origin = window.editor->getScreenPosition();
    const juce::Rectangle<int> bounds(origin.x, origin.y, 1250, 580);
    // A screen that has stopped changing: the window is shown and a face's slide is over.
    const auto still = [&]
    {
        auto last = screenshot(bounds);
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            runFor(250);
            auto shot = screenshot(bounds);
            if (last.isValid() && differingShare(last, shot) <= 0.001)
                return shot;
            last = shot;
        }
        return last;
    };
    still();
    clickAt(origin + juce::Point<int>(13 + 47 * 4 + 13, 24)); // the Amp page button
    const auto& faces = AmpFaceLayouts::faces();
    for (int head = 0; head < static_cast<int>(faces.size()); ++head)
    {
        const auto& face = faces[static_cast<size_t>(head)];
        SCOPED_TRACE(face.name);
        clickAt(origin + juce::Point<int>(1121 + 17 * head + 8, 580 - 509 + 8)); // its selector button
        const auto words = " " + ocrWords(still()) + " ";
        EXPECT_TRUE(words.contains(" " + juce::String(face.name).toUpperCase() + " ")) << words;
        juce::StringArray captions, read;
        for (const auto& control : face.controls)
            if (control.role == AmpFaceLayouts::Role::knob)
                captions.addIfNotAlreadyThere(AmpFaceLayouts::captionOf(control).toUpperCase());
        for (const auto& caption : captions)
            if (words.contains(" " + caption + " "))
                read.add(caption);
        EXPECT_GE(read.size(), 3) << "read " << read.joinIntoString(", ") << " of " << captions.joinIntoString(", ")
                                  << " in: " << words;
    }
    // The cabinet tab: the mixer's knobs and faders say what they are too (read in the mixer alone,
    // away from the cabinet's picture).
    clickAt(origin + juce::Point<int>(1193 + 13, 11 + 13));
    still();
    const auto words = " " + ocrWords(screenshot({ origin.x + 896, origin.y + 132, 347, 384 })) + " ";
    for (const char* caption : { "PAN", "DELAY", "GAIN", "MASTER" })
        EXPECT_TRUE(words.contains(juce::String(" ") + caption + " ")) << caption << " in: " << words;
}

/** Whether the X server shows a window of that title (the plug-in names its windows). */
bool showsWindowNamed(const char* title)
{
    juce::ChildProcess search;
    if (!search.start(juce::StringArray { ZORV_XDOTOOL, "search", "--onlyvisible", "--name", title }))
        return false;
    const auto found = search.readAllProcessOutput();
    return search.getExitCode() == 0 && found.trim().isNotEmpty();
}

void rightClickAt(juce::Point<int> screen)
{
    run({ ZORV_XDOTOOL, "mousemove", juce::String(screen.x), juce::String(screen.y), "click", "3" });
}

// Real X events on the hosted window: the header's preset name opens the preset browser, a
// right-click on the pick-attack knob the MIDI controller window. The host sees the plug-in's
// windows only as the X server does, by their titles.
TEST_P(EditorClickTest, TheHeadersPresetNameAndARightClickOnAKnobOpenTheirWindows)
{
    auto& plugin = host.getPlugin();
    HostWindow window(plugin);
    ASSERT_NE(window.editor, nullptr);
    runFor(800);
    const auto origin = window.editor->getScreenPosition();
    const auto waitFor = [](const char* title)
    {
        for (int attempt = 0; attempt < 20 && !showsWindowNamed(title); ++attempt)
            runFor(100);
        return showsWindowNamed(title);
    };
    EXPECT_FALSE(showsWindowNamed("presetWindow")) << "no browser before it is asked for";
    clickAt(origin + juce::Point<int>(504 + 29 + 75, 11 + 13));
    EXPECT_TRUE(waitFor("presetWindow")) << "the header's preset name opens the browser";
    run({ ZORV_XDOTOOL, "key", "Escape" });
    runFor(200);
    rightClickAt(origin + juce::Point<int>(1148 + 26, 6 + 28));
    EXPECT_TRUE(waitFor("CPC")) << "a right-click on the pick-attack knob opens the MIDI controller window";
}

// A session saved on a starter preset and reopened in a new instance: a real click on the header's
// next button loads the preset after it in the list, not the list's first one. (VST3: its hosting
// keeps the plug-in's own state where a test can name a preset in it.)
class PresetBarHostTest : public EditorHostTest
{
};

TEST_P(PresetBarHostTest, AReopenedSessionsPresetIsWhereTheHeadersNextButtonStepsOn)
{
    host.unload();
    // The source folder as the build names it: __FILE__ may be relative (a compiler cache rewrites it).
    const auto starter = juce::File(ZORV_TEST_DATA_DIR).getChildFile("../../resources/starter/Norvox");
    const auto presets = starter.findChildFiles(juce::File::findFiles, true, "*.zorvstate");
    ASSERT_GE(presets.size(), 4) << starter.getFullPathName();
    for (const auto& file : presets)
    {
        const auto target = zorvtest::makerFolder().getChildFile(file.getRelativePathFrom(starter));
        target.getParentDirectory().createDirectory();
        ASSERT_TRUE(file.copyFileTo(target)) << target.getFullPathName();
    }
    const auto session = juce::File::createTempFile(".session");
    {
        OfflineHost first(44100.0, 256);
        ASSERT_TRUE(first.load(juce::File(GetParam().path)).wasOk());
        first.getPlugin().prepareToPlay(44100.0, 256);
        auto state = zorvtest::ownState(first);
        ASSERT_NE(state, nullptr);
        state->setAttribute("Name", "Lead 800 Crunch");
        ASSERT_TRUE(zorvtest::loadOwnState(first, *state).wasOk());
        ASSERT_TRUE(first.saveStateFile(session).wasOk());
    }
    ASSERT_TRUE(host.load(juce::File(GetParam().path)).wasOk());
    host.getPlugin().prepareToPlay(44100.0, 256);
    ASSERT_TRUE(host.loadStateFile(session).wasOk());
    session.deleteFile();
    const auto presetName = [&]
    {
        const auto state = zorvtest::ownState(host);
        return state != nullptr ? state->getStringAttribute("Name") : juce::String();
    };
    ASSERT_EQ(presetName(), "Lead 800 Crunch");

    HostWindow window(host.getPlugin());
    ASSERT_NE(window.editor, nullptr);
    const auto origin = window.editor->getScreenPosition();
    // Hosts embed the window in their own time (and a loaded machine is slow): click once the
    // header's preset bar shows.
    const auto barShows = [&]
    {
        const auto bar = screenshot({ origin.x + 504, origin.y + 11, 241, 26 });
        for (int y = 0; y < bar.getHeight(); ++y)
            for (int x = 0; x < bar.getWidth(); ++x)
                if (bar.getPixelAt(x, y).getBrightness() > 0.5f)
                    return true;
        return false;
    };
    for (int attempt = 0; attempt < 40 && !barShows(); ++attempt)
        runFor(250);
    // A click the window missed (the X server may deliver it before the window takes input) is
    // repeated; the first preset the session moves to is the one that counts.
    juce::String movedTo;
    for (int click = 0; click < 5 && movedTo.isEmpty(); ++click)
    {
        clickAt(origin + juce::Point<int>(504 + 29 + 150 + 3 + 13, 11 + 13));
        for (int poll = 0; poll < 20 && movedTo.isEmpty(); ++poll)
        {
            runFor(100);
            if (const auto now = presetName(); now != "Lead 800 Crunch")
                movedTo = now;
        }
    }
    EXPECT_EQ(movedTo, "Metal Treble Lead") << "the list's order: Double Rhythm, Jazz Chorus Clean, Lead 800 Crunch, "
                                               "Metal Treble Lead, ...";
}

const Build clickedBuilds[] = { zorvtest::builds[0], zorvtest::builds[2] }; // VST3, VST2
INSTANTIATE_TEST_SUITE_P(Formats, EditorClickTest, ::testing::ValuesIn(clickedBuilds),
                         [](const auto& info) { return std::string(info.param.format); });
INSTANTIATE_TEST_SUITE_P(Formats, PresetBarHostTest, ::testing::Values(zorvtest::builds[0]),
                         [](const auto& info) { return std::string(info.param.format); });
INSTANTIATE_TEST_SUITE_P(Formats, AmpFacesTest, ::testing::Values(zorvtest::builds[0]),
                         [](const auto& info) { return std::string(info.param.format); });
INSTANTIATE_TEST_SUITE_P(Formats, EditorHostTest, ::testing::ValuesIn(zorvtest::builds),
                         [](const auto& info) { return std::string(info.param.format); });
