// The riff page's own windows, headless, on the real processor: the dice panel (items, layout, what
// it sends and queues, the dice scale it edits, closing), the riff browser (filters, search, order,
// columns, and a double click that loads only through the reload command) and the riff save dialog
// (layout, fields, tempo text, and a riff that changes only once its file is written).
#include "FxEditorTestSupport.h"
#include "GuiTestSupport.h"
#include "TestEnvironment.h"
#include "base/KRLocalPluginController.h"
#include "gui/pages/riff/NXRiffDicePanelV2.h"
#include "gui/pages/riff/NXRiffLoadWindowV1.h"
#include "gui/pages/riff/NXRiffSaveWindowV1.h"
#include "music/NXRiffer.h"
#include "music/NXScale.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include "shell/Zorv3AudioProcessor.h"
#include "state/NXPresetManager.h"
#include <gtest/gtest.h>

using namespace zorvtest;

namespace
{
namespace pid = QOMParamId;

/** The product controller with the commands the windows queued kept for the test. */
struct RiffCommandRecorder : KRLocalPluginController
{
    using KRLocalPluginController::KRLocalPluginController;
    /** Stands for a running audio thread: file commands wait in the queue for it. */
    bool audioRuns() const override { return true; }
    // Empties the queue as it reads it, so each call returns just what was queued since the
    // previous one. Tests call it once and drop the result to discard earlier traffic.
    std::vector<NXCtrlMsg> commands()
    {
        std::vector<NXCtrlMsg> out;
        commandQueue.drain([&](NXCtrlMsg& m) { out.push_back(m); });
        return out;
    }
};

// Takes the place of the page as the windows' listener. Change messages may arrive through the
// message loop, so tests pump messages before they read the count.
struct RiffChangeCounter : juce::ChangeListener
{
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// Builds a left-button event without moving the real mouse. Both points are in the target's own
// coordinates, and a drag is told by their difference: at (70, 250) with down (20, 290) means 50
// right and 40 up. The target is both event component and originator, which lets a test act as a
// press on a child control.
juce::MouseEvent dicePressAt(juce::Component& target, juce::Point<int> at, juce::Point<int> down)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, at.toFloat(), juce::ModifierKeys::leftButtonModifier,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now,
                            down.toFloat(), now, 1, false);
}

/** The pitch classes whose flag is on, as note names. */
juce::StringArray diceNotesOn(const NXRiffer& riffer)
{
    // The index is the number of semitones above C, so results are listed from C upwards whatever
    // the key is.
    static const char* names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    juce::StringArray on;
    for (size_t i = 0; i < 12; ++i)
        if (riffer.diceScale.semitones[i])
            on.add(names[i]);
    return on;
}

/** The width the browser gives a label, as its layout reads it. */
struct RiffLabelWidth : RiffPresetContent
{
    // Measuring through the content's own function keeps the layout checks free of fixed pixel
    // widths, which would change with the font.
    static int of(const char* text) { return labelWidth(juce::translate(text)); }
};

