/*
 * Builds the plug-in's window over one processor: a header of buttons and knobs, a guitar neck,
 * six switchable pages and the sample-set selector. The constructor creates the children from back
 * to front, because later siblings lie above earlier ones, then sets the size, which makes
 * resized() place them at fixed pixel positions. Pages are built before the neck, the pick and the
 * buttons they reach, so they look those up when used. After that the window follows the
 * processor: paint() shows a failed load or a state notice, and followLoading() blocks input while
 * samples load. The destructor first stops the timer, listeners and slides, then destroys the
 * children in reverse.
 */
#include "shell/Zorv3AudioProcessorEditor.h"
#include "base/LocalAppInfo.h"
#include "base/NXProperty.h"
#include "gui/pages/presets/PresetBar.h"
#include "gui/pages/riff/NXRiffPanelV2.h"
#include "gui/pages/settings/NXUpdateCheck.h"
#include "gui/pages/strum/KRStrumPanelV1.h"
#include "gui/pages/tab/NXTabPanelV1.h"
#include "gui/toolkit/NXAutomationWindowV1.h"
#include "gui/toolkit/NXCaptions.h"
#include "gui/toolkit/NXIndexButton.h"
#include "gui/toolkit/NXKnob.h"
#include "gui/toolkit/NXLabel.h"
#include "gui/toolkit/NXLookAndFeelV1.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "gui/toolkit/NXMeters.h"
#include "gui/toolkit/NXSimpleComboBox.h"
#include "gui/toolkit/NXSpinner.h"
#include "gui/toolkit/NXStateButton.h"
#include "gui/toolkit/NXString.h"
#include "gui/toolkit/NXTextSlider.h"
#include "gui/toolkit/NXTuner.h"
#include "params/QOMParamIds.h"
#include "shell/Zorv3AudioProcessor.h"

#include <BinaryData.h>

// clang-format off
const int Zorv3AudioProcessorEditor::strManX_[6] = { 1210, 1210, 1210, 1210, 1210, 1210 };
// Listed from the top of the window down in steps of 16 pixels, while the forced string is counted
// from the bottom, which is why resized() indexes both marker tables with 5 minus the string.
const int Zorv3AudioProcessorEditor::strManY_[6] = { 162, 178, 194, 210, 226, 242 };
// Left edges of the fret columns, paired by index with the right edges in fretXR_: column 0 spans
// 175 to 216 and the last one 887 to 898. The columns narrow up the neck, and from column 2 on
// each starts 4 pixels after the previous one ends. The column count must agree with the 23 that
// createFretBoard() passes.
const int Zorv3AudioProcessorEditor::fretXL_[fretColumns] = {
    175, 225, 283, 332, 378, 422, 464, 503, 540, 575, 608, 640, 669, 697, 723, 748, 771, 793, 814, 834, 853, 870, 887 };
const int Zorv3AudioProcessorEditor::fretXR_[fretColumns] = {
    216, 279, 328, 374, 418, 460, 499, 536, 571, 604, 636, 665, 693, 719, 744, 767, 789, 810, 830, 849, 866, 883, 898 };
// One row more than the six strings handed to the fretboard, each row giving a height per fret
// column. The rows spread along the neck: from first to last row it is 62 pixels at column 0 (175
// to 237) and 80 at the last column (166 to 246).
const int Zorv3AudioProcessorEditor::fretY_[7][fretColumns] = {
    { 175, 174, 174, 173, 173, 173, 172, 171, 171, 170, 170, 169, 169, 168, 168, 168, 167, 167, 167, 166, 166, 166, 166 },
    { 185, 185, 185, 184, 184, 184, 183, 183, 183, 183, 182, 182, 182, 182, 181, 181, 181, 181, 181, 181, 181, 181, 180 },
    { 196, 196, 196, 196, 196, 196, 196, 196, 196, 194, 194, 194, 194, 194, 194, 194, 194, 194, 194, 193, 193, 193, 193 },
    { 205, 205, 206, 206, 206, 206, 206, 206, 206, 206, 206, 206, 207, 207, 207, 207, 207, 207, 207, 207, 208, 208, 208 },
    { 215, 216, 216, 217, 217, 218, 218, 218, 219, 219, 219, 219, 220, 220, 220, 221, 221, 221, 221, 221, 222, 222, 222 },
    { 226, 227, 227, 228, 229, 230, 230, 231, 231, 232, 232, 233, 233, 234, 234, 235, 235, 235, 235, 235, 236, 236, 236 },
    { 237, 238, 238, 239, 240, 241, 241, 241, 241, 242, 242, 242, 243, 244, 244, 245, 245, 245, 245, 245, 245, 246, 246 },
};
// Three entries per string, from the sixth string to the first, for 0, 1 and 2 semitones down; the
// index is 3 * string + semitones down. String 5A lowered by 2 is therefore entry 3 * 1 + 2 = 5.
const char* const Zorv3AudioProcessorEditor::tunerTexts1_[18] = {
    "String: 6E Tuner: 0", "String: 6E Tuner: -1", "String: 6E Tuner: -2",
    "String: 5A Tuner: 0", "String: 5A Tuner: -1", "String: 5A Tuner: -2",
    "String: 4D Tuner: 0", "String: 4D Tuner: -1", "String: 4D Tuner: -2",
    "String: 3G Tuner: 0", "String: 3G Tuner: -1", "String: 3G Tuner: -2",
    "String: 2B Tuner: 0", "String: 2B Tuner: -1", "String: 2B Tuner: -2",
    "String: 1E Tuner: 0", "String: 1E Tuner: -1", "String: 1E Tuner: -2" };
