// The white skin and the dialog panel: colours, fonts by language, window-button places, where a
// tooltip bubble goes and which corner points at the mouse, and the panel's painted bands.
#include "GuiTestSupport.h"
#include "base/NXLocalisedStrings.h"
#include "gui/toolkit/NXAlertWindow.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"

#include <gtest/gtest.h>

using namespace zorvtest;

namespace
{
// The tests write tooltipCorner and read it back through separate calls to this, so they rely on
// each call handing out the same skin object.
NXLookAndFeelWhite& skin()
{
    return NXLookAndFeelWhite::getDefault();
}

// Swaps the process-wide language index for the length of a scope and puts the old one back on
// exit, so later tests do not inherit it. It must be a named local: a temporary would restore the
// language before the next statement ran.
struct ScopedLanguage
{
    // The initialiser list saves the old index before the body overwrites it; reading it in the
    // body after the assignment would save the new one.
    explicit ScopedLanguage(int index) : previous(NXLocalisedStrings::langType_)
    {
        NXLocalisedStrings::langType_ = index;
    }
    ~ScopedLanguage() { NXLocalisedStrings::langType_ = previous; }
    int previous;
};
} // namespace

TEST(WhiteSkin, ColoursAndFontsByLanguage)
{
    EXPECT_EQ(skin().findColour(juce::TooltipWindow::backgroundColourId), juce::Colour(0xffffee8a));
    EXPECT_EQ(skin().findColour(juce::PopupMenu::backgroundColourId), juce::Colour(0xfff6f6f6));
    EXPECT_EQ(skin().findColour(juce::Label::textColourId), juce::Colour(0xff000000));
    EXPECT_EQ(skin().findColour(juce::ScrollBar::thumbColourId), juce::Colour(0xbf000000));
    EXPECT_EQ(skin().findColour(juce::PopupMenu::highlightedBackgroundColourId), juce::Colour(0xffaae2f7))
        << "kept from the image skin";
    EXPECT_EQ(skin().getTextSliderColour(), juce::Colour(0xff006088));
    EXPECT_EQ(skin().getAlertBoxWindowFlags(), 0);

    // Compares typefaces by object identity, so two fonts match when they share one typeface
    // object, whatever their heights. The raw pointer is only compared, not dereferenced.
    const auto face = [](const juce::Font& f) { return f.getTypefacePtr().get(); };
    juce::TextButton button;
    juce::ComboBox box;
    juce::Label label;
    {
        ScopedLanguage english(0);
        EXPECT_EQ(face(skin().getTextButtonFont(button, 20)), face(NXFontInfo::fts()[3]));
        EXPECT_EQ(skin().getTextButtonFont(button, 20).getHeight(), 12.0f);
    }
    {
        // Index 1 moves the button text from face 3 to face 6, while the three fonts in the loop
        // below must stay on face 3.
        ScopedLanguage chinese(1);
        EXPECT_EQ(face(skin().getTextButtonFont(button, 20)), face(NXFontInfo::fts()[6]));
        for (const auto& f : { skin().getPopupMenuFont(), skin().getComboBoxFont(box), skin().getLabelFont(label) })
            EXPECT_EQ(face(f), face(NXFontInfo::fts()[3])) << "menus, combo boxes and labels stay English";
    }
    EXPECT_EQ(face(NXLookAndFeelWhite::titleENFontInfo().getFont()), face(NXFontInfo::fts()[5]));
    EXPECT_EQ(NXLookAndFeelWhite::smallTitleCNFontInfo().getFont().getHeight(), 14.0f);
    EXPECT_EQ(face(NXLookAndFeelWhite::textSliderFontInfo().getFont()), face(NXFontInfo::fts()[1]));
}