// Runs each test on a real processor with a temporary riff folder of its own. The processor is
// built first and released last of the three main objects, because the api and the controller are
// constructed on it. Tests reach the live riff through list() and riffer(), and publish edits
// instead of changing the riff in place.
class RiffWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Done here and again in TearDown, so that settings left by one test do not shape the
        // next.
        removeSettings();
        processor = std::make_unique<Zorv3AudioProcessor>();
        api = std::make_unique<FxEditorApi>(*processor);
        controller = std::make_unique<RiffCommandRecorder>(processor.get());
        // Without mappings translate() returns its source text, which the comparisons with English
        // item names and tooltips rely on. It comes after the objects are built, so a mapping
        // installed during their construction is dropped too.
        juce::LocalisedStrings::setCurrentMappings(nullptr);
        // createTempFile only picks an unused name; the folder exists once createDirectory has
        // run, and it must exist before the manager scans it.
        root = juce::File::createTempFile("riffs");
        root.createDirectory();
        manager().fillTreeNode(manager().rootNode, root.getFullPathName(), false);
        manager().refreshPresetList();
    }
    void TearDown() override
    {
        // The panel holds pointers to the api, the controller, the riffer and the page, so it goes
        // first. Pumping next lets messages still waiting run while the other objects are alive.
        panel.reset();
        pumpMessages();
        controller.reset();
        api.reset();
        processor.reset();
        root.deleteRecursively();
        removeSettings();
    }
    QOMParameterList& list() { return processor->getParameterList(); }
    NXRiffer& riffer() { return processor->getControlModule().riffer; }
    NXPresetManager& manager() { return *list().riffManager; }
    // The panel receives the address of the pointer that owns it and clears that pointer when it
    // closes, so the returned reference must not be used after a close. During construction the
    // pointer does not yet hold the new panel.
    NXRiffDicePanelV2& openPanel()
    {
        panel = std::make_unique<NXRiffDicePanelV2>(&panel, api.get(), &list(), &riffer(), &page, controller.get());
        // Drops whatever was sent while the panel was being built, so tests count from the first
        // user action.
        api->sent.clear();
        return *panel;
    }
    /** A riff file in the test's riff folder with one note, written as the product writes it. */
    juce::File writeRiff(const juce::String& relativeFolder, const juce::String& name, int tempo = 120)
    {
        NXRiff r;
        r.folder = root.getChildFile(relativeFolder).getFullPathName().toStdString();
        juce::File(r.folder).createDirectory();
        r.name = name.toStdString();
        r.tempo = tempo;
        NXRiffNote n;
        n.row = 0;
        n.begin = 0;
        n.end = 3;
        n.fret = 5;
        n.velocity = 90;
        r.rows[0].push_back(n);
        // An EXPECT and not an ASSERT, since a fatal assertion returns without a value and cannot
        // be used in a function that returns a file.
        EXPECT_TRUE(QOMParameterList::saveRiff(r));
        return juce::File(r.folder).getChildFile(name + ".griff");
    }
    /** The live riff renamed and marked unsaved, as an edit leaves it. */
    void editRiff(const char* name)
    {
        // Works on a copy and publishes it whole. Clearing the save state is what adds the mark to
        // the name: editRiff("Mine") leaves a riff called "Mine*".
        auto r = list().riffCopy();
        r.name = name;
        r.setSaveState(false);
        riffer().publishRiff(r);
    }

    std::unique_ptr<Zorv3AudioProcessor> processor;
    std::unique_ptr<FxEditorApi> api;
    std::unique_ptr<RiffCommandRecorder> controller;
    // Can become null during a test, because the panel resets it on closing.
    std::unique_ptr<NXRiffDicePanelV2> panel;
    juce::Component page;
    juce::File root;
};
} // namespace

// --- Dice panel --------------------------------------------------------------------------------

TEST_F(RiffWindows, TheDicePanelLaysOutItsControlsWithTheirItemsAndStartsOnTheParameters)
{
    // Set before the panel opens, so the boxes can only have taken their start values from the
    // parameters. The values are item indexes counted from zero: style 2 is the third item,
    // "Strum1", and velocity 4 is the fifth.
    processor->setParameterFromGUI(pid::diceStyle, 2.0f);
    processor->setParameterFromGUI(pid::diceVelocityVariation, 4.0f);
    ASSERT_NE(riffer().strummer, nullptr) << "this instrument has a strummer";
    auto& p = openPanel();
    EXPECT_EQ(p.getBounds(), juce::Rectangle<int>(0, 0, 205, 307));
    EXPECT_FALSE(p.getWantsKeyboardFocus());
    // The dice button sits in the middle of the circle: the circle's centre is at (102, 202) and
    // the button's at (103, 203).
    const std::pair<juce::Component*, juce::Rectangle<int>> layout[] = {
        { p.keyCombo.get(), { 41, 10, 60, 26 } },       { p.velocityCombo.get(), { 131, 10, 60, 26 } },
        { p.numberCombo.get(), { 41, 39, 150, 26 } },   { p.styleCombo.get(), { 41, 68, 150, 26 } },
        { p.templateCombo.get(), { 41, 97, 150, 26 } }, { p.circle.get(), { 28, 128, 148, 148 } },
        { p.diceButton.get(), { 80, 179, 46, 48 } },    { p.closeButton.get(), { 166, 270, 26, 26 } },
    };
    for (const auto& [control, bounds] : layout)
        EXPECT_EQ(control->getBounds(), bounds) << control->getName();

    EXPECT_EQ(p.numberCombo->getNumItems(), 17);
    EXPECT_EQ(p.numberCombo->getItemText(16), "Random");
    EXPECT_EQ(p.keyCombo->getNumItems(), 12);
    // The velocity texts rise by five per index: index 10 reads "50", and index 3 reads "15" in
    // the next test.
    EXPECT_EQ(p.velocityCombo->getItemText(10), "50");
    EXPECT_EQ(p.velocityCombo->getSelectedItemIndex(), 4);
    EXPECT_EQ(p.styleCombo->getNumItems(), 4) << "with a strummer: Arp1, Arp2, Strum1, Strum2";
    EXPECT_EQ(p.styleCombo->getText(), "Strum1");
    // With a strummer only the chord templates, and the circle shows them without taking clicks.
    EXPECT_EQ(p.templateCombo->getNumItems(), 30);
    // Item ids differ between the two lists: the chord list used with a strummer ends at id 30,
    // while the list used without one starts at 48.
    EXPECT_EQ(p.templateCombo->getItemId(29), 30);
    EXPECT_EQ(p.templateCombo->getTooltip(), "Select a chord template");
    EXPECT_EQ(p.diceButton->getTooltip(), "Generate a random riff");
    EXPECT_FALSE(p.circle->isEnabled());
    // The handler is called directly, past the normal mouse dispatch, so unchanged flags show that
    // the circle itself refuses the click. The point (74, 10) lies straight above the centre,
    // towards segment 0, so it would otherwise be a plausible hit.
    const auto before = riffer().diceScale.semitones;
    p.circle->mouseDown(mouseEventAt(*p.circle, { 74, 10 }, {}));
    EXPECT_EQ(riffer().diceScale.semitones, before) << "the circle ignores clicks";
}