// Indexed exactly like tunerTexts1_, so the two tables must be changed together: entry 5 is
// G1(43), two below the open A1(45). The number in brackets is the MIDI note, with octaves named
// so that note 60 would be C3.
const char* const Zorv3AudioProcessorEditor::tunerTexts2_[18] = {
    "Pitch: E1(40)", "Pitch: D#1(39)", "Pitch: D1(38)",
    "Pitch: A1(45)", "Pitch: G#1(44)", "Pitch: G1(43)",
    "Pitch: D2(50)", "Pitch: C#2(49)", "Pitch: C2(48)",
    "Pitch: G2(55)", "Pitch: F#2(54)", "Pitch: F2(53)",
    "Pitch: B2(59)", "Pitch: A#2(58)", "Pitch: A2(57)",
    "Pitch: E3(64)", "Pitch: D#3(63)", "Pitch: D3(62)" };
// clang-format on

const char* const Zorv3AudioProcessorEditor::pageNames[6] = { "main", "strum", "riff", "tab", "amp", "fx" };
// Spans x 290 to 940 and y 85 to 145. paint() starts its text at x 310 and wraps it at 612 pixels,
// so the right end of a line stays within 922; moving or narrowing the box means changing those
// numbers too.
const juce::Rectangle<int> Zorv3AudioProcessorEditor::errorBox { 290, 85, 650, 60 };

namespace
{
juce::Image editorPicture(const char* data, int size)
{
    // The cache hands out one shared image per data address, so several windows reuse the same
    // decoded pixels. Nobody may draw into the result without copying it first, as the constructor
    // does for the effects frame.
    return juce::ImageCache::getFromMemory(data, size);
}

// Embedded PNG bytes and their length. The table's index is the button's index, so its order has
// to match pageNames, the tooltips in createButtons() and the page indices.
struct HeaderButtonPicture
{
    const char* data;
    int size;
};

// Main, Strummer, Riffer, Tab, Amp, FX, then Settings and Editor.
const HeaderButtonPicture headerButtonPictures[8] = {
    { BinaryData::HeaderMain_png, BinaryData::HeaderMain_pngSize },
    { BinaryData::HeaderStrummer_png, BinaryData::HeaderStrummer_pngSize },
    { BinaryData::HeaderRiffer_png, BinaryData::HeaderRiffer_pngSize },
    { BinaryData::HeaderTab_png, BinaryData::HeaderTab_pngSize },
    { BinaryData::HeaderAmp_png, BinaryData::HeaderAmp_pngSize },
    { BinaryData::HeaderFX_png, BinaryData::HeaderFX_pngSize },
    { BinaryData::HeaderSettings_png, BinaryData::HeaderSettings_pngSize },
    { BinaryData::HeaderEditor_png, BinaryData::HeaderEditor_pngSize },
};

// Same index as stringBounds: entry 0 is the string drawn lowest on the screen, entry 5 the
// highest.
const std::pair<const char*, int> stringPictures[6] = {
    { BinaryData::String0_png, BinaryData::String0_pngSize }, { BinaryData::String1_png, BinaryData::String1_pngSize },
    { BinaryData::String2_png, BinaryData::String2_pngSize }, { BinaryData::String3_png, BinaryData::String3_pngSize },
    { BinaryData::String4_png, BinaryData::String4_pngSize }, { BinaryData::String5_png, BinaryData::String5_pngSize },
};

// Tuner c's place on the headstock; strings 6 to 4 along its lower edge, 3 to 1 along its upper.
const juce::Rectangle<int> tunerBounds[6] = { { 138, 254, 41, 48 }, { 94, 255, 41, 48 }, { 50, 256, 41, 48 },
                                              { 50, 117, 41, 48 },  { 94, 118, 41, 48 }, { 138, 117, 41, 48 } };
// The rectangles of neighbouring strings overlap: string 0 starts at y 230 while string 1 reaches
// down to 240. Where they do, the string created later is drawn on top.
const juce::Rectangle<int> stringBounds[6] = { { 225, 230, 943, 25 }, { 225, 219, 941, 21 }, { 225, 208, 939, 16 },
                                               { 225, 197, 938, 12 }, { 225, 181, 936, 17 }, { 225, 166, 934, 22 } };

constexpr int pickAttackId = QOMParamId::pickAttackRatio;
constexpr int pickHumanizeId = QOMParamId::pickAttackHum;
// The tuners use this id plus 0 to 5, so the six string tunings must keep consecutive ids.
constexpr int firstTunerId = QOMParamId::firstStringTuning;
} // namespace

