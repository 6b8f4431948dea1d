// The gallery: the embedded pictures, one sample of every picture role, the toolkit's widgets and
// the embedded fonts, as PNG files with an index page, for people to look at. Runs without a display.
//   zorv-gallery <output folder>

#include "PictureDrawers.h"
#include "PictureManifest.h"
#include "engine/NXSample.h"
#include "gui/pages/amp/NXAmpPanel.h"
#include "gui/pages/fx/NXFXPanel.h"
#include "gui/pages/main/QOMFretBoard.h"
#include "gui/pages/main/QOMMainPanel.h"
#include "gui/pages/presets/NXPresetLoadingWindow.h"
#include "gui/pages/presets/PresetBar.h"
#include "gui/pages/presets/PresetBrowserKinds.h"
#include "gui/pages/presets/PresetSaveDialog.h"
#include "gui/pages/riff/NXRiffDicePanelV2.h"
#include "gui/pages/riff/NXRiffLoadWindowV1.h"
#include "gui/pages/riff/NXRiffPanelV2.h"
#include "gui/pages/riff/NXRiffSaveWindowV1.h"
#include "gui/pages/riff/NXRiffViewerV2.h"
#include "gui/pages/settings/NXSampleEditor.h"
#include "gui/pages/settings/NXSettingsPanelV1.h"
#include "gui/pages/strum/KRStrumFileWindows.h"
#include "gui/pages/strum/KRStrumPanelV1.h"
#include "gui/pages/tab/NXTabPanelV1.h"
#include "gui/pages/tab/NXTabViewer.h"
#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/FXComboBox.h"
#include "gui/toolkit/FXLabel.h"
#include "gui/toolkit/NXADSRCurve.h"
#include "gui/toolkit/NXAlertWindow.h"
#include "gui/toolkit/NXAutomationWindowV1.h"
#include "gui/toolkit/NXBendMap.h"
#include "gui/toolkit/NXChordMap.h"
#include "gui/toolkit/NXFileChooserWindow.h"
#include "gui/toolkit/NXFontInfo.h"
#include "gui/toolkit/NXIndexButton.h"
#include "gui/toolkit/NXKnob.h"
#include "gui/toolkit/NXLabel.h"
#include "gui/toolkit/NXLookAndFeel.h"
#include "gui/toolkit/NXLookAndFeelV1.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "gui/toolkit/NXMeters.h"
#include "gui/toolkit/NXMidiKeyboard.h"
#include "gui/toolkit/NXNoteButtons.h"
#include "gui/toolkit/NXPointer.h"
#include "gui/toolkit/NXSimpleStateButton.h"
#include "gui/toolkit/NXSlider.h"
#include "gui/toolkit/NXSpinner.h"
#include "gui/toolkit/NXStarsV1.h"
#include "gui/toolkit/NXStateButton.h"
#include "gui/toolkit/NXString.h"
#include "gui/toolkit/NXStrumSEQMap.h"
#include "gui/toolkit/NXTextSlider.h"
#include "gui/toolkit/NXTuner.h"
#include "music/NXSequencer.h"
#include "params/NXParam.h"
#include "params/NXParameterList.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include "shell/Zorv3AudioProcessor.h"
#include "shell/Zorv3AudioProcessorEditor.h"
#include "state/NXPresetManager.h"
#include "tab/NXTabPlayer.h"

#include <BinaryData.h>
#include <deque>
#include <iostream>
#include <optional>

namespace
{
namespace pid = QOMParamId;

// Saves the pictures as they are made and keeps a piece of HTML for each. The PNG files are
// written during add, but the page that shows them comes from writeIndex, which has to be called
// last.
struct Gallery
{
    juce::File folder;
    juce::StringArray entries;

    // The section is a folder under the gallery's, made on first use. A name has to be unique
    // within its section: a second picture of that name replaces the file, and the index then
    // shows the new one twice.
    void add(const juce::String& section, const juce::String& name, const juce::Image& image)
    {
        const auto file = folder.getChildFile(section).getChildFile(name);
        file.getParentDirectory().createDirectory();
        const auto png = PictureDrawers::encodePng(image);
        file.replaceWithData(png.getData(), png.getSize());
        // The link is relative to index.html, so the whole folder can be moved or copied.
        entries.add("<figure><img src=\"" + section + "/" + name + "\"><figcaption>" + name + "</figcaption></figure>");
    }

