// The image skin: colours, menu item geometry and drawing, combo-box text, labels, scroll bars.
#include "GuiTestSupport.h"
#include "gui/toolkit/NXLookAndFeelV1.h"

#include <gtest/gtest.h>

using namespace zorvtest;

namespace
{
NXLookAndFeelV1& skin()
{
    // The tests all work on this one shared instance, so a test that changed its colours or fonts
    // would affect those that run after it.
    return NXLookAndFeelV1::getDefault();
}

} // namespace

TEST(LookAndFeelV1, ColourSchemeAndFixedAnswers)
{
    EXPECT_EQ(skin().findColour(juce::PopupMenu::highlightedBackgroundColourId), juce::Colour(0xffaae2f7));
    EXPECT_EQ(skin().findColour(juce::Label::textColourId), juce::Colour(0xffdcdcdc));
    EXPECT_EQ(skin().findColour(juce::TextEditor::highlightColourId), juce::Colour(0xff006088));
    EXPECT_EQ(skin().findColour(juce::ScrollBar::thumbColourId), juce::Colour(0xff3c3c3c));
    EXPECT_EQ(skin().getDefaultScrollbarWidth(), 15);
    EXPECT_EQ(skin().getTextSliderColour(), juce::Colour(0xffdcdcdc));
    EXPECT_EQ(&NXLookAndFeelV1::getDefault(), &skin());
    EXPECT_EQ(skin().getPopupMenuFont().getTypefacePtr(), NXFontInfo::fts()[0].getTypefacePtr());
    EXPECT_EQ(skin().getPopupMenuFont().getHeight(), 16.0f);
    // The size checks that follow mean nothing without a picture, so the test stops here if it
    // failed to load.
    ASSERT_TRUE(skin().menuTickImage.isValid());
    EXPECT_EQ(skin().menuTickImage.getWidth(), 22);
    EXPECT_EQ(skin().menuTickImage.getHeight(), 44);
}

TEST(LookAndFeelV1, MenuItemSizesAndFontShrink)
{
    int width = 0, height = 0;
    // Empty text together with the separator flag gives the fixed width of 150. The standard
    // height of 20 passed in has no effect on either item: both come out 24 high.
    skin().getIdealPopupMenuItemSize("", true, 20, width, height);
    EXPECT_EQ(width, 150);
    EXPECT_EQ(height, 24);
    skin().getIdealPopupMenuItemSize("Open Preset", false, 20, width, height);
    // The text width is rounded up, so the last letter is not cut off, and 44 pixels are added for
    // the space around it.
    EXPECT_EQ(width, static_cast<int>(std::ceil(skin().getPopupMenuFont().getStringWidthFloat("Open Preset"))) + 44);
    EXPECT_EQ(height, 24);

    // The font is limited to the item height divided by 1.3. A height of 24 would allow about
    // 18.5, so the normal 16 stays; a height of 18 allows only about 13.8, so the font shrinks.
    EXPECT_EQ(skin().popupMenuFontFor(24).getHeight(), 16.0f);
    EXPECT_NEAR(skin().popupMenuFontFor(18).getHeight(), 18.0f / 1.3f, 1e-4);
}

TEST(LookAndFeelV1, MenuItemLayoutGivesANarrowTextBoxToTheSubMenuArrow)
{
    auto wide = NXLookAndFeelV1::layoutPopupMenuItem({ 0, 0, 200, 24 }, true);
    EXPECT_EQ(wide.inner, juce::Rectangle<int>(1, 1, 198, 22));
    // After a border of 1 the inner width is 198. The text starts 27 in, behind the tick, and
    // leaves 31 on the right for the arrow, so it is 140 wide and the arrow starts at 168.
    EXPECT_EQ(wide.text, juce::Rectangle<int>(1 + 27, 1, 198 - 27 - 31, 22));
    EXPECT_EQ(wide.arrowX, 1 + 198 - 31);

    auto narrow = NXLookAndFeelV1::layoutPopupMenuItem({ 0, 0, 50, 24 }, true);
    EXPECT_EQ(narrow.text.getWidth(), 0);
    // The inner width is now 48, and 21 remain after the 27 for the tick. That is less than the 31
    // the arrow wants, so the arrow takes all of it, starting at 28, and the text is left with no
    // width.
    EXPECT_EQ(narrow.arrowX, 1 + 48 - (48 - 27));
}

TEST(LookAndFeelV1, MenuItemsDrawTheTickFrameAndHighlight)
{
    auto item = [](bool ticked, bool highlighted)
    {
        return render(120, 24,
                      [&](juce::Graphics& g)
                      {
                          skin().drawPopupMenuItem(g, { 0, 0, 120, 24 }, false, true, highlighted, ticked, false,
                                                   "Item", "", nullptr, nullptr);
                      });
    };
    const auto plain = item(false, false), ticked = item(true, false), lit = item(false, true);
    // The tick box sits at x 2..24, centred: the ticked frame differs there, the text box does not.
    EXPECT_NE(plain.getPixelAt(13, 12), ticked.getPixelAt(13, 12));
    // This point lies far to the right and near the top, away from both the tick and the short
    // text, so only the highlight can colour it. The same point has to stay transparent in the
    // plain item.
    EXPECT_TRUE(near(lit.getPixelAt(110, 3), juce::Colour(0xffaae2f7)));
    EXPECT_EQ(plain.getPixelAt(110, 3).getAlpha(), 0);
    const auto separator = render(
        120, 24,
        [](juce::Graphics& g) {
            // The separator is passed as highlighted too, which shows that the separator case
            // comes before the highlight is drawn.
            skin().drawPopupMenuItem(g, { 0, 0, 120, 24 }, true, true, true, false, false, "", "", nullptr, nullptr);
        });
    EXPECT_EQ(separator.getPixelAt(60, 12).getAlpha(), 0) << "a separator draws nothing";
}