// The order of the steps sets both the layering and what each step may rely on: the buttons and
// the pages array must exist before chooseFirstPage(), and the OpenGL setting must be read before
// the effects page is built. The owner must outlive the editor, which keeps references to it and
// to its parameter list.
Zorv3AudioProcessorEditor::Zorv3AudioProcessorEditor(Zorv3AudioProcessor* owner)
    : juce::AudioProcessorEditor(owner), processor(*owner), parameterList(owner->getParameterList()),
      animator(juce::Desktop::getInstance().getAnimator())
{
    tooltipWindow = std::make_unique<juce::TooltipWindow>(nullptr, 700);
    setLookAndFeel(&NXLookAndFeelV1::getDefault());
    // A right-click or an Alt-click on any bound control opens its MIDI controller window.
    NXAutomationWindowV1::installAsOpener();
    // The processor outlives this window, so the destructor has to take the listener off again.
    processor.addChangeListener(this);

    backgroundImage = editorPicture(BinaryData::EditorBackground_png, BinaryData::EditorBackground_pngSize);
    overlayImage = editorPicture(BinaryData::EditorOverlay_png, BinaryData::EditorOverlay_pngSize);
    harmonicsImage = editorPicture(BinaryData::HarmonicsOverlay_png, BinaryData::HarmonicsOverlay_pngSize);

    // First child: every page lies above it.
    dbPicture = std::make_unique<NXIndexButton>(nullptr, BinaryData::SampleSetPicture_png,
                                                BinaryData::SampleSetPicture_pngSize, nullptr, -1, nullptr, false);
    addAndMakeVisible(*dbPicture);

    mainPage = createMainPage();
    strumPage = createStrumPage();
    riffPage = createRiffPage();
    tabPage = createTabPage();
    for (juce::Component* half :
         { static_cast<juce::Component*>(mainPage.get()), strumPage.get(), riffPage.get(), tabPage.get() })
        addChildComponent(*half);

    createHeaderControls();
    createNeck();

    // Added after the header knobs and the neck because this page fills the whole window and has
    // to cover them. The page buttons follow it, so they stay visible and clickable while the amp
    // is shown.
    ampPage = createAmpPage();
    addChildComponent(*ampPage);

    createButtons();

    openGLEnabled = isOpenGLSwitchedOn();

    // The effects page's frame: the window's picture with the instrument drawn on, its lower half.
    juce::Image frame = backgroundImage.createCopy();
    {
        // The inner block ends the drawing context before the frame is clipped, so the drawing is
        // complete by then. It works on a copy because the background picture is shared through
        // the image cache.
        juce::Graphics g(frame);
        g.drawImageAt(overlayImage, 0, 0);
    }
    // Kept as a member since applyOpenGLSetting() needs the same frame again when it rebuilds the
    // page.
    fxFrame = frame.getClippedImage({ 0, halfHeight, editorWidth, halfHeight });
    fxPage = createFxPage(fxFrame);
    fxPage->setLookAndFeel(&NXLookAndFeelV1::getDefault());
    addChildComponent(*fxPage);

    // Non-owning pointers in the order of pageNames and the page buttons. Whoever replaces a page
    // must also replace its entry here.
    pages = { mainPage.get(), strumPage.get(), riffPage.get(), tabPage.get(), ampPage.get(), fxPage.get() };
    chooseFirstPage();

    createSampleSetSelector();

    presetBar = std::make_unique<PresetComponent>(&parameterList, PresetGlobal, &processor.getInstrument());
    addAndMakeVisible(*presetBar);

    titleImage = std::make_unique<juce::ImageComponent>("titleImage");
    titleImage->setImage(editorPicture(BinaryData::TitleStrip_png, BinaryData::TitleStrip_pngSize));
    addAndMakeVisible(*titleImage);

    spinner = std::make_unique<NXSpinner>();
    addAndMakeVisible(*spinner);
    spinner->setVisible(false);
    // Keeps the spinner above its siblings, including an effects page that is inserted again
    // later.
    spinner->setAlwaysOnTop(true);

    // The animator belongs to the desktop and is shared, so it lives on after this window; the
    // destructor must unregister from it.
    animator.addChangeListener(this);
    tooltipWindow->setMillisecondsBeforeTipAppears(1000);
    tooltipWindow->setLookAndFeel(&NXLookAndFeelWhite::getDefault());
    tooltipWindow->setOpaque(WhiteComponent::needsOpaqueWindows());

    // Ready by the time the settings window shows it; never waits here.
    NXUpdateCheck::start();

    // Comes last because it calls resized() at once, and resized() uses the children without null
    // checks.
    setSize(editorWidth, editorHeight);
}