    void writeIndex() const
    {
        // Figures appear in the order of the add calls, which follows the order in which main runs
        // the sections.
        folder.getChildFile("index.html")
            .replaceWithText("<!doctype html><meta charset=utf-8><title>Editor gallery</title>"
                             "<style>body{background:#111;color:#ccc;font:12px sans-serif}figure{display:inline-block;"
                             "vertical-align:top;margin:8px}img{max-height:400px;background:#333}</style>\n" +
                             entries.joinIntoString("\n"));
    }
};

/** While it lives, texts that are translation keys show as the product's English table has them. */
struct EnglishTexts
{
    EnglishTexts()
    {
        // JUCE takes ownership of the mappings and deletes them when others, or null, are set, so
        // there is no delete here. The table is read from the source tree, so the program needs
        // that tree at run time.
        juce::LocalisedStrings::setCurrentMappings(new juce::LocalisedStrings(
            juce::File(ZORV_SOURCE_DIR).getChildFile("resources/localisation/Translation_EN.txt"), false));
    }
    ~EnglishTexts() { juce::LocalisedStrings::setCurrentMappings(nullptr); }
    // A copy's destructor would switch the translation off while the first object still lives.
    EnglishTexts(const EnglishTexts&) = delete;
    EnglishTexts& operator=(const EnglishTexts&) = delete;
};

juce::Image render(int width, int height, const std::function<void(juce::Graphics&)>& paint)
{
    // The image starts out transparent, and the software type keeps its pixels in plain memory, so
    // that painting needs no window.
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    paint(g);
    return image;
}

// Adds one picture per row of a manifest. With embedded set, the picture comes from the binary
// data under the row's resource name, so the gallery shows what is built in; without it, or when
// no such resource exists, the picture is drawn from the row.
void addManifest(Gallery& gallery, const char* section, const char* relativePath, bool embedded)
{
    juce::StringArray errors;
    for (const auto& spec : PictureManifest::load(juce::File(ZORV_SOURCE_DIR).getChildFile(relativePath), errors))
    {
        int size = 0;
        const char* data = embedded ? BinaryData::getNamedResource(spec.resourceName().toRawUTF8(), size) : nullptr;
        gallery.add(section, spec.file,
                    data != nullptr ? juce::ImageFileFormat::loadFrom(data, static_cast<size_t>(size))
                                    : PictureDrawers::draw(spec));
    }
    // Errors in the manifest are reported after the loaded rows have been added, and do not stop
    // the run.
    for (auto& error : errors)
        std::cerr << relativePath << ": " << error << "\n";
}

void addKnobs(Gallery& gallery)
{
    // The strip is 61 frames of 56 by 56 pixels, one below the other, 3416 pixels high in all.
    PictureSpec spec;
    spec.file = "knob.png";
    spec.width = 56;
    spec.height = 56 * 61;
    spec.frames = 61;
    spec.drawer = "knob";
    const auto png = PictureDrawers::encodePng(PictureDrawers::draw(spec));
    // The knob gets a bare pointer to the PNG bytes. The block is declared before the knob, so it
    // is destroyed after it.
    NXKnob knob(nullptr, 0.0, static_cast<const char*>(png.getData()), static_cast<int>(png.getSize()), nullptr, -1);
    knob.setRange(0.0, 1.0); // the whole turn across the five snapshots
    knob.setBounds(0, 0, 56, 56);
    for (double value : { 0.0, 0.25, 0.5, 0.75, 1.0 })
    {
        // dontSendNotification changes the position without calling listeners. The file names
        // carry two decimals, from NXKnob-0.00.png to NXKnob-1.00.png.
        knob.setValue(value, juce::dontSendNotification);
        gallery.add("widgets", "NXKnob-" + juce::String(value, 2) + ".png",
                    knob.createComponentSnapshot(knob.getLocalBounds()));
    }
}

void addMenu(Gallery& gallery)
{
    // The skin's drawing methods are called directly, without a PopupMenu, which would need a
    // window on screen.
    auto& skin = NXLookAndFeelV1::getDefault();
    struct Item
    {
        const char* text;
        bool active, highlighted, ticked, subMenu;
    };
    // The flags are active, highlighted, ticked and sub-menu, in that order. Another item needs a
    // larger factor than 5 in both places where the height is given.
    const Item items[] = { { "Normal item", true, false, false, false },
                           { "Ticked item", true, false, true, false },
                           { "Highlighted item", true, true, false, false },
                           { "Sub-menu", true, false, false, true },
                           { "Inactive item", false, false, false, false } };
    gallery.add("widgets", "NXLookAndFeelV1-menu.png",
                render(200, 24 * 5 + 2,
                       [&](juce::Graphics& g)
                       {
                           skin.drawPopupMenuBackground(g, 200, 24 * 5 + 2);
                           // One pixel of border above and below the five rows of 24 makes the
                           // picture 122 high; the items start at 1, 25, 49, 73 and 97.
                           int y = 1;
                           for (const auto& item : items)
                           {
                               // The first false says the item is no separator; the empty string
                               // and the two nulls stand for no shortcut text, no icon and no text
                               // colour of its own.
                               skin.drawPopupMenuItem(g, { 1, y, 198, 24 }, false, item.active, item.highlighted,
                                                      item.ticked, item.subMenu, item.text, "", nullptr, nullptr);
                               y += 24;
                           }
                       }));
    // False makes the bar horizontal. Its own range is not set: the thumb is given to the skin as
    // starting at 40 and 90 long.
    juce::ScrollBar bar(false);
    gallery.add("widgets", "NXLookAndFeelV1-scrollbar.png",
                render(200, 15,
                       [&](juce::Graphics& g)
                       {
                           g.fillAll(juce::Colour(0xff1b1e23));
                           skin.drawScrollbar(g, bar, 0, 0, 200, 15, false, 40, 90, false, false);
                       }));
}

/** A generated strip kept alive for the run (the image cache knows pictures by address). */
const juce::MemoryBlock& stripOf(const juce::String& drawer, int width, int frameHeight, int frames,
                                 const juce::String& args)
{
    // This is a deque because adding at its end leaves references to earlier blocks valid; callers
    // hold theirs while further strips are made. Being static, it keeps the blocks until the
    // program ends.
    static std::deque<juce::MemoryBlock> kept;
    PictureSpec spec;
    spec.file = "gallery.png";
    spec.width = width;
    spec.height = frameHeight * frames;
    spec.frames = frames;
    spec.drawer = drawer;
    // Arguments come as name=value pairs separated by semicolons. "states=normal,on;icon=power"
    // sets states to "normal,on" and icon to "power"; a part without an equals sign is skipped, so
    // an empty string sets nothing.
    for (const auto& pair : juce::StringArray::fromTokens(args, ";", ""))
        if (pair.contains("="))
            spec.args.set(pair.upToFirstOccurrenceOf("=", false, false), pair.fromFirstOccurrenceOf("=", false, false));
    return kept.emplace_back(PictureDrawers::encodePng(PictureDrawers::draw(spec)));
}

/** A row of a widget's looks on a page background: each look drawn by `show` into its own cell. */
juce::Image row(juce::Component& widget, juce::Colour background, int count, const std::function<void(int)>& show)
{
    // A cell is the widget plus 8 pixels on every side. A 60 by 26 button in 3 looks gives cells
    // of 76 by 42 and a picture of 228 by 42.
    const int cellW = widget.getWidth() + 16, cellH = widget.getHeight() + 16;
    return render(cellW * count, cellH,
                  [&](juce::Graphics& g)
                  {
                      g.fillAll(background);
                      for (int i = 0; i < count; ++i)
                      {
                          // The same widget is changed and then photographed for one cell after
                          // another, so show must set in full what differs between looks; a
                          // setting left from the previous look would carry over. Afterwards the
                          // widget stays in its last look.
                          show(i);
                          g.drawImageAt(widget.createComponentSnapshot(widget.getLocalBounds(), true, 1.0f),
                                        i * cellW + 8, 8);
                      }
                  });
}

void addButtons(Gallery& gallery)
{
    // Backgrounds of the two kinds of place the buttons are shown on: the dark pages and the light
    // dialogs.
    const juce::Colour page(0xff1b1e23), dialog(0xfff6f6f6);
    const auto& toggle = stripOf("button", 60, 26, 2, "states=normal,on;icon=power");
    NXStateButton state(nullptr, static_cast<const char*>(toggle.getData()), static_cast<int>(toggle.getSize()),
                        nullptr, -1, nullptr, {});
    state.setSize(60, 26);
    gallery.add("widgets", "NXStateButton-off-hover-on.png",
                row(state, page, 3,
                    [&](int i)
                    {
                        // Look 0 is off, look 1 is off with the mouse over it, look 2 is on
                        // without the mouse. Both settings are made for each cell, since the
                        // previous cell's would otherwise stay.
                        state.setToggleState(i == 2, juce::dontSendNotification);
                        state.setState(i == 1 ? juce::Button::buttonOver : juce::Button::buttonNormal);
                    }));

    const auto& radio = stripOf("button", 56, 24, 2, "states=normal,on");
    NXClickButton click(nullptr, static_cast<const char*>(radio.getData()), static_cast<int>(radio.getSize()),
                        "Pattern 1");
    click.setSize(56, 24);
    gallery.add("widgets", "NXClickButton-normal-hover-down.png",
                row(click, page, 3,
                    [&](int i)
                    {
                        click.setState(i == 0   ? juce::Button::buttonNormal
                                       : i == 1 ? juce::Button::buttonOver
                                                : juce::Button::buttonDown);
                    }));

    // Four frames, one for each of the four names below. The list of names is passed by address
    // and declared before the stepper, so it outlives it.
    const auto& index = stripOf("button", 50, 24, 4, "");
    const juce::StringArray names { "Off", "Low", "Mid", "High" };
    NXIndexButton stepper(nullptr, static_cast<const char*>(index.getData()), static_cast<int>(index.getSize()),
                          nullptr, -1, &names, true);
    stepper.setSize(50, 24);
    // The index is written straight to the field, so no click and no parameter is involved.
    gallery.add("widgets", "NXIndexButton-values.png", row(stepper, page, 4, [&](int i) { stepper.index_ = i; }));

    FXClickTextButton ok(nullptr, BinaryData::AlertButton_png, BinaryData::AlertButton_pngSize);
    ok.setButtonText("OK");
    ok.setSize(90, 20);
    gallery.add("widgets", "FXClickTextButton-normal-hover-down.png",
                row(ok, dialog, 3,
                    [&](int i) {
                        ok.setState(i == 0   ? juce::Button::buttonNormal
                                    : i == 1 ? juce::Button::buttonOver
                                             : juce::Button::buttonDown);
                    }));

    FXClickButton close(nullptr, BinaryData::WindowCloseWhite_png, BinaryData::WindowCloseWhite_pngSize, true);
    // The overlay is set from outside, before the snapshots; the close button in addSkins is drawn
    // without it.
    close.glowImage_ =
        juce::ImageCache::getFromMemory(BinaryData::WindowButtonOverlay_png, BinaryData::WindowButtonOverlay_pngSize);
    close.setSize(26, 26);
    gallery.add("widgets", "WindowClose-normal-hover-down.png",
                row(close, dialog, 3,
                    [&](int i)
                    {
                        close.setState(i == 0   ? juce::Button::buttonNormal
                                       : i == 1 ? juce::Button::buttonOver
                                                : juce::Button::buttonDown);
                    }));

    // The skin makes the button with new and hands it over to the caller; the unique_ptr deletes
    // it.
    std::unique_ptr<juce::Button> maximise(
        NXLookAndFeelWhite::getDefault().createDocumentWindowButton(juce::DocumentWindow::maximiseButton));
    gallery.add("widgets", "WindowMaximise-off-hover-on.png",
                row(*maximise, dialog, 3,
                    [&](int i)
                    {
                        maximise->setToggleState(i == 2, juce::dontSendNotification);
                        maximise->setState(i == 1 ? juce::Button::buttonOver : juce::Button::buttonNormal);
                    }));

    const auto& check = stripOf("tickbox", 90, 20, 2, "size=0.8");
    NXSimpleStateButton simple(nullptr, static_cast<const char*>(check.getData()), static_cast<int>(check.getSize()));
    simple.setSize(90, 20);
    gallery.add("widgets", "NXSimpleStateButton-off-hover-on.png",
                row(simple, page, 3,
                    [&](int i)
                    {
                        simple.setToggleState(i == 2, juce::dontSendNotification);
                        simple.setState(i == 1 ? juce::Button::buttonOver : juce::Button::buttonNormal);
                    }));

    // The picture is 251 by 62 pixels: nine cells of 27 pixels after an 8 pixel margin. The images
    // are drawn in one line, so a tenth would fall outside.
    gallery.add("widgets", "FXPoints.png",
                render(9 * 27 + 8, 2 * 27 + 8,
                       [](juce::Graphics& g)
                       {
                           g.fillAll(juce::Colour(0xff1b1e23));
                           const auto& points = FXPointImages::getDefault();
                           for (size_t i = 0; i < points.size(); ++i)
                               g.drawImageAt(points[i], 8 + static_cast<int>(i) * 27, 8);
                       }));
}

void addSkins(Gallery& gallery)
{
    auto& white = NXLookAndFeelWhite::getDefault();
    const auto icon = juce::ImageCache::getFromMemory(BinaryData::AlertIcon_png, BinaryData::AlertIcon_pngSize);
    const juce::DropShadow shadow(juce::Colour(0xff000000), 10, { 0, 0 });
    // paintBody is static, so the box can be drawn without opening a window. The buttons, which
    // are components of their own, are pasted in afterwards as snapshots.
    gallery.add("dialogs", "NXAlertWindow.png",
                render(460, 180,
                       [&](juce::Graphics& g)
                       {
                           g.fillAll(juce::Colour(0xff2a2e35));
                           NXAlertWindow::paintBody(
                               g, 460, 180, shadow, icon,
                               "This preset has unsaved changes. Save them before loading another one?");
                           FXClickTextButton ok(nullptr, BinaryData::AlertButton_png, BinaryData::AlertButton_pngSize),
                               cancel(nullptr, BinaryData::AlertButton_png, BinaryData::AlertButton_pngSize);
                           ok.setButtonText("OK");
                           cancel.setButtonText("Cancel");
                           ok.setSize(90, 20);
                           cancel.setSize(90, 20);
                           // One button is shown hovered, so the picture has both looks. The two
                           // are 90 wide and stand 10 apart, ending 20 pixels before the right
                           // edge at 460.
                           cancel.setState(juce::Button::buttonOver);
                           g.drawImageAt(ok.createComponentSnapshot(ok.getLocalBounds()), 250, 138);
                           g.drawImageAt(cancel.createComponentSnapshot(cancel.getLocalBounds()), 350, 138);
                           FXClickButton close(nullptr, BinaryData::WindowCloseWhite_png,
                                               BinaryData::WindowCloseWhite_pngSize, true);
                           close.setSize(26, 26);
                           g.drawImageAt(close.createComponentSnapshot(close.getLocalBounds()), 419, 23);
                       }));

    WhiteComponent panel(nullptr, true);
    panel.setSize(360, 240);
    // The panel is pasted over a dark ground, so that whatever it leaves transparent can be seen.
    // The title is drawn on top by hand, in the skin's own colour and font.
    gallery.add("dialogs", "WhiteComponent.png",
                render(360, 240,
                       [&](juce::Graphics& g)
                       {
                           g.fillAll(juce::Colour(0xff2a2e35));
                           g.drawImageAt(panel.createComponentSnapshot(panel.getLocalBounds(), true, 1.0f), 0, 0);
                           g.setColour(juce::Colour(NXLookAndFeelWhite::titleColour_));
                           g.setFont(NXLookAndFeelWhite::titleENFontInfo().getFont());
                           g.drawText("Save Preset", 24, 20, 300, 30, juce::Justification::centredLeft);
                       }));

    for (int corner : { 0, 3 })
    {
        const juce::String tip = "Hold Ctrl and click to reset this control to its default value.";
        // The pointer is put near the top left or the bottom right of a 1000 by 800 area. Of the
        // rectangle that comes back the width and height are used, as the size of the picture and
        // of the tip; its position is not.
        const auto bounds = white.getTooltipBounds(
            tip, corner == 0 ? juce::Point<int>(10, 10) : juce::Point<int>(990, 790), { 0, 0, 1000, 800 });
        gallery.add("dialogs", "Tooltip-white-" + juce::String(corner) + ".png",
                    render(bounds.getWidth(), bounds.getHeight(),
                           [&](juce::Graphics& g)
                           {
                               g.fillAll(juce::Colour(0xff2a2e35));
                               white.drawTooltip(g, tip, bounds.getWidth(), bounds.getHeight());
                           }));
    }

    auto& dark = NXLookAndFeel::getDefault();
    gallery.add(
        "widgets", "NXLookAndFeel-tooltip.png",
        render(220, 40, [&](juce::Graphics& g) { dark.drawTooltip(g, "Attack time of the compressor", 220, 40); }));
    juce::ComboBox box;
    box.setLookAndFeel(&dark);
    box.setSize(120, 22);
    juce::ScrollBar bar(false);
    bar.setLookAndFeel(&dark);
    juce::TextButton text("Apply");
    text.setLookAndFeel(&dark);
    text.setSize(80, 22);
    NXLabel label(" ms", "", nullptr, 0);
    label.prefix_ = "Delay ";
    label.setText("250", juce::dontSendNotification);
    label.setSize(90, 16);
    gallery.add("widgets", "NXLookAndFeel-controls.png",
                render(420, 60,
                       [&](juce::Graphics& g)
                       {
                           g.fillAll(juce::Colour(0xff1c1616));
                           g.drawImageAt(box.createComponentSnapshot(box.getLocalBounds()), 8, 8);
                           g.drawImageAt(text.createComponentSnapshot(text.getLocalBounds()), 140, 8);
                           // The label is 16 high and starts at 11, the box and the button are 22
                           // high and start at 8, so their centres share the line at 19.
                           g.drawImageAt(label.createComponentSnapshot(label.getLocalBounds()), 240, 11);
                           // The shifted origin and the clip last until the lambda ends. They let
                           // the skin draw the bar from 0, 0 and keep it inside 400 by 12 pixels.
                           juce::Graphics::ScopedSaveState saved(g);
                           g.setOrigin(8, 40);
                           g.reduceClipRegion(0, 0, 400, 12);
                           dark.drawScrollbar(g, bar, 0, 0, 400, 12, false, 60, 120, false, false);
                       }));
    // JUCE components keep a reference to a skin set by hand; it is taken back before the widgets
    // go out of scope.
    box.setLookAndFeel(nullptr);
    bar.setLookAndFeel(nullptr);
    text.setLookAndFeel(nullptr);
}

/** A few named parameters for the widgets that show assignments. */
class GalleryParameters : public NXParameterList
{
public:
    // The base gets two null pointers, and the list is filled here instead of by initParams, with
    // ids 0 to 3 in the order of the names.
    GalleryParameters() : NXParameterList(nullptr, nullptr)
    {
        const char* names[] = { "M-Volume", "M-Pan", "S-Vibrato", "A-Drive" };
        for (int id = 0; id < 4; ++id)
        {
            auto& p = records.emplace_back(std::make_unique<NXParamFloat>());
            p->shortName = names[id];
            p->automatable = true;
            // records owns the parameter and params gets a bare pointer to it. The vector may move
            // its unique_ptrs as it grows, but the parameters they point to stay where they are.
            params[static_cast<size_t>(id)] = p.get();
        }
    }
    // The overrides let the class be instantiated: writes are dropped, reads give 0 and preset
    // loads report failure.
    void setParameter(int, float) override {}
    float getParameter(int) const override { return 0.0f; }
    void initParams() override {}
    void initParamsThatNeedSR() override {}
    void loadState(const juce::XmlElement&) override {}
    bool loadFXPreset(const juce::String&, PresetType) override { return false; }
    bool loadAmpPreset(const juce::String&) override { return false; }

private:
    std::vector<std::unique_ptr<NXParamFloat>> records;
};

void addListsAndCombos(Gallery& gallery)
{
    const juce::Colour page(0xff1b1e23), dialog(0xfff6f6f6);
    // Three frames of 24 pixels stand one below the other; the row further down cuts out the band
    // that starts at i * 24 and gives it to the label.
    const auto& field = stripOf("button", 120, 24, 3, "states=normal,hover,on");
    FXLabel label(static_cast<const char*>(field.getData()), static_cast<int>(field.getSize()), "name");
    label.setText("Clean Lead", juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centred);
    label.setColour(juce::Label::textColourId, juce::Colour(0xffdcdcdc));
    label.setSize(120, 24);
    gallery.add("widgets", "FXLabel-normal-hover-editing.png",
                row(label, page, 3,
                    [&](int i)
                    {
                        // The hover and editing frames, drawn straight from the strip as the label picks them.
                        label.image_ =
                            juce::ImageCache::getFromMemory(field.getData(), static_cast<int>(field.getSize()))
                                .getClippedImage({ 0, i * 24, 120, 24 });
                    }));

    const auto& whiteField = stripOf("plate", 160, 30, 1, "fill=ffffffff;edge=ffb9bdc3;corner=3");
    FXLabelWhite white(nullptr, static_cast<const char*>(whiteField.getData()), static_cast<int>(whiteField.getSize()));
    white.setText("My preset", juce::dontSendNotification);
    white.setBorderSize({ 0, 10, 0, 0 });
    white.setSize(160, 30);
    gallery.add("widgets", "FXLabelWhite.png", row(white, dialog, 1, [](int) {}));

    const auto& boxStrip = stripOf("button", 120, 26, 3, "states=normal,hover,on");
    // Overriding listShowing makes the box believe its list is open, so that look can be drawn
    // without a pop-up window.
    struct Box : NXSimpleComboBox
    {
        using NXSimpleComboBox::NXSimpleComboBox;
        bool listShowing() const override { return open; }
        bool open = false;
    } box(nullptr, static_cast<const char*>(boxStrip.getData()), static_cast<int>(boxStrip.getSize()));
    box.addItem("Channel 1", 1);
    box.setSelectedId(1, juce::dontSendNotification);
    box.setColour(juce::ComboBox::textColourId, juce::Colour(0xffdcdcdc));
    box.setSize(120, 26);
    // The box reads the pointer when it paints: put it inside for the hover and open looks.
    const auto pointer = NXPointer::screenPosition();
    gallery.add("widgets", "NXSimpleComboBox-normal-hover-open.png",
                row(box, page, 3,
                    [&](int i)
                    {
                        // The pointer's source is a replaceable function. For look 0 it reports a
                        // point far outside, for the other two the middle of the 120 by 26 box.
                        // The lambda captures i by value because it stays installed after show
                        // returns.
                        NXPointer::screenPosition() = [i]
                        { return i == 0 ? juce::Point<int>(-1000, -1000) : juce::Point<int>(60, 13); };
                        box.open = i == 2;
                    }));
    // The copy taken before the picture goes back; otherwise widgets drawn later would still see
    // the pointer at 60, 13.
    NXPointer::screenPosition() = pointer;

    // The sample-set chooser's menu items as the menu draws them: plain, highlighted, ticked.
    const auto tick = juce::ImageCache::getFromMemory(BinaryData::PopupMenuTick_png, BinaryData::PopupMenuTick_pngSize);
    gallery.add("widgets", "NXPopupImageIndexButton-menu.png",
                render(130, 3 * 22,
                       [&](juce::Graphics& g)
                       {
                           const char* texts[] = { "Neck", "Both", "Bridge" };
                           for (int i = 0; i < 3; ++i)
                           {
                               NXPopupImageIndexButton::CustomTextComponent item(texts[i], i == 1, tick, 130);
                               // The item lives for one pass of the loop, so the skin is set and
                               // taken back within it.
                               item.setLookAndFeel(&NXLookAndFeelWhite::getDefault());
                               item.setSize(130, 22);
                               g.drawImageAt(item.createComponentSnapshot(item.getLocalBounds(), true, 1.0f), 0,
                                             i * 22);
                               item.setLookAndFeel(nullptr);
                           }
                       }));

    std::optional<EnglishTexts> english; // the window's title is a translation key
    // An optional lets the translation be ended by reset after this one picture and not at the end
    // of the function.
    english.emplace();
    GalleryParameters list;
    // -1 marks an entry without a parameter. masterVol is entered at 3 and at 5, so the map has a
    // parameter with two assignments, and the control below belongs to mic2Vol, which is at 14.
    list.controllerMap.fill(-1);
    list.controllerMap[3] = pid::masterVol;
    list.controllerMap[11] = pid::mic1Vol;
    list.controllerMap[14] = pid::mic2Vol;
    list.controllerMap[5] = pid::masterVol;
    // NXAutomationControl needs an update method; the subclass supplies an empty one and ties the
    // control to mic2Vol.
    struct Control : NXAutomationControl
    {
        explicit Control(NXParameterList& l) : NXAutomationControl(nullptr, &l, pid::mic2Vol) {}
        void update() override {}
    } control(list);
    // The content is declared after its parent, so it is destroyed first and takes itself out of
    // the parent, as JUCE components do.
    juce::Component holder;
    NXAutomationContentV1 content(&control, &holder);
    holder.setSize(460, 600);
    holder.addAndMakeVisible(content);
    gallery.add("dialogs", "NXAutomationWindowV1.png",
                render(480, 620,
                       [&](juce::Graphics& g)
                       {
                           g.fillAll(juce::Colour(0xff2a2e35));
                           g.drawImageAt(holder.createComponentSnapshot(holder.getLocalBounds(), true, 1.0f), 10, 10);
                       }));
    english.reset();
    // The button belongs to content, which therefore has to stay alive for this row. Its three
    // looks are drawn with the translation already switched off.
    auto& assign = *content.assignButton_;
    gallery.add("widgets", "CPCButtons-normal-hover-down.png",
                row(assign, dialog, 3,
                    [&](int i)
                    {
                        assign.setState(i == 0   ? juce::Button::buttonNormal
                                        : i == 1 ? juce::Button::buttonOver
                                                 : juce::Button::buttonDown);
                    }));
}

void addFonts(Gallery& gallery)
{
    // The order has to be that of the slots in NXFontInfo::fts(), since a name is printed in the
    // face found at the same index. The loop runs to numSlots and reads this array, so it needs an
    // entry for each slot.
    const char* slots[] = { "DINPro Regular",    "DINPro Medium",  "DINPro Bold",
                            "Helvetica Regular", "Helvetica Bold", "HelveticaNeue LT 67 MdCn",
                            "FZHei-B01T",        "FZDaHei-B02T",   "NorvoxTab" };
    gallery.add("fonts", "embedded-faces.png",
                render(640, 9 * 34 + 10,
                       [&](juce::Graphics& g)
                       {
                           g.fillAll(juce::Colour(0xff1b1e23));
                           g.setColour(juce::Colour(0xffdcdcdc));
                           for (int slot = 0; slot < NXFontInfo::numSlots; ++slot)
                           {
                               // auto makes a copy, so setting the height leaves the shared font
                               // as it was.
                               auto font = NXFontInfo::fts()[static_cast<size_t>(slot)];
                               font.setHeight(22.0f);
                               g.setFont(font);
                               // Slot 8 gets a row of characters instead of its name, slots 6 and
                               // 7 their name with some text outside ASCII, written as UTF-8
                               // bytes, and slots 0 to 5 their name with digits and words.
                               const juce::String sample =
                                   slot == 8 ? juce::String("s0123456789 FGHIJ efghi :;< mno pqr tuvwxy")
                                   : slot >= 6
                                       ? juce::String(slots[slot]) +
                                             juce::String(juce::CharPointer_UTF8(" \xe5\x90\x89\xe4\xbb\x96 0123"))
                                       : juce::String(slots[slot]) + " 0123456789 Gain Drive";
                               // Rows are 34 apart and 30 high: slot 8 starts at 277 and ends at
                               // 307, inside the 316 pixels of the picture.
                               g.drawText(sample, 10, 5 + slot * 34, 620, 30, juce::Justification::centredLeft);
                           }
                       }));
}

void addSlidersAndKeyboard(Gallery& gallery)
{
    const juce::Colour page(0xff1b1e23);
    NXStarsV1 stars(nullptr);
    // Ratings 0 to 5 make six cells. row takes the cell size from the widget, and this one is not
    // given a size here, so it has to bring its own.
    gallery.add("widgets", "NXStarsV1-0-to-5.png", row(stars, page, 6, [&](int i) { stars.rating_ = i; }));

    NXSpinner spinner;
    spinner.setSize(50, 50);
    gallery.add("widgets", "NXSpinner.png", row(spinner, page, 1, [](int) {}));

    NXString string(BinaryData::String0_png, BinaryData::String0_pngSize);
    string.setSize(943, 25);
    // The cells take frames 0 to 2, set directly in place of a running animation.
    gallery.add("widgets", "NXString-still-shivering.png", row(string, page, 3, [&](int i) { string.frame_ = i; }));

    NXLabel* noLabel = nullptr;
    NXTuner peg(noLabel, noLabel, nullptr, 1.0, BinaryData::TunerLowerPeg_png, BinaryData::TunerLowerPeg_pngSize,
                nullptr, -1);
    peg.setRange(-2.0, 0.0, 1.0);
    peg.setSize(41, 48);
    // i - 2 gives -2, -1 and 0, the whole range in its steps of 1.
    gallery.add("widgets", "NXTuner-values.png",
                row(peg, page, 3, [&](int i) { peg.setValue(i - 2.0, juce::dontSendNotification); }));

    FXSlider fader(nullptr, nullptr, -1);
    fader.setRange(0.0, 1.0);
    fader.setSize(13, 201);
    // i * 0.5 gives 0, 0.5 and 1, the two ends and the middle of the range.
    gallery.add("widgets", "FXSlider-min-mid-max.png",
                row(fader, page, 3, [&](int i) { fader.setValue(i * 0.5, juce::dontSendNotification); }));

    NXSliderH slider(nullptr, 0.01f, nullptr, -1);
    slider.setRange(0.0, 1.0);
    slider.setSize(290, 26);
    gallery.add("widgets", "NXSliderH-min-mid-max.png",
                row(slider, page, 3, [&](int i) { slider.setValue(i * 0.5, juce::dontSendNotification); }));

    // The control receives the address of this vector, which is declared first and so outlives it.
    std::vector<int> thresholds { 95, 63, 47, 31 };
    NXMultipleSlidersV1 velocity(&thresholds);
    velocity.setSize(260, 26);
    gallery.add("widgets", "NXMultipleSlidersV1-normal-hover.png",
                row(velocity, juce::Colour(0xffd8dadd), 2, [&](int i) { velocity.hoverIndex = i; }));

    NXTextSlider text(nullptr, 0.01, BinaryData::TextSliderHover60x20_png, BinaryData::TextSliderHover60x20_pngSize,
                      nullptr, -1, "gallery", false);
    text.setLookAndFeel(&NXLookAndFeelV1::getDefault());
    text.setRange(0.0, 10.0);
    text.setValue(1.5, juce::dontSendNotification);
    text.setTextValueSuffix("ms");
    text.setSize(60, 20);
    // The second look differs in isActive alone; value and suffix stay as set above.
    gallery.add("widgets", "NXTextSlider-value-inactive.png",
                row(text, page, 2, [&](int i) { text.isActive = i == 0; }));
    // The skin is taken back before the slider is destroyed, as in addSkins.
    text.setLookAndFeel(nullptr);

    NXExportClickButton drag(nullptr, BinaryData::DragToHost_png, BinaryData::DragToHost_pngSize, {});
    drag.setSize(26, 26);
    gallery.add("widgets", "NXExportClickButton-normal-down.png",
                row(drag, page, 2,
                    [&](int i) { drag.setState(i == 0 ? juce::Button::buttonNormal : juce::Button::buttonDown); }));
    NXMIDIClickButton note(BinaryData::NoteRowButton_png, BinaryData::NoteRowButton_pngSize, nullptr, 60);
    note.setSize(15, 11);
    gallery.add("widgets", "NXMIDIClickButton-normal-down.png",
                row(note, page, 2,
                    [&](int i) { note.setState(i == 0 ? juce::Button::buttonNormal : juce::Button::buttonDown); }));

    const auto bar = juce::ImageCache::getFromMemory(BinaryData::PeakMeterBar_png, BinaryData::PeakMeterBar_pngSize);
    FXMeter meter(bar, -70.0f, -60.0f, 0.0f);
    meter.setSize(30, 97);
    const float levels[] = { -70.0f, -30.0f, -6.0f, 0.0f };
    gallery.add("widgets", "FXMeter-levels.png",
                row(meter, page, 4,
                    [&](int i)
                    {
                        meter.levels_[0] = levels[i];
                        // The second value is set 6 below the first, so the cells show -70 with
                        // -76, -30 with -36, -6 with -12 and 0 with -6.
                        meter.levels_[1] = levels[i] - 6.0f;
                    }));
    FXMeterH meterH(juce::ImageCache::getFromMemory(BinaryData::FXMeterBarH_png, BinaryData::FXMeterBarH_pngSize),
                    -70.0f, -60.0f, 0.0f);
    meterH.setSize(160, 20);
    gallery.add("widgets", "FXMeterH-levels.png",
                row(meterH, page, 2,
                    [&](int i)
                    {
                        // Two cells come from the same list: -30 with -6, then -6 with 0. i + 2
                        // reaches 3 at most, the last index.
                        meterH.levels_[0] = levels[i + 1];
                        meterH.levels_[1] = levels[i + 2];
                    }));

    NXPick pick;
    gallery.add("widgets", "NXPick-first-last.png",
                row(pick, page, 2,
                    [&](int i)
                    {
                        pick.position_ = i * 5;
                        // Writing the field places nothing by itself; calling resized() by hand
                        // lays the pick out for position 0 and then 5.
                        pick.resized();
                    }));

    juce::MidiKeyboardState keys;
    // The notes are set on the keyboard state before the keyboards are built, so the six pictures
    // show the same keys held: 40, 61, 89 and 39.
    keys.noteOn(1, 40, 1.0f);
    keys.noteOn(1, 61, 1.0f);
    keys.noteOn(1, 89, 1.0f);
    keys.noteOn(1, 39, 1.0f);
    for (int skin = 0; skin < 3; ++skin)
        for (int mode : { 0, 3 })
        {
            // Three skins in two modes make six pictures. The skin index and the capo value are
            // handed over by address; both are declared before the viewport and so outlive it.
            int skinIndex = skin;
            std::atomic<int> capoWide { 0 };
            auto* keyboard =
                new NXMidiKeyboard(keys, nullptr, &capoWide, &skinIndex, &NXMidiKeyboard::shippedKeyRanges());
            keyboard->keyMode_ = mode;
            NXMidiKeyboardComponent viewport(keyboard);
            // 100 is the height asked for; the picture takes the height the viewport reports
            // afterwards, should it choose its own.
            viewport.setBounds(0, 0, 980, 100);
            gallery.add("widgets", "NXMidiKeyboard-skin" + juce::String(skin) + "-mode" + juce::String(mode) + ".png",
                        render(980, viewport.getHeight(),
                               [&](juce::Graphics& g)
                               {
                                   g.fillAll(juce::Colour(0xff26292f));
                                   g.drawImageAt(
                                       viewport.createComponentSnapshot(viewport.getLocalBounds(), true, 1.0f), 0, 0);
                               }));
        }
}
} // namespace