TEST_F(RiffWindows, TheDicePanelSendsItsParametersQueuesOneRollPerClickAndClosesAfterItsClick)
{
    auto& p = openPanel();
    // Ids count from one and parameters from zero, so id 17 is sent as 16. The riffer stores the
    // note number as index plus one, 17 again, but keeps the key as the plain index: id 3 gives 2
    // in both places.
    p.numberCombo->setSelectedId(17, juce::sendNotificationSync); // "Random"
    p.keyCombo->setSelectedId(3, juce::sendNotificationSync);     // "D"
    ASSERT_EQ(api->sent.size(), 2u);
    EXPECT_EQ(api->sent[0], std::make_pair(static_cast<int>(pid::diceNumbers), 16.0f));
    EXPECT_EQ(api->sent[1], std::make_pair(static_cast<int>(pid::diceKey), 2.0f));
    EXPECT_EQ(riffer().diceNotesPerMeasure, 17);
    EXPECT_EQ(riffer().diceKey, 2);
    // A value set from outside reaches the box and is passed on as the box's own change.
    processor->setParameterFromGUI(pid::diceVelocityVariation, 3.0f);
    // Setting the parameter does not by itself stand for the box following it; update() makes the
    // box read the value. The riffer then holds the number shown, 15, and not the index 3.
    p.velocityCombo->update();
    EXPECT_EQ(p.velocityCombo->getText(), "15");
    EXPECT_EQ(riffer().diceVelocityVariation, 15);

    // Throws away commands queued by opening the panel and changing its boxes, so that only the
    // two rolls are counted.
    controller->commands();
    // triggerClick only posts the click, so nothing is queued until the messages are pumped. Two
    // clicks posted together must still give two commands.
    p.diceButton->triggerClick();
    p.diceButton->triggerClick();
    pumpMessages();
    const auto queued = controller->commands();
    ASSERT_EQ(queued.size(), 2u);
    // A default message is the reference for the fields a roll has to leave untouched.
    const NXCtrlMsg fresh;
    for (const auto& m : queued)
    {
        EXPECT_EQ(m.type, KRLocalPluginController::diceCommand);
        EXPECT_EQ(m.ext.auxValue1, fresh.ext.auxValue1);
        EXPECT_EQ(m.processed, fresh.processed);
    }

    // A SafePointer turns null when its component is deleted. It is needed beside the owning
    // pointer, which the panel clears itself: an empty owner alone would not prove that the
    // component was destroyed.
    juce::Component::SafePointer<juce::Component> alive(panel.get());
    p.closeButton->triggerClick();
    pumpMessages();
    EXPECT_EQ(panel, nullptr) << "the page sees no panel once it closed";
    EXPECT_EQ(alive, nullptr) << "and the panel is gone after its click";
}