Zorv3AudioProcessorEditor::~Zorv3AudioProcessorEditor()
{
    // No timer callback may find a half-destroyed window, so the timer stops before anything is
    // released.
    stopTimer();
    // Both extra windows close while their header buttons still exist, since each button is
    // switched off along with its window.
    if (sampleEditorWindow != nullptr)
    {
        sampleEditorWindow.reset();
        editorButton->setToggleState(false, juce::dontSendNotification);
    }
    if (settingsWindow != nullptr)
    {
        animator.cancelAnimation(settingsWindow.get(), false);
        settingsWindow.reset();
        settingsButton->setToggleState(false, juce::dontSendNotification);
    }
    animator.removeChangeListener(this);
    processor.removeChangeListener(this);
    // Slides still running hold our pages; they end here, where the pages are.
    for (auto* p : pages)
        animator.cancelAnimation(p, false);
    if (pick != nullptr)
        pick->animator_.cancelAllAnimations(false);

    // Children go in the reverse order of their creation.
    spinner.reset();
    titleImage.reset();
    presetBar.reset();
    dbSelector.reset();
    fxPage.reset();
    editorButton.reset();
    settingsButton.reset();
    for (auto it = pageButtons.rbegin(); it != pageButtons.rend(); ++it)
        it->reset();
    ampPage.reset();
    stringMarker.reset();
    pick.reset();
    fretBoard.reset();
    for (auto it = stringViews.rbegin(); it != stringViews.rend(); ++it)
        it->reset();
    // These are plain pointers into the two holders, so they are cleared before the labels they
    // point to go.
    tunerPitchLabel = tunerStringLabel = nullptr;
    tunerPitchLabelHolder.reset();
    tunerStringLabelHolder.reset();
    headstockImage.reset();
    for (auto it = tuners.rbegin(); it != tuners.rend(); ++it)
        it->reset();
    pickHumanizeReadout.reset();
    pickHumanizeKnob.reset();
    pickAttackReadout.reset();
    pickAttackKnob.reset();
    tabPage.reset();
    riffPage.reset();
    strumPage.reset();
    mainPage.reset();
    dbPicture.reset();
    tooltipWindow.reset();
    // Detaches the window from the shared look-and-feel object once its children are gone.
    setLookAndFeel(nullptr);
}

// --- The pages: stand-ins until each page's own class exists. --------------------------------

std::unique_ptr<QOMMainPanel> Zorv3AudioProcessorEditor::createMainPage()
{
    // The page is built before the fretboard it reaches through getFretBoard (null until then).
    return std::make_unique<QOMMainPanel>(&processor, &parameterList, this, &processor.getInstrument());
}

// The hooks capture this editor and give the page access to parts it doesn't own. They may return
// null while the window is still being built.
std::unique_ptr<juce::Component> Zorv3AudioProcessorEditor::createStrumPage()
{
    // The pick and the riff page's button come later than the page: the hooks look them up when used.
    KRStrumPanelV1::EditorHooks hooks;
    hooks.mainPage = [this] { return mainPage.get(); };
    hooks.pick = [this] { return static_cast<juce::Component*>(pick.get()); };
    hooks.showRiffPage = [this]
    {
        auto& riffButton = pageButtons[static_cast<size_t>(riffIndex)];
        // The page exists before the buttons do, so a call this early is ignored.
        if (riffButton == nullptr)
            return;
        // The button is switched without notification, which by itself would change no page; the
        // direct call to buttonClicked() then does the switch, once.
        riffButton->setToggleState(true, juce::dontSendNotification);
        buttonClicked(riffButton.get());
    };
    auto& control = processor.getControlModule();
    return std::make_unique<KRStrumPanelV1>(&processor, &parameterList, &processor.getController(), std::move(hooks),
                                            control.sequencer, control.openStringNotes);
}

std::unique_ptr<juce::Component> Zorv3AudioProcessorEditor::createRiffPage()
{
    return std::make_unique<NXRiffPanelV2>(processor.getControlModule().riffer, &processor, &parameterList,
                                           &processor.getController(), this);
}