namespace juce
{
// JUCE's own message pump; its public loop is compiled out in this build.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
/** Delivers the messages waiting now: asynchronous layouts and list changes. */
void dispatchPendingMessages()
{
    // Runs until the queue reports nothing waiting, or 1000 messages have been delivered. The cap
    // keeps the loop finite when a handler keeps posting new messages. Callers use it before a
    // snapshot, because no message loop runs while main builds the gallery.
    for (int guard = 0; guard < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++guard)
    {
    }
}

void addPresetBrowser(Gallery& gallery)
{
    // A scratch folder of effect and global presets, as a musician's folders might look.
    const auto folder = juce::File::createTempFile("gallery-presets");
    // createTempFile has merely chosen an unused name; createDirectory makes that folder along
    // with the ones below it. The nested folders give the browser's tree something to show.
    for (const auto* sub : { "Effects/Live", "Effects/Studio", "Global/Leads" })
        folder.getChildFile(sub).createDirectory();
    // The columns are name, author, category and rating. A file consists of one element whose
    // attributes hold the last three; the name is the file's own.
    const char* const effects[][4] = { { "Crunch Lead", "Ann", "Rock", "4" },
                                       { "Glass", "Bob", "Pop", "2" },
                                       { "Warm Blues", "Cy", "Blues", "5" },
                                       { "Wide Jazz", "Dee", "Jazz", "0" } };
    for (const auto& e : effects)
        folder.getChildFile("Effects")
            .getChildFile(juce::String(e[0]) + ".fxcompstate")
            .replaceWithText(juce::String("<comp Ver=\"3.2.0\" Author=\"") + e[1] + "\" Category=\"" + e[2] +
                             "\" Rating=\"" + e[3] + "\"/>");
    // The global preset carries Type, Dist and Lib besides, under the extension that the second
    // manager below is given as its pattern.
    folder.getChildFile("Global")
        .getChildFile("Stadium.zorvstate")
        .replaceWithText(
            "<state Type=\"Lead\" Dist=\"Fuzz\" Lib=\"Neck\" Category=\"Rock\" Author=\"Ann\" Rating=\"3\"/>");

    const auto show = [&gallery](PresetContent& body, const juce::String& name, int width)
    {
        // Inside its window the body inherits the white skin.
        body.setLookAndFeel(&NXLookAndFeelWhite::getDefault());
        // The size comes first, so that the table has been laid out when its row 1, the second, is
        // selected. A height of 420 and a margin of 10 above and below give the 440 of the
        // picture.
        body.setSize(width, 420);
        body.table_->selectRow(1);
        // The tree lays its rows out asynchronously.
        dispatchPendingMessages();
        gallery.add("dialogs", name,
                    render(width + 20, 440,
                           [&](juce::Graphics& g)
                           {
                               g.fillAll(juce::Colour(0xff2a2e35));
                               g.drawImageAt(body.createComponentSnapshot(body.getLocalBounds(), true, 1.0f), 10, 10);
                           }));
        // The body is destroyed soon after this call, so the shared skin is taken back here.
        body.setLookAndFeel(nullptr);
    };
    {
        // The manager is declared before the body that refers to it, so it goes last when the
        // block ends. The tree is filled and the list refreshed before makeBody, so that the body
        // gets a manager already pointed at the scratch folder.
        NXPresetManager manager(nullptr, "Me", "Compressor Presets", "*.fxcompstate", PresetFXComp);
        manager.fillTreeNode(manager.rootNode, folder.getChildFile("Effects").getFullPathName(), false);
        manager.refreshPresetList();
        auto body = NXPresetLoadingWindow::makeBody(nullptr, nullptr, PresetFXComp, manager);
        body->doFiltering();
        show(*body, "PresetBrowser-effects.png", 1000);
    }
    {
        NXPresetManager manager(nullptr, "Me", "Global Presets", "*.zorvstate", PresetGlobal);
        manager.fillTreeNode(manager.rootNode, folder.getChildFile("Global").getFullPathName(), false);
        manager.refreshPresetList();
        auto body = NXPresetLoadingWindow::makeBody(nullptr, nullptr, PresetGlobal, manager);
        show(*body, "PresetBrowser-global.png", 1320);
    }
    // The blocks above have ended, so both managers and bodies are gone when their files are
    // deleted.
    folder.deleteRecursively();
}
} // namespace
/** The preset bars in both looks and the two save dialogs, filled as a musician would see them. */
void addPresetBarsAndDialogs(Gallery& gallery)
{
    const juce::Colour page(0xff2a2e35), dialog(0xfff6f6f6);
    PresetComponent dark(nullptr, PresetAmp, nullptr);
    dark.setSize(240, 26);
    dark.showName("Crunch Rhythm");
    gallery.add("pages", "PresetComponent-dark.png", row(dark, page, 1, [](int) {}));
    SamplesComponent white(nullptr, nullptr);
    white.setSize(290, 26);
    white.showName("*My Strat");
    // The state is set on the name button inside the component, while the picture is of the whole:
    // look 1 shows that button hovered.
    gallery.add("pages", "SamplesComponent-white.png",
                row(white, dialog, 2,
                    [&](int i)
                    { white.nameButton_->setState(i == 0 ? juce::Button::buttonNormal : juce::Button::buttonOver); }));

    // Takes the base class, so that one function fills the fields of both dialogs. Item indices
    // start at 0, so category 2 is the third entry. The folder is a made-up path that does not
    // depend on the machine.
    auto fill = [](PresetSaveDialog& d, const juce::String& title)
    {
        d.title_ = title;
        d.folder_ = "/home/musician/.local/share/Norvox/ZORV/Presets/Amp";
        d.nameLabel_->setText("Crunch Rhythm", juce::dontSendNotification);
        d.authorLabel_->setText("Kim", juce::dontSendNotification);
        d.categoryBox_->setSelectedItemIndex(2, juce::dontSendNotification);
    };
    FXPresetSaveDialog fx(nullptr, nullptr, PresetAmp);
    fill(fx, "Amp Presets");
    gallery.add("dialogs", "FXPresetSaveDialog.png", row(fx, page, 1, [](int) {}));
    GlobalPresetSaveDialog global(nullptr, nullptr, PresetGlobal, nullptr);
    fill(global, "Presets");
    // fill does not touch these two boxes, so they are set here for the global dialog alone.
    global.distBox_->setSelectedItemIndex(1, juce::dontSendNotification);
    global.typeBox_->setSelectedItemIndex(0, juce::dontSendNotification);
    gallery.add("dialogs", "GlobalPresetSaveDialog.png", row(global, page, 1, [](int) {}));
}