TEST_F(RiffWindows, WithoutAStrummerTemplatesTurnWithTheKeyAndTheCircleMakesAUserScale)
{
    // The strummer is taken away before the panel opens, because the panel chooses its style and
    // template lists and the circle's state by it. The pointer is kept to be put back at the end.
    auto* strummer = riffer().strummer;
    riffer().strummer = nullptr;
    processor->setParameterFromGUI(pid::diceKey, 0.0f);
    auto& p = openPanel();
    // The list holds 34 chords, 39 scales and the user entry, 74 items in all. The scales
    // therefore begin at index 34, whose id is 48 + 34 = 82, and the user entry is at index 73.
    EXPECT_EQ(p.templateCombo->getNumItems(), 34 + 39 + 1);
    EXPECT_EQ(p.templateCombo->getItemId(0), 48);
    EXPECT_EQ(p.templateCombo->getItemId(34), 82);
    EXPECT_EQ(p.templateCombo->getItemId(73), NXRiffDicePanelV2::userTemplateId);
    EXPECT_EQ(p.templateCombo->getTooltip(), "Select a chord or scale template");
    EXPECT_EQ(p.styleCombo->getItemText(4), "Pop");
    EXPECT_TRUE(p.circle->isEnabled());

    // A template's id is its preset index plus one, so id 82 selects preset 81, and the scale
    // keeps the index 81.
    p.templateCombo->setSelectedId(82, juce::sendNotificationSync);
    ASSERT_STREQ(NXScale::scalePresets_[81].name, "Major");
    EXPECT_EQ(riffer().diceScale.id, 81);
    EXPECT_EQ(diceNotesOn(riffer()), juce::StringArray({ "C", "D", "E", "F", "G", "A", "B" }));
    // Changing the key moves every flag up by the key: with 2, C becomes D, E becomes F# and B
    // wraps round to C#. The expected list starts with C# because notes are read from C.
    p.keyCombo->setSelectedId(3, juce::sendNotificationSync);
    EXPECT_EQ(diceNotesOn(riffer()), juce::StringArray({ "C#", "D", "E", "F#", "G", "A", "B" })) << "D major";

    // The root's segment (D, at 60 degrees) turns straight back on; the template becomes "User".
    const auto segment = [&](int index)
    {
        // Segments are 30 degrees wide, and taking off 90 puts index 0 at the top, as screen y
        // grows downwards. For index 2 the angle is -30 degrees, which gives the point (126, 44)
        // at radius 60 around the centre (74, 74).
        const double a = juce::degreesToRadians(index * 30.0 - 90.0);
        return juce::Point<int>(74 + juce::roundToInt(60.0 * std::cos(a)), 74 + juce::roundToInt(60.0 * std::sin(a)));
    };
    // Confirms that the point worked out here falls in the segment the circle itself computes,
    // before any click relies on it.
    ASSERT_EQ(p.circle->segmentAt(segment(2).x, segment(2).y), 2);
    p.circle->mouseDown(mouseEventAt(*p.circle, segment(2), {}));
    pumpMessages();
    EXPECT_TRUE(riffer().diceScale.semitones[2]);
    EXPECT_EQ(p.templateCombo->getSelectedId(), NXRiffDicePanelV2::userTemplateId);
    EXPECT_EQ(riffer().diceScale.id, 121);
    // G# is not in D major, so this click adds a note. Since the root is not involved, the edit
    // stays, and the other flags must survive the template already being "User".
    p.circle->mouseDown(mouseEventAt(*p.circle, segment(8), {}));
    pumpMessages();
    EXPECT_EQ(diceNotesOn(riffer()), juce::StringArray({ "C#", "D", "E", "F#", "G", "G#", "A", "B" }))
        << "User keeps the edited flags";
    riffer().strummer = strummer;
}

TEST_F(RiffWindows, TheDicePanelMovesWithAPressOnItsBackgroundOnly)
{
    juce::Component host;
    host.setSize(800, 600);
    auto& p = openPanel();
    host.addAndMakeVisible(p);
    p.setTopLeftPosition(100, 100);
    // The point is below the circle, which ends at y 276, and left of the close button, so it hits
    // bare background. The drag of +50 and -40 takes the panel from (100, 100) to (150, 60).
    p.mouseDown(dicePressAt(p, { 20, 290 }, { 20, 290 }));
    p.mouseDrag(dicePressAt(p, { 70, 250 }, { 20, 290 }));
    EXPECT_EQ(p.getPosition(), juce::Point<int>(150, 60));
    // A press on a control is the control's: the panel stays.
    p.mouseDown(dicePressAt(*p.circle, { 10, 10 }, { 10, 10 }));
    // Were this drag accepted, the panel would move by 50 both ways to (200, 110).
    p.mouseDrag(dicePressAt(*p.circle, { 60, 60 }, { 10, 10 }));
    EXPECT_EQ(p.getPosition(), juce::Point<int>(150, 60));
    // The host is local and is destroyed before TearDown releases the panel, so the panel is
    // detached while both exist.
    host.removeChildComponent(&p);
}