TEST(LookAndFeelV1, ComboBoxTextPlacement)
{
    juce::ComboBox box;
    juce::Label label;
    // The two widths stand on either side of a limit. A box 59 wide gives the label its full
    // width, while from 60 on 20 pixels are kept free at the right, leaving 40.
    for (auto [width, labelWidth] : { std::pair { 59, 59 }, { 60, 40 } })
    {
        box.setSize(width, 26);
        skin().positionComboBoxText(box, label);
        EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(0, 0, labelWidth, 26));
        EXPECT_EQ(label.getFont().getHeight(), 16.0f);
    }
    // The component name alone selects the smaller font; the box keeps its size of 60 by 26 from
    // the loop.
    box.setName("seqQuantizeBox");
    skin().positionComboBoxText(box, label);
    EXPECT_EQ(label.getFont().getHeight(), 14.0f);
}

TEST(LookAndFeelV1, LabelsDrawTextDimmedWhenDisabledAndOnlyTheOutlineWhileEdited)
{
    juce::Component parent;
    juce::Label label("l", "MMMMMM");
    parent.addAndMakeVisible(label);
    label.setLookAndFeel(&skin());
    label.setBounds(0, 0, 120, 30);
    label.setFont(juce::Font(28.0f));
    label.setColour(juce::Label::outlineColourId, juce::Colour(0xffff0000));
    // Returns the strongest alpha inside the label and the colour of its corner pixel. The search
    // stays two pixels away from the edge, so the opaque outline cannot be taken for text.
    auto brightest = [&]
    {
        const auto snapshot = label.createComponentSnapshot(label.getLocalBounds());
        int best = 0;
        for (int y = 2; y < 28; ++y)
            for (int x = 2; x < 118; ++x)
                best = juce::jmax(best, static_cast<int>(snapshot.getPixelAt(x, y).getAlpha()));
        return std::pair { best, snapshot.getPixelAt(0, 0) };
    };
    const auto [enabledText, enabledEdge] = brightest();
    EXPECT_GT(enabledText, 200);
    EXPECT_TRUE(near(enabledEdge, juce::Colour(0xffff0000)));
    parent.setEnabled(false);
    // Half of 255 is about 128, so 140 leaves a little room and is still well below the 200
    // required of the enabled text.
    EXPECT_LT(brightest().first, 140) << "half opacity when a parent is disabled";
    label.setLookAndFeel(nullptr);
}

TEST(LookAndFeelV1, ScrollBarThumbIsFivePixelsThickFiveInWhateverTheBarsSize)
{
    // The start and length run along the bar, while the offset of 5 and thickness of 5 run across
    // it. The vertical case swaps the two directions.
    EXPECT_EQ(NXLookAndFeelV1::scrollbarThumb(false, 30, 80), juce::Rectangle<int>(30, 5, 80, 5));
    EXPECT_EQ(NXLookAndFeelV1::scrollbarThumb(true, 12, 40), juce::Rectangle<int>(5, 12, 5, 40));
    juce::ScrollBar bar(false);
    bar.setLookAndFeel(&skin());
    const auto image = render(
        200, 40, [&](juce::Graphics& g) { skin().drawScrollbar(g, bar, 0, 0, 200, 40, false, 30, 80, false, false); });
    // The thumb covers x 30 to 109 and y 5 to 9, so the first point lies on it. The second is
    // below it but still within the bar of 40, where nothing may be drawn.
    EXPECT_TRUE(near(image.getPixelAt(60, 7), juce::Colour(0xff3c3c3c)));
    EXPECT_EQ(image.getPixelAt(60, 20).getAlpha(), 0);
    const auto hovered = render(
        200, 40, [&](juce::Graphics& g) { skin().drawScrollbar(g, bar, 0, 0, 200, 40, false, 30, 80, true, false); });
    // Under the mouse the distance to white shrinks to 0.8 of what it was: 0x3c is 60, so 195
    // becomes 156 and the channel rises to 99. The tolerance of 1 allows for rounding.
    const int brightened = 255 - static_cast<int>(0.8 * (255 - 0x3c));
    EXPECT_NEAR(hovered.getPixelAt(60, 7).getRed(), brightened, 1);
    bar.setLookAndFeel(nullptr);
}

TEST(LookAndFeelV1, SliderLayoutKeepsOnlyVerticalLinearSliders)
{
    juce::Slider vertical(juce::Slider::LinearVertical, juce::Slider::NoTextBox),
        rotary(juce::Slider::Rotary, juce::Slider::NoTextBox);
    vertical.setSize(20, 100);
    rotary.setSize(40, 40);
    // A vertical linear slider keeps its whole area for the track. The rotary one gets empty
    // rectangles for both slider and text box, although its component is 40 by 40.
    EXPECT_EQ(skin().getSliderLayout(vertical).sliderBounds, juce::Rectangle<int>(0, 0, 20, 100));
    EXPECT_TRUE(skin().getSliderLayout(rotary).sliderBounds.isEmpty());
    EXPECT_TRUE(skin().getSliderLayout(rotary).textBoxBounds.isEmpty());
}