std::unique_ptr<juce::Component> Zorv3AudioProcessorEditor::createTabPage()
{
    // After a conversion the page shows the riff or the strum page through the page buttons' road.
    auto showPageAfterConversion = [this](int index)
    {
        // An index outside the pages is ignored. The synchronous notification runs the button's
        // click handling before this returns; a button that is already on sends none, so its page
        // simply stays.
        if (index >= 0 && index < pageCount)
            pageButtons[static_cast<size_t>(index)]->setToggleState(true, juce::sendNotificationSync);
    };
    return std::make_unique<NXTabPanelV1>(processor.getControlModule().getTabPlayer(), &processor, &parameterList,
                                          &processor.getController(), showPageAfterConversion);
}

std::unique_ptr<NXAmpPanel> Zorv3AudioProcessorEditor::createAmpPage()
{
    return std::make_unique<NXAmpPanel>(BinaryData::AmpPageBackground_png, BinaryData::AmpPageBackground_pngSize,
                                        &processor, &parameterList);
}

// Uses the current value of openGLEnabled, so callers must update that first. The page keeps the
// chosen mode for its whole life, and a change means building a new one.
std::unique_ptr<FXPanelWrapped> Zorv3AudioProcessorEditor::createFxPage(const juce::Image& frame)
{
    // A display without GLX would crash the framework's render thread: the page paints in software.
    return std::make_unique<FXPanelWrapped>(&processor, &parameterList, frame,
                                            openGLEnabled && OpenGLComponent::isOpenGLUsable());
}

// OpenGL counts as on unless the stored text is "false" in any letter case. An empty value
// therefore leaves it on, and so does "0".
bool Zorv3AudioProcessorEditor::isOpenGLSwitchedOn()
{
    const auto setting = NXProperty::readKey("info", LocalAppInfo::getInstance().getAppName(), "GLEnabled");
    return !setting.toString().equalsIgnoreCase("false");
}

// Swaps the effects page for one built in the newly stored mode, and returns early when the mode
// hasn't changed. Everything that points to the old page (timer, animation, leavingPage, pages,
// currentPage) has to be cleared or redirected here, or it would be left dangling.
void Zorv3AudioProcessorEditor::applyOpenGLSetting()
{
    const bool wanted = isOpenGLSwitchedOn();
    if (wanted == openGLEnabled)
        return;
    openGLEnabled = wanted;
    // The page is built for one mode: the old one goes first (its controls leave the parameter
    // list's table, and its context is taken down), then the new one takes its place and its layer.
    const bool shown = currentPage == fxPage.get();
    // Read while the page is still a child. Inserting the new page at this index keeps it beneath
    // the selector, the preset bar and the title, which were added later.
    const int layer = getIndexOfChildComponent(fxPage.get());
    // A delay started for the old page must not fire on the new one; it is started again at the
    // end if the page is showing.
    stopTimer();
    animator.cancelAnimation(fxPage.get(), false);
    if (leavingPage == fxPage.get())
        leavingPage = nullptr;
    // Its context goes down while the page is still in the window: one taken down off the window
    // stays on the window's list of contexts to repaint, and the window's next exposure reaches it.
    fxPage->disableOpenGL();
    removeChildComponent(fxPage.get());
    fxPage.reset();
    fxPage = createFxPage(fxFrame);
    fxPage->setLookAndFeel(&NXLookAndFeelV1::getDefault());
    addChildComponent(*fxPage, layer);
    // The window's size doesn't change here, so resized() won't run and the new page has to be put
    // in the lower half by hand.
    fxPage->setTopLeftPosition(0, halfHeight);
    pages[static_cast<size_t>(fxIndex)] = fxPage.get();
    if (!shown)
        return;
    currentPage = fxPage.get();
    fxPage->setVisible(true);
    if (openGLEnabled)
        startTimer(openGLDelayMs);
}

std::unique_ptr<QOMFretBoard> Zorv3AudioProcessorEditor::createFretBoard()
{
    // fretY_ is a two-dimensional array, which can't be passed as a table of row pointers, so this
    // one is built for it. It is static so that the pointers stay valid after the call, should the
    // fretboard keep them.
    static const int* const rows[7] = { fretY_[0], fretY_[1], fretY_[2], fretY_[3], fretY_[4], fretY_[5], fretY_[6] };
    // The position and the capo display are passed as pointers into the processor's parameter
    // list, which outlives the window. The capo value is a snapshot from the moment of creation,
    // cut to a whole number.
    return std::make_unique<QOMFretBoard>(23, 6, fretXL_, fretXR_, rows, &processor.getController(),
                                          &parameterList.position, &parameterList.capoLogicDisplay,
                                          static_cast<int>(parameterList.getParameter(QOMParamId::capo)));
}