// --- Riff browser ------------------------------------------------------------------------------

TEST_F(RiffWindows, TheBrowserFiltersExactlySearchesEveryFieldAndSortsNamesWithCase)
{
    const auto info = [](const char* name, const char* author, const char* signature, const char* type, int bpm)
    {
        PresetInfo i;
        i.name = name;
        i.author = author;
        i.timeSignature = signature;
        i.type = type;
        i.bpm = bpm;
        i.category = "Rock";
        // Months count from zero in juce::Time, so this is 5 January 2021, which the search case
        // finds as "01/05/2021", month first.
        i.modificationTime = juce::Time(2021, 0, 5, 9, 30).toMilliseconds();
        return i;
    };
    const std::vector<PresetInfo> files {
        info("beta", "Ann", "4/4", "Riff", 120),    info("Zeta", "Bo", "4/4Tri", "Fill", 90),
        info("Verse120", "Cy", "3/4", "Riff", 100), info("Gamma", "Dee 1205", "4/4", "ARP", 95),
        info("Delta", "Eve", "4/4", "Strum", 96),
    };
    RiffPresetContent body(nullptr, &list());
    const auto names = [&body]
    {
        juce::StringArray shown;
        for (int row = 0; row < body.getNumRows(); ++row)
            shown.add(body.getColumnString(row, 1));
        return shown;
    };
    struct Case
    {
        // Id 1 in either box lets everything through, and sort column 0 keeps the order of the
        // incoming files.
        int signatureId, typeId;
        const char* search;
        int sortColumn;
        juce::StringArray expected;
    };
    // The files are chosen so that a looser rule would fail. "120" matches beta by tempo, Verse120
    // by name and Gamma by the author "Dee 1205". Sorted as text, tempo 100 would come before 90;
    // as numbers the order is 90, 95, 96, 100, 120.
    const Case cases[] = {
        { 1, 1, "120", 0, { "beta", "Verse120", "Gamma" } },                         // tempo, name and author
        { 1, 1, "01/05/2021", 0, { "beta", "Zeta", "Verse120", "Gamma", "Delta" } }, // the date
        { 4, 1, "", 0, { "beta", "Gamma", "Delta" } },                               // "4/4" is not "4/4Tri"
        { 6, 1, "", 0, { "Zeta" } },                                                 // "4/4Tri"
        { 1, 2, "*", 0, { "beta", "Verse120" } },                                    // type "Riff"; "*" filters nothing
        { 1, 1, "", 1, { "Delta", "Gamma", "Verse120", "Zeta", "beta" } },           // "Zeta" before "beta"
        { 1, 1, "", 8, { "Zeta", "Gamma", "Delta", "Verse120", "beta" } },           // tempo as a number
    };
    for (const auto& c : cases)
    {
        // The controls are set silently, so the list is filtered once per case, by the explicit
        // call below and on these files.
        body.signatureBox_->setSelectedId(c.signatureId, juce::dontSendNotification);
        body.typeBox_->setSelectedId(c.typeId, juce::dontSendNotification);
        body.searchLabel_->setText(c.search, juce::dontSendNotification);
        body.sortColumnId_ = c.sortColumn;
        body.sortForwards_ = true;
        body.filterList(files);
        EXPECT_EQ(names(), c.expected) << c.search << " " << c.signatureId << " " << c.typeId << " " << c.sortColumn;
    }
    // Filters and sort column carry over from the last case, so this is tempo descending: 120,
    // 100, 96, 95, 90.
    body.sortForwards_ = false;
    body.filterList(files);
    EXPECT_EQ(names(), juce::StringArray({ "beta", "Verse120", "Delta", "Gamma", "Zeta" }));
    EXPECT_EQ(body.getColumnString(0, 8), "120");
    EXPECT_EQ(body.getColumnString(0, 9), "Riff");
    // Cells without text give an empty string: the rating column, a column id past the last one,
    // and row 5, one past the five files.
    EXPECT_EQ(body.getColumnString(0, 4), "");
    EXPECT_EQ(body.getColumnString(0, 11), "");
    EXPECT_EQ(body.getColumnString(5, 1), "");

    // Exactly means with case: a type written in small letters is not "Riff".
    auto lowerCase = files;
    lowerCase[0].type = "riff";
    body.signatureBox_->setSelectedId(1, juce::dontSendNotification);
    body.typeBox_->setSelectedId(2, juce::dontSendNotification);
    body.searchLabel_->setText({}, juce::dontSendNotification);
    body.sortColumnId_ = 0;
    body.filterList(lowerCase);
    EXPECT_EQ(names(), juce::StringArray({ "Verse120" }));
}