TEST(WhiteSkin, WindowButtonsOfNamedAndOtherWindows)
{
    juce::TextButton minimise, maximise, close;
    juce::DocumentWindow cpc("CPC", juce::Colours::white, 0, false);
    cpc.setSize(600, 300);
    // For the window named "CPC" the close button ends at 559 + 26 = 585, which is 15 short of the
    // width of 600. Each further button starts 37 to the left, 26 for the button and 11 for the
    // gap: 522, then 485.
    skin().positionDocumentWindowButtons(cpc, 0, 0, 600, 30, &minimise, &maximise, &close, false);
    EXPECT_EQ(close.getBounds(), juce::Rectangle<int>(559, 22, 26, 26));
    EXPECT_EQ(maximise.getBounds(), juce::Rectangle<int>(522, 22, 26, 26));
    EXPECT_EQ(minimise.getBounds(), juce::Rectangle<int>(485, 22, 26, 26));

    juce::DocumentWindow other("Settings", juce::Colours::white, 0, false);
    // The title area starts at x 10 and is 400 wide, so its right edge is 410. Buttons here are 24
    // wide, as high as the 20 pixel title bar and have no gap. The null pointer stands for a
    // window without a minimise button.
    skin().positionDocumentWindowButtons(other, 10, 0, 400, 20, nullptr, &maximise, &close, false);
    EXPECT_EQ(close.getBounds(), juce::Rectangle<int>(410 - 24, 0, 24, 20));
    EXPECT_EQ(maximise.getBounds(), juce::Rectangle<int>(410 - 48, 0, 24, 20)) << "an absent button takes no room";

    // The skin returns a new button that the caller owns, hence the unique_ptr.
    std::unique_ptr<juce::Button> whiteClose(skin().createDocumentWindowButton(juce::DocumentWindow::closeButton));
    std::unique_ptr<juce::Button> whiteMax(skin().createDocumentWindowButton(juce::DocumentWindow::maximiseButton));
    EXPECT_NE(dynamic_cast<FXClickButton*>(whiteClose.get()), nullptr);
    EXPECT_EQ(whiteMax->getBounds(), juce::Rectangle<int>(0, 0, 26, 26));
}

TEST(WhiteSkin, TooltipBubbleGoesAwayFromTheMouseAndPointsAtIt)
{
    const juce::Rectangle<int> area(0, 0, 1000, 800);
    // Besides returning the bounds, getTooltipBounds stores the chosen corner in tooltipCorner.
    // The corner must therefore be checked before the next call overwrites it.
    const auto atCentre = skin().getTooltipBounds("Reset", { 500, 400 }, area);
    EXPECT_EQ(skin().tooltipCorner, 0);
    EXPECT_EQ(atCentre.getPosition(), juce::Point<int>(504, 410)) << "4 right, 10 down";

    // With the mouse at (995, 795) there is no room to the right or below, so the bubble flips to
    // the other side. Its right edge lands at 983 and its bottom edge at 789, and the corner
    // becomes 3, the bottom right.
    const auto nearCorner = skin().getTooltipBounds("Reset the whole chord bank", { 995, 795 }, area);
    EXPECT_EQ(skin().tooltipCorner, 3);
    EXPECT_EQ(nearCorner.getRight(), 995 - 12);
    EXPECT_EQ(nearCorner.getBottom(), 795 - 6);
    // The mouse at x 990 lies far outside this 120 by 40 area, so placing the bubble by the mouse
    // alone would leave it out of sight.
    const auto squeezed = skin().getTooltipBounds("Reset the whole chord bank", { 990, 20 }, { 0, 0, 120, 40 });
    EXPECT_TRUE(juce::Rectangle<int>(0, 0, 120, 40).contains(squeezed)) << "pulled inside the area";

    // 360 characters, far too long for one line within the 400 pixel limit, so the layout has to
    // wrap.
    const auto longText = juce::String::repeatedString("strum ", 60);
    EXPECT_LE(NXLookAndFeelWhite::layoutTooltipText(longText, juce::Colours::black).getWidth(), 400.0f);
    EXPECT_GT(NXLookAndFeelWhite::layoutTooltipText(longText, juce::Colours::black).getNumLines(), 1);

    // The pointer's tip is the corner nearest the mouse; the opposite corner stays clear.
    for (int corner : { 0, 3 })
    {
        // drawTooltip takes no corner argument and reads this member, so the test sets it by hand
        // in place of a getTooltipBounds call.
        skin().tooltipCorner = corner;
        const auto bubble = render(120, 60, [](juce::Graphics& g) { skin().drawTooltip(g, "Tip", 120, 60); });
        // The two probes mirror each other in the 120 by 60 image: (119 - 2, 59 - 2) is (117, 57).
        // Swapping them with the corner checks that the whole shape turns round.
        const auto tip = corner == 0 ? juce::Point<int>(2, 2) : juce::Point<int>(117, 57);
        const auto far = corner == 0 ? juce::Point<int>(117, 57) : juce::Point<int>(2, 2);
        EXPECT_TRUE(near(bubble.getPixelAt(tip.x, tip.y), juce::Colour(0xffffee8a), 40)) << corner;
        EXPECT_EQ(bubble.getPixelAt(far.x, far.y).getAlpha(), 0) << corner;
        EXPECT_TRUE(near(bubble.getPixelAt(60, 10), juce::Colour(0xffffee8a))) << corner;
    }
}