// --- Construction ---------------------------------------------------------------------------

void Zorv3AudioProcessorEditor::createHeaderControls()
{
    auto& list = parameterList;
    // The knob and the readout made for the same id are two views of one parameter.
    const auto knob = [this, &list](int id)
    {
        auto k = std::make_unique<NXKnob>(this, 0.1, BinaryData::PickAttackKnob_png, BinaryData::PickAttackKnob_pngSize,
                                          &list, id);
        addAndMakeVisible(*k);
        return k;
    };
    const auto readout = [this, &list](int id, const char* name)
    {
        auto r = std::make_unique<NXTextSlider>(this, 0.1, BinaryData::PickReadout_png, BinaryData::PickReadout_pngSize,
                                                &list, id, name, false);
        r->useCustomColour = true;
        r->customColour = juce::Colours::white;
        addAndMakeVisible(*r);
        return r;
    };
    pickAttackKnob = knob(pickAttackId);
    pickAttackReadout = readout(pickAttackId, "Pick Attack Accentuation Ratio");
    pickHumanizeKnob = knob(pickHumanizeId);
    pickHumanizeReadout = readout(pickHumanizeId, "Pick Attack Accentuation Ratio Humanization");

    for (int c = 0; c < 6; ++c)
    {
        // Tuners 0 to 2 are strings 6 to 4 on the lower edge and take the lower peg picture; 3 to
        // 5 take the upper one, in line with tunerBounds.
        const bool lower = c < 3;
        // The two label pointers are handed over before the labels exist; they are set at the end
        // of this method. A tuner must not use them while it is being constructed.
        tuners[static_cast<size_t>(c)] = std::make_unique<NXTuner>(
            tunerStringLabel, tunerPitchLabel, this, 1.0,
            lower ? BinaryData::TunerLowerPeg_png : BinaryData::TunerUpperPeg_png,
            lower ? BinaryData::TunerLowerPeg_pngSize : BinaryData::TunerUpperPeg_pngSize, &list, firstTunerId + c);
        addAndMakeVisible(*tuners[static_cast<size_t>(c)]);
    }

    headstockImage = std::make_unique<juce::ImageComponent>("headstockImage");
    headstockImage->setImage(editorPicture(BinaryData::Headstock_png, BinaryData::Headstock_pngSize));
    // The headstock lies above the tuners and overlaps them: it covers y 151 to 273, while the
    // upper pegs reach down to 165 and the lower ones start at 254. Letting clicks through keeps
    // that part of the pegs usable.
    headstockImage->setInterceptsMouseClicks(false, true);
    addAndMakeVisible(*headstockImage);

    const auto label = [this]
    {
        auto l = std::make_unique<NXLabel>(juce::String(), juce::String(), nullptr, 0);
        l->setColour(juce::Label::backgroundColourId, juce::Colour(0xffffee8a));
        l->setColour(juce::Label::textColourId, juce::Colours::black);
        l->setFont(juce::Font(15.0f));
        l->setJustificationType(juce::Justification::centredLeft);
        // Added hidden, and after the headstock, so that a label appears above it when shown.
        addChildComponent(*l);
        return l;
    };
    tunerStringLabelHolder = label();
    tunerPitchLabelHolder = label();
    tunerStringLabel = tunerStringLabelHolder.get();
    tunerPitchLabel = tunerPitchLabelHolder.get();
}

void Zorv3AudioProcessorEditor::createNeck()
{
    // The strings come before the fretboard and the pick, which have to lie above them.
    for (size_t s = 0; s < stringViews.size(); ++s)
    {
        stringViews[s] = std::make_unique<NXString>(stringPictures[s].first, stringPictures[s].second);
        addAndMakeVisible(*stringViews[s]);
    }

    fretBoard = createFretBoard();
    addAndMakeVisible(*fretBoard);

    pick = std::make_unique<NXPick>();
    addChildComponent(*pick);
    // The toggle is stored as a float, and 0.5 or more counts as on.
    pick->setVisible(parameterList.getParameter(QOMParamId::strumToggle) >= 0.5f);

    stringMarker = std::make_unique<juce::ImageComponent>("stringMarker");
    stringMarker->setImage(editorPicture(BinaryData::StringMarker_png, BinaryData::StringMarker_pngSize));
    stringMarker->setSize(8, 9);
    // The marker is decoration, so clicks go to whatever lies beneath it.
    stringMarker->setInterceptsMouseClicks(false, false);
    addChildComponent(*stringMarker);
    // A manualString of -1 means that no string is forced, and the marker stays hidden.
    stringMarker->setVisible(parameterList.manualString != -1);
}