TEST_F(RiffWindows, TheBrowserLaysOutTenColumnsThatFollowTheTableWidth)
{
    RiffPresetContent body(nullptr, &list());
    EXPECT_EQ(body.getBounds(), juce::Rectangle<int>(0, 0, 1220, 420));
    EXPECT_EQ(body.getRatingColumnID(), 4);
    auto& header = body.table_->getHeader();
    ASSERT_EQ(header.getNumColumns(true), 10);
    const juce::StringArray titles { "Name",     "LMTime",    "Author", "Rat",  "Key",
                                     "Quantize", "Signature", "BPM",    "Type", "Cat" };
    for (int id = 1; id <= 10; ++id)
        EXPECT_EQ(header.getColumnName(id), titles[id - 1]);
    // The table is the content's width less the tree and 23: 1000 wide at 1213.
    body.setSize(body.treeWidth_ + 23 + 1000, 420);
    ASSERT_EQ(body.table_->getWidth(), 1000);
    EXPECT_EQ(header.getColumnWidth(1), 200);
    EXPECT_EQ(header.getColumnWidth(2), 170);
    // The filter row hangs from the bottom edge. Each distance between boxes includes the measured
    // width of the label before the second box, so it is checked against that measure and not a
    // constant.
    const int y = body.getHeight() - 47;
    EXPECT_EQ(body.signatureBox_->getY(), y);
    EXPECT_EQ(body.signatureBox_->getX() - body.categoryBox_->getX(), RiffLabelWidth::of("Signature") + 130);
    EXPECT_EQ(body.typeBox_->getX() - body.signatureBox_->getX(), RiffLabelWidth::of("Type") + 130);
    EXPECT_EQ(body.searchLabel_->getX(), body.typeBox_->getX() + 156);
}

TEST_F(RiffWindows, ADoubleClickLoadsTheRiffOnlyThroughTheReloadCommand)
{
    writeRiff("Rock", "Groove", 97);
    // Written intact, so that it gets into the list; it is damaged only after the browser has
    // shown it.
    const auto damaged = writeRiff("Rock", "Broken");
    manager().refreshContent();
    editRiff("Mine");
    // This local counter hides the fixture's component of the same name.
    RiffChangeCounter page;
    NXRiffLoadWindowV1 window(&page, &list());
    auto& body = window.body();
    EXPECT_EQ(window.getName(), "presetWindow");
    EXPECT_EQ(window.getConstrainer()->getMinimumWidth(), 800);
    EXPECT_EQ(window.getConstrainer()->getMinimumHeight(), 400);
    // "*" filters nothing, so the search text cannot hide either riff.
    body.searchLabel_->setText("*", juce::dontSendNotification);
    body.doFiltering();
    // Rows are found by name because their order is not part of this test; -1 means the riff is
    // not listed.
    const auto rowOf = [&body](const char* name)
    {
        for (int row = 0; row < body.getNumRows(); ++row)
            if (body.getColumnString(row, 1) == name)
                return row;
        return -1;
    };
    ASSERT_GE(rowOf("Groove"), 0);

    // The double click only chooses the file and tells the page. The page here is a mere counter
    // that queues nothing, so the live riff must still be the edited one.
    body.onRowDoubleClicked(rowOf("Groove"));
    pumpMessages();
    EXPECT_EQ(page.count, 1);
    EXPECT_EQ(list().riffCopy().name, "Mine*") << "the riff keeps its name until its notes are read";
    NXCtrlMsg reload;
    reload.type = KRLocalPluginController::reloadRiffCommand;
    // Plays the page's part by queueing the reload, then makes the processor pass and the GUI pass
    // by hand. Both are needed, as the recorder reports running audio and file commands therefore
    // wait in the queue.
    const auto run = [&]
    {
        controller->queueCommand(reload);
        controller->processProcUpdate();
        controller->processGuiUpdate();
    };
    run();
    auto now = list().riffCopy();
    EXPECT_EQ(now.name, "Groove");
    EXPECT_EQ(now.folder, root.getChildFile("Rock").getFullPathName().toStdString());
    EXPECT_TRUE(now.saved);
    // 97 differs from the helper's default of 120, so the value must have come from this file.
    EXPECT_EQ(now.tempo, 97);
    EXPECT_EQ(now.rows[0].size(), 1u);

    editRiff("Mine");
    // A listed file damaged since it was listed.
    const int broken = rowOf("Broken");
    ASSERT_GE(broken, 0);
    // Broken off in the middle of a tag, the text cannot be parsed. The row was looked up
    // beforehand and still points to this file.
    ASSERT_TRUE(damaged.replaceWithText("<Riff><Note"));
    {
        body.onRowDoubleClicked(broken);
        run();
        EXPECT_EQ(list().riffCopy().name, "Mine*") << "an unreadable file leaves the riff as it was";
        EXPECT_FALSE(list().riffCopy().saved);
    }
}