/** The main page as it opens, in strum mode, and the fretboard with a capo and sounding notes. */
void addMainPage(Gallery& gallery)
{
    // The main page is given its fretboard through this interface, so the board can exist without
    // the editor. It is created further down, once the processor is there.
    struct Owner : QOMFretBoardOwner
    {
        QOMFretBoard* getFretBoard() override { return board.get(); }
        std::unique_ptr<QOMFretBoard> board;
    } owner;
    const auto& left = Zorv3AudioProcessorEditor::fretXL_;
    const auto& right = Zorv3AudioProcessorEditor::fretXR_;
    const auto& rows = Zorv3AudioProcessorEditor::fretY_;
    // The board wants an array of row pointers, while fretY_ is a table. Seven rows mark the edges
    // of six strings: a string lies between rows r and r + 1.
    static const int* const rowPointers[7] = { rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6] };

    Zorv3AudioProcessor processor;
    // Loading may still be going on after construction; without the wait the pictures could catch
    // the product half loaded.
    processor.waitUntilLoaded();
    auto& list = processor.getParameterList();
    list.setParameter(pid::capo, 3.0f);
    list.position = 5;
    list.articulation = 95;
    // The board has 23 columns and 6 strings, with the edges taken from the editor's own tables,
    // so that it fits the neck as the editor has it.
    owner.board = std::make_unique<QOMFretBoard>(23, 6, left, right, rowPointers, &processor.getController(),
                                                 &list.position, &list.capoLogicDisplay, 3);
    owner.board->setBounds(205, 140, 712, 135);
    {
        // The page lives in a block so that it is destroyed before the strum toggle changes. The
        // next page is then built with the toggle on, as it would open in that state.
        QOMMainPanel page(&processor, &list, &owner, &processor.getInstrument());
        gallery.add("pages", "MainPage.png", page.createComponentSnapshot(page.getLocalBounds(), true, 1.0f));
        list.capoKeyMode = true;
        // The flag was set from outside, so the page is told to look at the keyboard mode again
        // before the second snapshot.
        page.checkKeyboardState();
        gallery.add("pages", "MainPage-capo-keys.png", page.createComponentSnapshot(page.getLocalBounds(), true, 1.0f));
        list.capoKeyMode = false;
    }
    list.setParameter(pid::strumToggle, 1.0f);
    {
        QOMMainPanel page(&processor, &list, &owner, &processor.getInstrument());
        gallery.add("pages", "MainPage-strum.png", page.createComponentSnapshot(page.getLocalBounds(), true, 1.0f));
    }

    // String and group number of each note; the frets run from 5 to 10 in this order. The group
    // sent is shifted by string - 5: string 5 sends 88 as listed, string 3 sends 42 - 2 = 40.
    const std::pair<int, int> notes[] = { { 5, 88 }, { 3, 42 }, { 1, 30 }, { 2, 13 }, { 0, 62 }, { 4, 19 } };
    int fret = 5;
    for (const auto& [string, group] : notes)
    {
        NXCtrlMsg msg;
        msg.type = NXCtrlMsg::NoteOn;
        msg.ext.playedString = string;
        msg.ext.playedFret = fret++;
        msg.ext.group = group - 5 + string;
        msg.ext.uiNote = true;
        processor.getController().notifyUiNoteUpdate(msg);
    }
    // The six updates are handed to the controller first and worked off here in one go, before the
    // board is painted.
    processor.getController().processGuiUpdate();
    auto& board = *owner.board;
    gallery.add("pages", "FretBoard.png",
                render(712, 135,
                       [&](juce::Graphics& g)
                       {
                           // The neck is the editor's background: a stand-in shows where the strings lie.
                           g.fillAll(juce::Colour(0xff2a2118));
                           g.setColour(juce::Colour(0xffb8a47c));
                           // The tables are in the editor's coordinates and the picture starts at
                           // the board's corner, so 205 and 140 are subtracted. A string runs
                           // halfway between two row edges, from the left of column 0 to the right
                           // of column 22.
                           for (int r = 0; r < 6; ++r)
                               g.drawLine(float(left[0] - 205), float((rows[r][0] + rows[r + 1][0]) / 2 - 140),
                                          float(right[22] - 205), float((rows[r][22] + rows[r + 1][22]) / 2 - 140),
                                          1.0f);
                           for (int c = 0; c < 23; ++c)
                               g.fillRect(right[c] - 205, rows[0][c] - 140, 2, rows[6][c] - rows[0][c]);
                           // The board goes on last, so that what it paints lies over the strings
                           // and frets.
                           g.drawImageAt(board.createComponentSnapshot(board.getLocalBounds(), true, 1.0f), 0, 0);
                       }));
}