void Zorv3AudioProcessorEditor::createButtons()
{
    const juce::String tooltips[8] = { juce::translate("Main"),     juce::translate("Strummer"),
                                       juce::translate("Riffer"),   juce::translate("Tab"),
                                       juce::translate("Amp"),      juce::translate("FX"),
                                       juce::translate("Settings"), juce::translate("Editor") };
    const auto makeButton = [this, &tooltips](size_t i)
    {
        const auto& picture = headerButtonPictures[i];
        // No parameter list and an id of -1: these buttons switch parts of the window and are
        // bound to no parameter.
        auto b =
            std::make_unique<NXStateButton>(this, picture.data, picture.size, nullptr, -1, nullptr, juce::String());
        b->setTooltip(tooltips[i]);
        addAndMakeVisible(*b);
        return b;
    };
    for (size_t i = 0; i < pageButtons.size(); ++i)
    {
        pageButtons[i] = makeButton(i);
        // Sharing one radio group means that switching one page button on switches the others off.
        // Settings and Editor stay out of the group, so opening their windows leaves the page
        // selection alone.
        pageButtons[i]->setRadioGroupId(1, juce::dontSendNotification);
    }
    settingsButton = makeButton(6);
    editorButton = makeButton(7);
}

// The names are compared exactly, including case. An empty or unknown name falls back to the main
// page, so a stored name that no longer exists still gives a valid index: "amp" gives 4, "Amp"
// gives mainIndex.
int Zorv3AudioProcessorEditor::pageIndexOf(const juce::String& pageName) const
{
    for (int i = 0; i < pageCount; ++i)
        if (pageName == pageNames[i])
            return i;
    return mainIndex;
}

// Shows the page saved in the parameter list directly, without a slide. The button is set without
// notification because a click would start an ordinary page change while no current page is set
// yet.
void Zorv3AudioProcessorEditor::chooseFirstPage()
{
    const int first = pageIndexOf(parameterList.pageName);
    pageButtons[static_cast<size_t>(first)]->setToggleState(true, juce::dontSendNotification);
    currentPage = page(first);
    currentPage->setVisible(true);
    leavingPage = nullptr;
    if (first == fxIndex && openGLEnabled)
        startTimer(openGLDelayMs);
}

void Zorv3AudioProcessorEditor::createSampleSetSelector()
{
    const auto item = [](const char* text, const char* data, int size)
    { return std::make_pair(juce::String(text), editorPicture(data, size)); };
    // The order is the sample set's index: showSampleSet() receives the position in LocalAppInfo's
    // list of supported sets and uses it here unchanged, so both lists must be in the same order.
    dbSelector = std::make_unique<NXPopupImageIndexButton>(
        this, std::vector<std::pair<juce::String, juce::Image>> {
                  item("Neck", BinaryData::SampleSetNeck_png, BinaryData::SampleSetNeck_pngSize),
                  item("Both", BinaryData::SampleSetBoth_png, BinaryData::SampleSetBoth_pngSize),
                  item("Bridge", BinaryData::SampleSetBridge_png, BinaryData::SampleSetBridge_pngSize) });
    dbSelector->setName("PopupImageIndexButton");
    dbSelector->setMouseCursor(juce::MouseCursor::PointingHandCursor);
    dbSelector->setLookAndFeel(&NXLookAndFeelWhite::getDefault());
    dbSelector->menu_.setLookAndFeel(&NXLookAndFeelWhite::getDefault());
    dbSelector->setTooltip(juce::translate("DB"));
    addAndMakeVisible(*dbSelector);

    const auto& info = LocalAppInfo::getInstance();
    // If the processor's set is not among the supported ones, nothing matches and both pictures
    // keep their initial index.
    for (int i = 0; i < info.getNumSupportedDB(); ++i)
        if (info.getSupportedDBName(i) == processor.getSampleSetName())
        {
            showSampleSet(i);
            break;
        }
}

// Keeps the selector in the header and the picture on the instrument at the same index. It changes
// the display and loads nothing.
void Zorv3AudioProcessorEditor::showSampleSet(int index)
{
    if (dbSelector->index_ != index)
    {
        dbSelector->index_ = index;
        dbSelector->repaint();
    }
    dbPicture->index_ = index;
    dbPicture->repaint();
}

// --- Layout and painting ----------------------------------------------------------------------