// --- Riff save dialog --------------------------------------------------------------------------

TEST_F(RiffWindows, TheSaveDialogShowsTheRiffInRowsAndDropsTheUnsavedMark)
{
    auto riff = list().riffCopy();
    riff.name = "X*";
    riff.key = 4;
    riff.type = 2;
    riff.category = 3;
    riff.chord = "Am7";
    // Signature, quantize and tempo come from the last three arguments: 4 shows as "4/4Tri", 3 as
    // "1/8" and 127 as itself. The riff's own fields are indexes from zero, so key 4 is E and
    // category 3 has item id 4.
    NXRiffSaveWindowV1 dialog(nullptr, &list(), &riff, 4, 3, 127);
    EXPECT_EQ(dialog.getWidth(), 520);
    EXPECT_EQ(dialog.getHeight(), 406);
    EXPECT_EQ(dialog.nameLabel_->getText(), "X");
    EXPECT_EQ(dialog.keyBox_->getText(), "E");
    EXPECT_EQ(dialog.typeBox_->getText(), "ARP");
    EXPECT_EQ(dialog.timeSignatureBox_->getText(), "4/4Tri");
    EXPECT_EQ(dialog.quantizeBox_->getText(), "1/8");
    EXPECT_EQ(dialog.categoryBox_->getSelectedId(), 4);
    EXPECT_EQ(dialog.tempoLabel_->getText(), "127");
    EXPECT_EQ(dialog.chordLabel_->getText(), "Am7");
    // Fields in the right-hand part share the edge at x 482 (122 + 360, 422 + 60, 382 + 100), and
    // the field rows are 36 pixels apart.
    const std::pair<juce::Component*, juce::Rectangle<int>> layout[] = {
        { dialog.nameLabel_.get(), { 122, 108, 360, 26 } },   { dialog.browseButton_.get(), { 392, 144, 90, 20 } },
        { dialog.authorLabel_.get(), { 122, 180, 360, 26 } }, { dialog.categoryBox_.get(), { 122, 216, 200, 26 } },
        { dialog.tempoLabel_.get(), { 422, 216, 60, 26 } },   { dialog.timeSignatureBox_.get(), { 122, 252, 100, 26 } },
        { dialog.quantizeBox_.get(), { 382, 252, 100, 26 } }, { dialog.keyBox_.get(), { 122, 288, 100, 26 } },
        { dialog.typeBox_.get(), { 382, 288, 100, 26 } },     { dialog.chordLabel_.get(), { 122, 324, 360, 26 } },
        { dialog.saveButton_.get(), { 392, 358, 90, 20 } },   { dialog.closeButton_.get(), { 479, 22, 26, 26 } },
    };
    for (const auto& [control, bounds] : layout)
        EXPECT_EQ(control->getBounds(), bounds) << control->getName();
}

// Needs no fixture, as tempoOf is static and works on the text alone.
TEST(RiffSaveTempo, TheTempoIsTheLeadingNumberHeldToOneToThreeHundred)
{
    // Reading stops at the first character that is not part of the number, so "96abc" gives 96.
    // Text without a number counts as too low and gives 1. The last case is larger than a 32-bit
    // int and must end at 300 instead of wrapping round.
    const std::pair<const char*, int> cases[] = { { "96abc", 96 }, { " 120", 120 }, { "-5", 1 },
                                                  { "abc", 1 },    { "0", 1 },      { "999", 300 },
                                                  { "+80", 80 },   { "", 1 },       { "99999999999", 300 } };
    for (const auto& [text, tempo] : cases)
        EXPECT_EQ(NXRiffSaveWindowV1::tempoOf(text), tempo) << text;
}