/** The strummer page: select mode with a drawn pattern and a hovered fingerboard cell, detect mode
    with sync off, and the two save dialogs. */
void addStrumPage(Gallery& gallery)
{
    Zorv3AudioProcessor processor;
    processor.waitUntilLoaded();
    auto& list = processor.getParameterList();
    auto& control = processor.getControlModule();
    // The pattern is changed in a copy and handed back whole by publishPattern, before the page
    // that shows it is built.
    NXSEQPattern pattern = list.patternCopy(0);
    pattern.name = "Gallery Groove";
    pattern.notes = { { 72, 110, 0, 1 }, { 76, 60, 2, 2 }, { 77, 90, 3, 3 },   { 72, 127, 4, 5 }, { 76, 40, 6, 6 },
                      { 71, 100, 8, 9 }, { 67, 80, 8, 8 }, { 62, 30, 10, 13 }, { 83, 70, 14, 15 } };
    list.publishPattern(0, pattern);
    list.setParameter(pid::strumToggle, 1.0f);
    {
        KRStrumPanelV1 page(&processor, &list, &processor.getController(), {}, control.sequencer,
                            control.openStringNotes);
        page.setBounds(0, 0, 1250, 290);
        auto& map = *page.chordMap;
        // A hand-made event is passed straight to the handler, since no real mouse moves here. The
        // position, 70, 36, is in the map's own coordinates and picks the cell shown as hovered.
        map.mouseMove(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), { 70.0f, 36.0f }, {}, 0.0f,
                                       0.0f, 0.0f, 0.0f, 0.0f, &map, &map, juce::Time(), { 70.0f, 36.0f }, juce::Time(),
                                       0, false));
        gallery.add("pages", "StrumPage.png", page.createComponentSnapshot(page.getLocalBounds(), true, 1.0f));
    }
    // The mode, the sync and the page number are set between the lifetimes of the two pages, so
    // the second page finds them when it is built.
    list.setParameter(pid::chordMode, 1.0f);
    list.setParameter(pid::sequencerSync, 0.0f);
    list.setParameter(pid::chordPage, 1.0f);
    {
        KRStrumPanelV1 page(&processor, &list, &processor.getController(), {}, control.sequencer,
                            control.openStringNotes);
        page.setBounds(0, 0, 1250, 290);
        gallery.add("pages", "StrumPage-detect-unsynced.png",
                    page.createComponentSnapshot(page.getLocalBounds(), true, 1.0f));
    }
    {
        // The dialogs and browsers in this block are not given a size here: the snapshots use the
        // bounds they bring with them.
        NXChordFileSaveWindowV1 chords(nullptr, &list);
        gallery.add("dialogs", "ChordBankSave.png",
                    chords.createComponentSnapshot(chords.getLocalBounds(), true, 1.0f));
        NXSEQPatternSaveWindowV1 patterns(nullptr, &list, 0, 2, 2, 120);
        gallery.add("dialogs", "PatternSave.png",
                    patterns.createComponentSnapshot(patterns.getLocalBounds(), true, 1.0f));
        ChordPresetContent chordBody(nullptr, &list);
        gallery.add("dialogs", "ChordBankBrowser.png",
                    chordBody.createComponentSnapshot(chordBody.getLocalBounds(), true, 1.0f));
        PatternPresetContent patternBody(nullptr, &list);
        gallery.add("dialogs", "PatternBrowser.png",
                    patternBody.createComponentSnapshot(patternBody.getLocalBounds(), true, 1.0f));
    }
}