void Zorv3AudioProcessorEditor::resized()
{
    // Header buttons are 27 pixels wide and 47 apart: the last page button starts at 13 + 47 * 5 =
    // 248, then Settings at 295 and Editor at 342, ending at 369 before the selector at 388.
    for (size_t i = 0; i < pageButtons.size(); ++i)
        pageButtons[i]->setBounds(13 + 47 * static_cast<int>(i), 11, 27, 27);
    settingsButton->setBounds(13 + 47 * 6, 11, 27, 27);
    editorButton->setBounds(13 + 47 * 7, 11, 27, 27);
    dbSelector->setBounds(388, 11, 44, 27);
    dbPicture->setBounds(856, 293, 50, 50);
    presetBar->setBounds(504, 11, 241, 26);
    titleImage->setBounds(497, 58, titleImage->getImage().getWidth(), titleImage->getImage().getHeight());
    pickAttackKnob->setBounds(1148, 6, 52, 56);
    pickAttackReadout->setBounds(1124, 54, 33, 11);
    pickHumanizeKnob->setBounds(1186, 68, 52, 56);
    pickHumanizeReadout->setBounds(1162, 116, 33, 11);
    // A page that slides keeps the animator's bounds; the others rest in their place.
    for (int i = 0; i < pageCount; ++i)
        if (i != ampIndex && !animator.isAnimating(page(i)))
            page(i)->setTopLeftPosition(0, halfHeight);
    // The amp page was left out of the loop above because it fills the window instead of resting
    // in the lower half.
    ampPage->setBounds(getLocalBounds());
    for (size_t c = 0; c < tuners.size(); ++c)
        tuners[c]->setBounds(tunerBounds[c]);
    headstockImage->setBounds(1, 151, 215, 122);
    tunerStringLabel->setBounds(79, 52, 140, 23);
    tunerPitchLabel->setBounds(79, 75, 140, 23);
    for (size_t s = 0; s < stringViews.size(); ++s)
        stringViews[s]->setBounds(stringBounds[s]);
    fretBoard->setBounds(205, 140, 712, 135);
    spinner->setBounds(600, 167, 50, 50);
    pick->setTopLeftPosition(1047, 141);
    const int forced = parameterList.manualString;
    // The range check also covers -1, where nothing is forced and the marker keeps its place.
    // String 0 reads entry 5 and lands at y 242; string 5 reads entry 0, at y 162.
    if (forced >= 0 && forced < 6)
        stringMarker->setTopLeftPosition(strManX_[5 - forced], strManY_[5 - forced]);
}

juce::String Zorv3AudioProcessorEditor::errorText(const juce::String& status)
{
    return "Error codes: " + status +
           " Loading samples failed. Plug-in will not make sound. Please set instrument path in Settings if you have "
           "moved samples folder into another place. If your instrument path is correctly set but still have this "
           "error, please contact service email.";
}

void Zorv3AudioProcessorEditor::paint(juce::Graphics& g)
{
    g.drawImageAt(backgroundImage, 0, 0);
    g.drawImageAt(overlayImage, 0, 0);
    if (parameterList.articulation == 93) // natural harmonics
        g.drawImageAt(harmonicsImage, 341, 180);
    // The window itself draws the captions, to the left of the knobs and so outside their bounds.
    NXCaptions::paint(g, { { pickAttackKnob.get(), "Pick Attack", NXCaptions::Place::left },
                           { pickHumanizeKnob.get(), "Humanize", NXCaptions::Place::left } });
    // The status is the loading thread's until it has ended; while it runs there is no verdict.
    if (processor.isLoadingSuspended())
        return;
    const auto status = processor.getLoadStatusText();
    // A failed load says so first; otherwise a host state that did not come back as saved does.
    const auto notice = status == "Success" ? processor.getStateNotice() : errorText(status);
    if (notice.isEmpty())
        return;
    g.setColour(juce::Colour(errorBoxColour));
    g.fillRect(errorBox);
    g.setColour(juce::Colours::white);
    g.setFont(16.0f);
    juce::GlyphArrangement text;
    // The y value is the baseline of the first line, not its top: 105 is 20 pixels below the box's
    // upper edge. Longer text wraps downwards.
    text.addJustifiedText(g.getCurrentFont(), notice, 310.0f, 105.0f, 612.0f, juce::Justification::left);
    text.draw(g);
}

void Zorv3AudioProcessorEditor::visibilityChanged()
{
    // A load that ended while the window was hidden left nothing to undo the loading display:
    // any change of visibility brings the display in line with the loading thread.
    followLoading();
}

// Sets the whole display from the processor's current loading switch instead of tracking changes,
// so it may be called at any time and as often as needed.
void Zorv3AudioProcessorEditor::followLoading()
{
    const bool loading = processor.isLoadingSuspended();
    if (loading)
    {
        spinner->setVisible(true);
        // Disabling the window disables its children with it, so no control takes input until the
        // load has ended.
        setEnabled(false);
        return;
    }
    spinner->setVisible(false);
    setEnabled(true);
    repaint(); // draws or clears the error box
}