TEST_F(RiffWindows, SaveAsWritesTheFileThenRenamesTheRiffAndTheBrowserSelectsIt)
{
    // Created before the dialog, so that a prompt would be recorded; an empty history later shows
    // that the save asked nothing.
    ScriptedPrompter prompter;
    editRiff("Draft");
    // Opened before the save, so it has to learn of the new file and folder while it is already
    // showing.
    RiffPresetContent browser(nullptr, &list());
    const auto folder = root.getChildFile("F");
    ASSERT_TRUE(folder.createDirectory());
    RiffChangeCounter page;
    const auto shown = list().riffCopy();
    NXRiffSaveWindowV1 dialog(&page, &list(), &shown, 2, 2, 120);
    // Sets the target folder directly, in place of choosing it with the browse button.
    dialog.folder_ = folder.getFullPathName();
    dialog.nameLabel_->setText("Verse 2", juce::dontSendNotification);
    dialog.tempoLabel_->setText("96abc", juce::dontSendNotification);
    dialog.chordLabel_->setText("G", juce::dontSendNotification);
    // Item id 2 is type index 1, which is what the riff must hold afterwards.
    dialog.typeBox_->setSelectedId(2, juce::dontSendNotification);
    dialog.buttonClicked(dialog.saveButton_.get());
    pumpMessages();

    EXPECT_TRUE(prompter.history.empty());
    const auto file = folder.getChildFile("Verse 2.griff");
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_EQ(page.count, 1);
    const auto now = list().riffCopy();
    EXPECT_EQ(now.name, "Verse 2");
    EXPECT_EQ(now.folder, folder.getFullPathName().toStdString());
    EXPECT_TRUE(now.saved);
    EXPECT_EQ(now.tempo, 96);
    EXPECT_EQ(now.type, 1);
    EXPECT_EQ(now.chord, "G");
    EXPECT_EQ(list().riffFolder, folder.getFullPathName());
    // Reads the file back into a fresh riff, so the written content is checked apart from the live
    // riff.
    NXRiff reread;
    ASSERT_TRUE(QOMParameterList::readRiffFile(file, reread).wasOk());
    EXPECT_EQ(reread.tempo, 96);
    EXPECT_EQ(reread.chord, "G");
    EXPECT_EQ(manager().getCurrentPresetInfo().path, file.getFullPathName());
    pumpMessages();
    EXPECT_EQ(browser.presetTree_.selectedFolder, folder.getFullPathName());
    browser.doFiltering();
    // The folder was created empty for this test, so the saved riff is the single row and the
    // selection must be row 0.
    ASSERT_EQ(browser.getNumRows(), 1);
    EXPECT_EQ(browser.getColumnString(0, 1), "Verse 2");
    EXPECT_EQ(browser.table_->getSelectedRow(), 0);
}

// Checks that a failed write has no side effects: the name, the unsaved mark, the riff's folder
// and the remembered riff folder all stay as they were.
TEST_F(RiffWindows, AFailedSaveLeavesTheRiffUnsavedShowsTheFailureAndTellsThePageNothing)
{
    ScriptedPrompter prompter;
    editRiff("Draft");
    const auto before = list().riffCopy();
    const auto folderBefore = list().riffFolder;
    // A "folder" that is a file: nothing can be written under it.
    const auto notAFolder = root.getChildFile("plain");
    ASSERT_TRUE(notAFolder.replaceWithText("x"));
    RiffChangeCounter page;
    NXRiffSaveWindowV1 dialog(&page, &list(), &before, 2, 2, 120);
    dialog.folder_ = notAFolder.getFullPathName();
    dialog.nameLabel_->setText("Lost", juce::dontSendNotification);
    dialog.buttonClicked(dialog.saveButton_.get());
    pumpMessages();

    // Exactly one prompt is open, and it carries the failure text. It is answered before the state
    // is checked, so the checks also cover what happens once it is dismissed.
    ASSERT_EQ(prompter.open.size(), 1u);
    EXPECT_EQ(prompter.open.front().message, PresetSaveDialog::failedText);
    prompter.answer(0);
    EXPECT_EQ(page.count, 0);
    const auto now = list().riffCopy();
    EXPECT_EQ(now.name, "Draft*");
    EXPECT_FALSE(now.saved);
    EXPECT_EQ(now.folder, before.folder);
    EXPECT_EQ(list().riffFolder, folderBefore);
}