/** The amp page on a fresh processor: each head face, then the cabinet and microphone mixer. */
void addAmpPage(Gallery& gallery)
{
    Zorv3AudioProcessor processor;
    auto& list = processor.getParameterList();
    // Set before the page is built, so that no transition is caught half way in a snapshot.
    list.animationOff = true;
    list.ampPageIndex = 0;
    NXAmpPanel page(BinaryData::AmpPageBackground_png, BinaryData::AmpPageBackground_pngSize, &processor, &list);
    page.setBounds(0, 0, 1250, 580);
    page.setVisible(true);
    // Heads and selector buttons are matched by index. sendNotificationSync runs the button's
    // listeners before the call returns, as if the user had chosen the head.
    for (size_t k = 0; k < page.headPanel->heads.size(); ++k)
    {
        page.headPanel->selectorButtons[k]->setToggleState(true, juce::sendNotificationSync);
        // The head's default cabinet arrives as an asynchronous list change.
        dispatchPendingMessages();
        gallery.add("pages", "NXAmpPanel-head" + juce::String(static_cast<int>(k)) + ".png",
                    page.createComponentSnapshot(page.getLocalBounds()));
    }
    // The cabinet tab is chosen after the loop, so its picture is taken with the last head still
    // selected.
    page.cabTab->setToggleState(true, juce::sendNotificationSync);
    gallery.add("pages", "NXAmpPanel-cabinet.png", page.createComponentSnapshot(page.getLocalBounds()));
    page.setVisible(false);
}

/** The effects page in software: the EQ editor with four bands (one soloed, one a cut), its type
    selector open, and the other three editors. */
void addFxPage(Gallery& gallery)
{
    Zorv3AudioProcessor processor;
    auto& list = processor.getParameterList();
    // A row holds band, type, frequency, gain and Q. Band 2 is the cut, 7 down at 2500 Hz; band 1,
    // a boost of 6, is the one selected and soloed further down.
    const struct
    {
        int band, type;
        float frequency, gain, q;
    } bands[] = { { 0, 0, 60.0f, 0.0f, 1.0f },
                  { 1, 2, 400.0f, 6.0f, 1.5f },
                  { 2, 2, 2500.0f, -7.0f, 3.0f },
                  { 3, 3, 8000.0f, 4.0f, 1.0f } };
    for (const auto& b : bands)
    {
        // The ids of one kind lie in a row by band, so the first id plus the band gives the
        // parameter: band 3's gain is eqFirstGain + 3.
        processor.setParameterFromGUI(pid::eqFirstType + b.band, float(b.type));
        processor.setParameterFromGUI(pid::eqFirstFrequency + b.band, b.frequency);
        processor.setParameterFromGUI(pid::eqFirstGain + b.band, b.gain);
        processor.setParameterFromGUI(pid::eqFirstQ + b.band, b.q);
        // Enabled and activated are separate flags, and the bands in the picture have both set.
        processor.setParameterFromGUI(pid::eqFirstEnabled + b.band, 1.0f);
        processor.setParameterFromGUI(pid::eqFirstActivated + b.band, 1.0f);
    }
    processor.setParameterFromGUI(pid::eqOn, 1.0f);
    FXPanelWrapped frame(&processor, &list, juce::Image(), false);
    frame.setVisible(true);
    // No bounds are set here, so the frame's layout is run by hand.
    frame.resized();
    auto& eq = *frame.page->eqEditor;
    frame.page->udpateUIFromPreset(0);
    gallery.add("pages", "NXFXPanel-EQ.png", frame.createComponentSnapshot(frame.getLocalBounds()));
    // The band is selected and the controls refreshed before the switch is pressed, so that solo
    // applies to that band.
    eq.panel->select(1);
    eq.updateControls();
    eq.soloSwitch->setToggleState(true, juce::sendNotificationSync);
    eq.typeButton->triggerClick();
    // triggerClick works through a message, so the type selector can open only once the messages
    // have been delivered.
    dispatchPendingMessages();
    gallery.add("pages", "NXFXPanel-EQ-solo-types.png", frame.createComponentSnapshot(frame.getLocalBounds()));
    // Solo is taken back before the other editors are shown, so it does not carry over into their
    // pictures.
    eq.soloSwitch->setToggleState(false, juce::sendNotificationSync);
    for (const char* message : { "EnableComp", "EnableDelay", "EnableReverb" })
    {
        // The editors are chosen by action messages; the callback is called directly here, so no
        // broadcaster is needed.
        frame.page->actionListenerCallback(message);
        gallery.add("pages", juce::String("NXFXPanel-") + message + ".png",
                    frame.createComponentSnapshot(frame.getLocalBounds()));
    }
    frame.page->actionListenerCallback("EnableEQ");
    frame.setVisible(false);
}

/** The compressor, delay and reverb editors in software with settings away from their defaults:
    soft knee and auto release, four delay taps, a small hall with its rows pushed back. */
void addFxEditors(Gallery& gallery)
{
    Zorv3AudioProcessor processor;
    auto& list = processor.getParameterList();
    // Parameter ids with the value to send. The delay's ids run by tap, so + 2 is the third tap
    // and + 3 the fourth. The third gets both Activated and Enabled here, the fourth Activated
    // alone.
    const std::pair<int, float> settings[] = {
        { pid::compressorSoftKnee, 1.0f },      { pid::compressorThreshold, -30.0f },
        { pid::compressorRatio, 4.0f },         { pid::compressorAutoRelease, 1.0f },
        { pid::delayFirstActivated + 2, 1.0f }, { pid::delayFirstEnabled + 2, 1.0f },
        { pid::delayFirstTime + 2, 6.0f },      { pid::delayFirstPan + 2, 70.0f },
        { pid::delayFirstActivated + 3, 1.0f }, { pid::delayFirstTime + 3, 2.0f },
        { pid::delayFirstPan + 3, -75.0f },     { pid::reverbType, 1.0f },
        { pid::reverbPreDelay, 260.0f }
    };
    // The values go to the processor before the page is built, so the editors can start from them.
    for (auto [id, value] : settings)
        processor.setParameterFromGUI(id, value);
    FXPanelWrapped frame(&processor, &list, juce::Image(), false);
    frame.setVisible(true);
    frame.resized();
    // The value is set without notification, and the end of a drag is then reported by hand, so
    // the editor reacts as it does when the user lets go of the control. The value is the 260
    // already sent above.
    frame.page->reverbEditor->preDelayText->setValue(260.0, juce::dontSendNotification);
    frame.page->reverbEditor->sliderDragEnded(frame.page->reverbEditor->preDelayText.get());
    for (const char* message : { "EnableComp", "EnableDelay", "EnableReverb" })
    {
        frame.page->actionListenerCallback(message);
        gallery.add("pages", juce::String("FXEditor-") + message + "-edited.png",
                    frame.createComponentSnapshot(frame.getLocalBounds()));
    }
    frame.page->actionListenerCallback("EnableEQ");
    frame.setVisible(false);
}

/** A short song that shows most of the strip's marks: markers, repeats, endings, a time signature
    change, rests, beams and a triplet, bends, slides, slurs, palm mutes, ghost and dead notes. */
NXTabSong tabGallerySong()
{
    // Builds the song by hand, together with its layout: x positions, beams and tuplet groups are
    // written here and not worked out by a loader. Measures and beats count from 0 in the code
    // below.
    NXTabSong song;
    song.title = "tGallery Song";
    song.tabAuthor = "tZorv";
    song.tempo = 104;
    NXTabTrack track;
    // Strings are numbered from 1, the highest. 40 + 5 * (6 - s) gives 65 for string 1 and 40 for
    // string 6, even steps of 5 and not the usual guitar tuning.
    for (int s = 1; s <= 6; ++s)
        track.strings.push_back({ s, 40 + 5 * (6 - s) });
    track.capo = 2;
    const auto note = [](int string, int fret, int velocity = 95)
    {
        NXTabNote n;
        n.string = string;
        n.value = fret;
        n.velocity = velocity;
        return n;
    };
    // Left edge of the next measure. Beats start 40 inside and stand 38 apart, and the next
    // measure begins 40 after the last beat: measure 0 at 10 has beats at 50, 88, 126 and 164, so
    // measure 1 starts at 204.
    int x = 10;
    for (int m = 0; m < 6; ++m)
    {
        NXTabMeasure measure;
        // A reference into the measure, so changes to h are part of it; the song gets a copy
        // further down.
        auto& h = measure.header;
        h.number = m + 1;
        // The marks are spread over the six measures: the repeat opens in measure 1 and closes in
        // measure 2, the endings stand over measure 3 with bits 0 and 2 set, and 3/4 begins in
        // measure 4 along with the second marker.
        h.timeSignature.numerator = m >= 4 ? 3 : 4;
        h.timeSignature.denominator.value = 4;
        h.repeatOpen = m == 1;
        h.repeatClose = m == 2 ? 2 : 0;
        h.alternateEndings = m == 3 ? 0b101 : 0;
        h.tripletFeel = m == 5 ? 1 : 0;
        if (m == 0 || m == 4)
            h.markerName = m == 0 ? "tIntro" : "tChorus";
        measure.x = x;
        const int count = m == 1 ? 6 : 4;
        for (int b = 0; b < count; ++b)
        {
            NXTabBeat beat;
            beat.x = x + 40 + 38 * b;
            auto& voice = beat.firstVoice();
            voice.duration.value = m == 1 ? 8 : 4;
            // A voice without notes is the rest. Elsewhere string and fret follow from measure and
            // beat: measure 2, beat 1 gives string 1 + 3 = 4 and fret 3 + 2 + 2 = 7, with velocity
            // 127.
            if (m == 0 && b == 3)
                voice.duration.value = 4; // a rest
            else
                voice.notes.push_back(note(1 + (b + m) % 6, (3 + 2 * b + m) % 15, b == 1 ? 127 : 95));
            if (m == 0 && b == 0)
            {
                // A second note, on string 3, joins the one on string 1, so the named chord has
                // two notes.
                voice.notes.push_back(note(3, 5));
                beat.effect.chord.name = "tAm";
                beat.text = "tlet it ring";
            }
            if (m == 1)
            {
                // Beats 0 and 1, 2 and 3, 4 and 5 are joined in pairs; the flags here and the
                // beams added after the loop have to describe the same pairs.
                beat.beamedFromPrevious = b % 2 == 1;
                beat.beamedToNext = b % 2 == 0;
                beat.palmMute = b < 3;
            }
            if (m == 2 && b == 1)
            {
                // The bend is recorded twice, on the note and as a flag on the beat, and so are
                // the hammer and the dead note below. notes[0] exists because the one rest is in
                // measure 0.
                voice.notes[0].effect.bend = true;
                voice.notes[0].effect.bendType = 1;
                voice.notes[0].effect.bendValue = 100;
                beat.bend = true;
            }
            if (m == 2 && b == 2)
            {
                voice.notes[0].effect.hammer = true;
                beat.hammer = true;
            }
            if (m == 3 && b == 0)
            {
                voice.notes[0].effect.ghostNote = true;
                beat.effect.strokeDirection = 2;
            }
            if (m == 3 && b == 2)
            {
                voice.notes[0].effect.deadNote = true;
                beat.deadNote = true;
            }
            if (m == 4 && b == 1)
            {
                voice.notes[0].effect.slide = true;
                voice.notes[0].effect.slideType = 0;
                beat.vibrato = true;
            }
            if (m == 5)
            {
                // Overrides the quarter set above: three eighths in the time of two, on all four
                // beats of the measure.
                voice.duration.value = 8;
                voice.duration.tupletEnters = 3;
                voice.duration.tupletTimes = 2;
            }
            // The beat is copied in, so changes made through the loop's own variables have to come
            // before this line.
            measure.beats.push_back(beat);
        }
        if (m == 1)
            for (int b = 0; b < count; b += 2)
                measure.beams.push_back({ b, b + 1 });
        if (m == 5)
        {
            // Beats 0 to 2 form the beam and the triplet group; beat 3 stands outside. The beam
            // flags are set on the stored beats, since the loop's own copies are gone.
            measure.beams.push_back({ 0, 2 });
            measure.tupletGroups.push_back({ 0, 2 });
            for (int b = 0; b < 3; ++b)
            {
                measure.beats[static_cast<size_t>(b)].beamedFromPrevious = b > 0;
                measure.beats[static_cast<size_t>(b)].beamedToNext = b < 2;
            }
        }
        // The header is copied and the last beat's x read before the move below, which takes the
        // measure's contents away. h refers into that measure, so it must not be relied on after
        // the move either.
        song.measureHeaders.push_back(h);
        x = measure.beats.back().x + 40;
        track.measures.push_back(std::move(measure));
    }
    // x already stands 40 after the last beat; 8 more close the strip.
    track.width = x + 8;
    song.tracks.push_back(std::move(track));
    return song;
}