TEST(WhitePanel, DrawsHeaderAndFooterBandsOnAWhiteBody)
{
    WhiteComponent panel(nullptr, true);
    panel.setSize(200, 160);
    // A snapshot paints the component into an image, so the panel needs no window on the desktop.
    const auto shot = panel.createComponentSnapshot(panel.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(near(shot.getPixelAt(100, 80), juce::Colours::white));
    const auto header = shot.getPixelAt(100, 30);
    // The band is held between two limits instead of to one exact grey: darker than 0xe8 sets it
    // apart from the white body, lighter than 0xd0 keeps it pale.
    EXPECT_LT(header.getRed(), 0xe8);
    EXPECT_GT(header.getRed(), 0xd0);
    EXPECT_EQ(header.getRed(), header.getBlue()) << "grey";
    EXPECT_LT(shot.getPixelAt(100, 155).getAlpha(), 128) << "outside the body: only the shadow";
    EXPECT_LT(shot.getPixelAt(100, 140).getRed(), 0xe8) << "the footer band";

    WhiteComponent tiny(nullptr, true);
    // Smaller than the header's own extent, which runs from y 11 to y 59. The path must not shrink
    // or turn over with the panel.
    tiny.setSize(20, 20);
    EXPECT_EQ(tiny.headerPath.getBounds().getY(), 11.0f) << "the fixed points stay where they are";
    EXPECT_EQ(tiny.headerPath.getBounds().getBottom(), 59.0f);
    // Nothing is compared here; the call makes the panel paint at a size where its shapes reach
    // past its bounds.
    tiny.createComponentSnapshot(tiny.getLocalBounds());
}

TEST(WhitePanel, DraggingThePanelMovesItsWindow)
{
    juce::Component window;
    window.setBounds(100, 100, 300, 200);
    WhiteComponent panel(&window, false);
    window.addAndMakeVisible(panel);
    panel.setBounds(window.getLocalBounds());
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // Builds an event at a position relative to the panel, with the press point fixed at (50, 50)
    // as a real drag would report it.
    auto at = [&](float x, float y)
    {
        return juce::MouseEvent(source, { x, y }, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                &panel, &panel, juce::Time::getCurrentTime(), { 50.0f, 50.0f },
                                juce::Time::getCurrentTime(), 1, false);
    };
    panel.mouseDown(at(50.0f, 50.0f));
    // The pointer has moved by (30, 10) since the press, so the window goes from (100, 100) to
    // (130, 110). The panel keeps its place inside the window, because what moves is the component
    // given to its constructor.
    panel.mouseDrag(at(80.0f, 60.0f));
    EXPECT_EQ(window.getPosition(), juce::Point<int>(130, 110));
    EXPECT_EQ(panel.getPosition(), juce::Point<int>(0, 0));
}