/** The tab page without a song, and with a song whose second bar plays. */
void addTabPage(Gallery& gallery)
{
    Zorv3AudioProcessor processor;
    processor.waitUntilLoaded();
    auto& list = processor.getParameterList();
    auto& player = processor.getControlModule().getTabPlayer();
    // Builds a new page for each picture, so it opens with the song and position the player has at
    // that moment.
    const auto shoot = [&](const juce::String& name)
    {
        NXTabPanelV1 page(player, &processor, &list, &processor.getController(), nullptr);
        page.setVisible(true);
        dispatchPendingMessages();
        gallery.add("pages", name, page.createComponentSnapshot(page.getLocalBounds()));
    };
    shoot("NXTabPanelV1-empty.png");
    player.setSong(tabGallerySong());
    // Measure 1 counted from 0 is the second bar. The song has to be set first, since the jump
    // refers to its measures.
    player.jumpToBeat(1, 2);
    shoot("NXTabPanelV1-song.png");
}

/** The plug-in window on three of its pages, with the error box of a missing library. */
void addEditorFrame(Gallery& gallery)
{
    Zorv3AudioProcessor processor;
    processor.waitUntilLoaded();
    auto& list = processor.getParameterList();
    list.animationOff = true;
    for (const char* name : { "main", "amp", "fx" })
    {
        // The page name is set before the editor is created, so that the editor opens on that
        // page.
        list.pageName = name;
        // createEditor hands over a new editor that the caller has to delete. The unique_ptr does
        // so at the end of each pass, before the next editor is made and before the processor
        // goes.
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
        editor->setVisible(true);
        gallery.add("pages", juce::String("Editor-") + name + ".png",
                    editor->createComponentSnapshot(editor->getLocalBounds()));
    }
    // The loop leaves the name at fx; the list goes back to the main page.
    list.pageName = "main";
}

/** The riff grid in its viewer with a riff of every kind of note and mark, the riff page in the
    window, and the bend and circle pop-ups. */
void addRiffGrid(Gallery& gallery)
{
    Zorv3AudioProcessor processor;
    processor.waitUntilLoaded();
    auto& list = processor.getParameterList();
    auto& riffer = processor.getControlModule().riffer;
    NXRiff riff;
    riff.name = "Gallery Riff";
    // Position 2 of TIME_SIGNATURES is 4/4.
    riff.timeSignature = 2;
    riff.quantize = 2;
    riff.measures = 3;
    auto add = [&](int row, int begin, int end, int fret, int velocity)
    {
        NXRiffNote n;
        // The row decides the kind: rows 0 to 5 are strings, fxRow takes effect notes and the
        // remaining row chord entries.
        n.kind = row < 6 ? NXRiffNote::StringNote : row == NXRiff::fxRow ? NXRiffNote::FxNote : NXRiffNote::ChordEntry;
        n.row = row;
        n.begin = begin;
        n.end = end;
        n.fret = fret;
        n.velocity = velocity;
        riff.rows[static_cast<size_t>(row)].push_back(n);
        // The pointer is good until the next note goes into the same row, because the vector may
        // move its notes; the calls below use it at once to set one more attribute.
        return &riff.rows[static_cast<size_t>(row)].back();
    };
    add(NXRiff::chordRow, 0, 7, 0, 100)->chordType = 1;
    // A strum from step 0 to step 3 on the six strings, with velocity rising from 40 on row 0 to
    // 115 on row 5.
    for (int r = 0; r < 6; ++r)
        add(r, 0, 3, r < 2 ? 3 : 2, 40 + 15 * r)->strumDown = true;
    // These two notes begin and end on the same step, 8 and then 9, so they are short neighbours
    // on one string.
    add(0, 8, 8, 5, 127)->articulation = 1;
    add(0, 9, 9, 7, 127)->articulation = 1;
    add(2, 10, 13, 7, 90)->bendType = 1;
    add(3, 12, 15, 9, 64)->vibratoType = 2;
    add(4, 14, 15, 10, 20)->legato = 1;
    add(NXRiff::fxRow, 4, 4, 0, 80)->articulation = 2;
    add(NXRiff::fxRow, 16, 17, 0, 110)->articulation = 5;
    add(5, 20, 27, 12, 100);
    add(NXRiff::chordRow, 32, 35, 0, 70);
    // The riff is moved into the list, so add must not be called after this, as it writes to the
    // same object.
    list.commitRiff(std::move(riff));
    {
        NXRiffViewerV2 viewer(&riffer, &list, &processor.getController());
        auto& grid = *viewer.riffMap;
        // Notes are named by their first step and row: these are the ones on row 2 from step 10
        // and on row 3 from step 12.
        grid.selectNotes({ { 10, 2 }, { 12, 3 } });
        // x is six and a half widths of 34, which is 221; y is 5 below noteBoxTop(1). The event is
        // handed to the grid directly, to give it a hovered spot.
        const juce::Point<float> at(34.0f * 6 + 17.0f, static_cast<float>(grid.noteBoxTop(1) + 5));
        grid.mouseMove(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f,
                                        0.0f, 0.0f, &grid, &grid, juce::Time(), at, juce::Time(), 0, false));
        const auto image = render(viewer.getWidth(), viewer.getHeight(),
                                  [&](juce::Graphics& g)
                                  {
                                      g.fillAll(juce::Colour(0xff1b1c1f));
                                      // The viewer is painted into the picture directly with its
                                      // children, over a filled ground, instead of through a
                                      // snapshot.
                                      viewer.paintEntireComponent(g, true);
                                  });
        gallery.add("pages", "NXRiffViewerV2.png", image);
    }
    {
        // The riff page with a string note, then a chord-track entry selected: the attribute controls.
        NXRiffPanelV2 page(riffer, &processor, &list, &processor.getController(), nullptr);
        page.riffMap->selectNotes({ { 10, 2 } });
        // The selection is made from outside, so checkMapStatus is called to bring the attribute
        // controls in line with it before the snapshot.
        page.checkMapStatus();
        gallery.add("pages", "NXRiffPanelV2-string-note.png", page.createComponentSnapshot(page.getLocalBounds()));
        page.riffMap->selectNotes({ { 0, NXRiff::chordRow } });
        page.checkMapStatus();
        gallery.add("pages", "NXRiffPanelV2-chord-entry.png", page.createComponentSnapshot(page.getLocalBounds()));
    }
    {
        // Both settings are made before the editor is created, as in addEditorFrame.
        list.animationOff = true;
        list.pageName = "riff";
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
        editor->setVisible(true);
        gallery.add("pages", "Editor-riff.png", editor->createComponentSnapshot(editor->getLocalBounds()));
        list.pageName = "main";
    }
    {
        NXRiffNote note;
        // The type is set first; the map is then given the note's bend points together with the
        // same type, 2.
        note.setBendType(2);
        NXBendMap bend(nullptr, note.bendPoints, 2);
        gallery.add("dialogs", "NXBendMap.png", bend.createComponentSnapshot(bend.getLocalBounds(), true, 1.0f));
        // True at 0, 2, 4, 5, 7, 9 and 11, the steps of a major scale. The circle gets the address
        // of the array, which is declared first and so outlives it.
        bool flags[12] = { true, false, true, false, true, true, false, true, false, true, false, true };
        NXCircle circle(nullptr, flags);
        gallery.add("dialogs", "NXCircle.png",
                    render(148, 148,
                           [&](juce::Graphics& g)
                           {
                               g.fillAll(juce::Colour(0xff1b1c1f));
                               circle.paintEntireComponent(g, true);
                           }));
    }
}

/** The settings window on each of its six pages, with the envelope editor's attack handle hovered. */
void addSettingsWindow(Gallery& gallery)
{
    // Declared first, so the translation lasts until the window has been destroyed.
    const EnglishTexts english; // its labels are translation keys
    Zorv3AudioProcessor processor;
    processor.waitUntilLoaded();
    NXSettingsPanelV1 window(&processor, &processor.getParameterList(), &processor.getInstrument(),
                             &processor.getController(), 0);
    window.setVisible(true);
    // File names for the pages, in the order of the tab buttons; the array needs as many entries
    // as numPages.
    const char* names[] = { "System", "MIDI", "Sample", "Riffer", "Display", "About" };
    for (int i = 0; i < NXSettingsPanelV1::numPages; ++i)
    {
        window.tabButtons[static_cast<size_t>(i)]->setToggleState(true, juce::sendNotificationSync);
        if (i == 2)
        {
            // The handle's centre is asked of the curve itself, so the event lands on the attack
            // handle whatever the envelope's values are.
            auto& curve = *window.samplePage->envelopeCurve;
            const auto at = curve.handleCentre(NXADSRCurve::attackHandle).toFloat();
            curve.mouseMove(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f,
                                             0.0f, 0.0f, 0.0f, &curve, &curve, juce::Time::getCurrentTime(), at,
                                             juce::Time::getCurrentTime(), 0, false));
        }
        // What a page has posted for later is delivered before its snapshot.
        dispatchPendingMessages();
        gallery.add("pages", juce::String("NXSettingsPanelV1-") + names[i] + ".png",
                    window.createComponentSnapshot(window.getLocalBounds()));
    }
}

/** The sample editor with a few samples of each articulation, two of them selected. */
void addSampleEditor(Gallery& gallery)
{
    const EnglishTexts english; // its labels are translation keys
    Zorv3AudioProcessor processor;
    processor.waitUntilLoaded();
    NXSampleEditor editor(nullptr, &processor.getParameterList(), &processor.getInstrument());
    // owned keeps the samples alive while the editor works with the bare pointers in listed.
    std::vector<std::unique_ptr<NXSample>> owned;
    std::vector<NXSample*> listed;
    const std::pair<int, int> groups[] = { { 88, 40 }, { 88, 41 }, { 87, 45 }, { 30, 40 }, { 18, 52 }, { 13, 76 } };
    int k = 0;
    for (const auto& [group, note] : groups)
    {
        auto s = std::make_unique<NXSample>();
        s->groupID = group;
        s->rootNote = note;
        // Spreads the values over the rows: tune runs -10, -3, 4, -9, -2, 5 and gain from 0.8 to
        // 1.3. k is raised in the gain line, so that line has to stay after this one.
        s->tune = (k * 7) % 20 - 10;
        s->gain = 0.8f + 0.1f * static_cast<float>(k++);
        // The address is taken before the move; the sample itself stays in place when its
        // unique_ptr moves.
        listed.push_back(s.get());
        owned.push_back(std::move(s));
    }
    // The list is put in directly instead of being loaded from a library. The box and the filtered
    // table are brought up to date after it, and rows are selected once the table has them.
    editor.tuneFileBar->samples_ = listed;
    editor.initArticulationBox();
    editor.filterList();
    // Rows 1 and 3 are the second and fourth. The last false keeps earlier selections, so the
    // second call adds to the first.
    editor.table->selectRow(1, false, false);
    editor.table->selectRow(3, false, false);
    editor.setVisible(true);
    dispatchPendingMessages();
    gallery.add("pages", "NXSampleEditor.png", editor.createComponentSnapshot(editor.getLocalBounds()));
}

/** The riff page's windows: the dice panel (with and without a strummer), the riff browser over a
    scratch folder of riffs, and the save dialog of an edited riff. */
void addRiffWindows(Gallery& gallery)
{
    Zorv3AudioProcessor processor;
    processor.waitUntilLoaded();
    auto& list = processor.getParameterList();
    auto& riffer = processor.getControlModule().riffer;
    juce::Component page;
    {
        // The panel is given the address of the pointer that owns it, so the pointer is declared
        // first and filled in a second step.
        std::unique_ptr<NXRiffDicePanelV2> panel;
        panel = std::make_unique<NXRiffDicePanelV2>(&panel, &processor, &list, &riffer, &page, nullptr);
        gallery.add("dialogs", "RiffDicePanel.png",
                    panel->createComponentSnapshot(panel->getLocalBounds(), true, 1.0f));
        auto* strummer = riffer.strummer;
        // The strummer is taken away for the second panel and put back once that panel is gone,
        // because the riffer belongs to the processor, which lives on.
        riffer.strummer = nullptr;
        // The new panel is built before the assignment destroys the old one, so for a moment both
        // exist.
        panel = std::make_unique<NXRiffDicePanelV2>(&panel, &processor, &list, &riffer, &page, nullptr);
        // sendNotificationSync runs the box's change handling at once, so the snapshot comes after
        // it.
        panel->templateCombo->setSelectedId(82, juce::sendNotificationSync);
        gallery.add("dialogs", "RiffDicePanel-scales.png",
                    panel->createComponentSnapshot(panel->getLocalBounds(), true, 1.0f));
        panel.reset();
        riffer.strummer = strummer;
    }
    const auto folder = juce::File::createTempFile("gallery-riffs");
    // Name, author, time signature, type and tempo, as text that the loop turns into the riff's
    // fields.
    const char* const riffs[][5] = { { "Verse Chug", "Ann", "4/4", "Riff", "120" },
                                     { "Shuffle Fill", "Bob", "4/4Tri", "Fill", "96" },
                                     { "Arp Rise", "Cy", "3/4", "ARP", "132" },
                                     { "Campfire", "Dee", "6/8", "Strum", "88" } };
    for (const auto& r : riffs)
    {
        NXRiff riff;
        riff.folder = folder.getChildFile("Rock").getFullPathName().toStdString();
        juce::File(riff.folder).createDirectory();
        riff.name = r[0];
        riff.author = r[1];
        // The riff stores the position of the time signature in TIME_SIGNATURES. A text that is
        // not in the array would give its size, one past the last position, so these have to match
        // an entry exactly.
        riff.timeSignature = static_cast<int32_t>(std::find_if(TIME_SIGNATURES.begin(), TIME_SIGNATURES.end(),
                                                               [&](const char* t) { return juce::String(t) == r[2]; }) -
                                                  TIME_SIGNATURES.begin());
        // ARP gives 2, by its place in this list; a type that is not listed would give -1.
        riff.type = juce::StringArray { "Riff", "Fill", "ARP", "Strum" }.indexOf(r[3]);
        riff.tempo = juce::String(r[4]).getIntValue();
        QOMParameterList::saveRiff(riff);
    }
    // The list's own manager is pointed at the scratch folder after the files have been saved,
    // since the tree is filled from what is on disk.
    list.riffManager->fillTreeNode(list.riffManager->rootNode, folder.getFullPathName(), false);
    list.riffManager->refreshPresetList();
    {
        RiffPresetContent body(nullptr, &list);
        body.setLookAndFeel(&NXLookAndFeelWhite::getDefault());
        // Setting the text without notification starts no search, so doFiltering is called by
        // hand.
        body.searchLabel_->setText("*", juce::dontSendNotification);
        body.doFiltering();
        body.table_->selectRow(1);
        dispatchPendingMessages();
        gallery.add("dialogs", "RiffBrowser.png", body.createComponentSnapshot(body.getLocalBounds(), true, 1.0f));
        body.setLookAndFeel(nullptr);
    }
    {
        // This is a copy: the star and the chord name reach the dialog but not the list's own
        // riff.
        auto riff = list.riffCopy();
        riff.name = "Verse Chug*";
        riff.chord = "E5";
        NXRiffSaveWindowV1 dialog(nullptr, &list, &riff, 2, 2, 120);
        gallery.add("dialogs", "RiffSave.png", dialog.createComponentSnapshot(dialog.getLocalBounds(), true, 1.0f));
    }
    folder.deleteRecursively();
}

/** The product's own file chooser, as the tab page opens it over a scratch folder of tabs, one chosen. */
void addFileChooser(Gallery& gallery)
{
    // The folder shown lies one level down, so it is called Tabs and does not carry the random
    // name. createDirectory on Songs makes the levels above it too.
    const auto scratch = juce::File::createTempFile("gallery");
    const auto folder = scratch.getChildFile("Tabs");
    folder.getChildFile("Songs").createDirectory();
    // Names are enough for the listing; the content is a filler. The three extensions are among
    // those in the pattern below.
    for (const char* name : { "Blues In E.gp5", "Canon Rock.gpx", "Open Chords.gp4" })
        folder.getChildFile(name).replaceWithText("tab");
    NXFileChooserWindow chooser({ "Load Tab", folder, "*.gp3;*.gp4;*.gp5;*.gpx" });
    chooser.setSize(NXFileChooserWindow::defaultWidth, NXFileChooserWindow::defaultHeight);
    chooser.browser.setFileName("Canon Rock.gpx");
    // The browser lists the folder on its own thread.
    for (int wait = 0; wait < 50; ++wait)
    {
        // The loop has no early end: 50 waits of 10 ms give the listing half a second, and the
        // messages that have come in are delivered after each wait.
        juce::Thread::sleep(10);
        dispatchPendingMessages();
    }
    gallery.add("dialogs", "NXFileChooserWindow.png",
                chooser.createComponentSnapshot(chooser.getLocalBounds(), true, 1.0f));
    scratch.deleteRecursively();
}

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: zorv-gallery <output folder>\n";
        return 2;
    }
    // JUCE's message and interface system has to exist before the first component and go after the
    // last. This object is made before the pictures and lives until main returns.
    juce::ScopedJuceInitialiser_GUI juce;
    // A relative argument is taken from the working directory, an absolute one as it stands.
    Gallery gallery { juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]), {} };
    if (!gallery.folder.createDirectory())
    {
        std::cerr << "cannot create " << gallery.folder.getFullPathName() << "\n";
        return 1;
    }
    // The first manifest shows the embedded pictures, the second draws its samples afresh from
    // their rows.
    addManifest(gallery, "pictures", "resources/images/pictures.tsv", true);
    addManifest(gallery, "roles", "tools/zorv-pictures/role-samples.tsv", false);
    addKnobs(gallery);
    addMenu(gallery);
    addButtons(gallery);
    addSkins(gallery);
    addListsAndCombos(gallery);
    addFonts(gallery);
    addSlidersAndKeyboard(gallery);
    addPresetBrowser(gallery);
    addPresetBarsAndDialogs(gallery);
    addMainPage(gallery);
    addStrumPage(gallery);
    addAmpPage(gallery);
    addFxPage(gallery);
    addFxEditors(gallery);
    addTabPage(gallery);
    addEditorFrame(gallery);
    addRiffGrid(gallery);
    addRiffWindows(gallery);
    addSettingsWindow(gallery);
    addFileChooser(gallery);
    addSampleEditor(gallery);
    // The index lists what has been added so far, so a picture added after this line would be
    // missing from it.
    gallery.writeIndex();
    std::cout << "Gallery: " << gallery.folder.getChildFile("index.html").getFullPathName() << "\n";
    return 0;
}
