// The product's alert box and white dialog window on a real desktop: the alert JUCE builds through
// the white skin, its layout and keys and what each way out answers; a white window closed with its
// cross and shown again looks the same.
#include "WindowTestSupport.h"
#include "gui/toolkit/NXAlertWindow.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "gui/toolkit/NXPrompter.h"

#include <gtest/gtest.h>
#include <optional>

using namespace zorvtest;

namespace
{
/** The alert on screen now, or null. */
NXAlertWindow* shownAlert()
{
    return desktopWindowOf<NXAlertWindow>();
}

/** Asks through the production prompter and returns the answer given by `act` on the alert. */
std::optional<int> answerWith(int buttons, const std::function<void(NXAlertWindow&)>& act)
{
    std::optional<int> answer;
    juce::StringArray labels { "Yes", "No" };
    labels.removeRange(buttons, 2);
    NXPrompter::get().ask("Replace", "A preset of this name exists. Replace it?", labels, [&](int i) { answer = i; });
    runFor(150);
    auto* alert = shownAlert();
    EXPECT_NE(alert, nullptr) << "the product's alert window";
    if (alert == nullptr)
        return {};
    // Not the framework's modal state: a plug-in wrapper must be able to close the editor at once.
    EXPECT_EQ(juce::Component::getNumCurrentlyModalComponents(), 0);
    act(*alert);
    for (int i = 0; i < 50 && !answer; ++i)
        runFor(10);
    runFor(20); // the window goes once the click that answered has returned
    return answer;
}
} // namespace

TEST(AlertWindow, LayoutKeysAndAnswersOfOneAndTwoButtons)
{
    std::optional<int> seen;
    std::optional<int> answer =
        answerWith(1,
                   [&](NXAlertWindow& alert)
                   {
                       EXPECT_EQ(alert.getWidth(), 460);
                       EXPECT_EQ(alert.getHeight(), 180);
                       EXPECT_EQ(alert.cancelButton, nullptr);
                       EXPECT_EQ(alert.okButton->getBounds(), juce::Rectangle<int>(350, 138, 90, 20));
                       EXPECT_EQ(alert.closeButton->getBounds(), juce::Rectangle<int>(419, 23, 26, 26));
                       EXPECT_EQ(alert.okButton->getButtonText(), "OK");
                       EXPECT_TRUE(alert.isOnDesktop());

                       // Pixels: the OK picture and its text stand out from the dialog's background.
                       // The first window of the process may take a while to be mapped and painted on a loaded machine.
                       const auto screen = alert.getScreenBounds();
                       const auto painted = [](const juce::Image& image)
                       { return image.isValid() && near(image.getPixelAt(230, 122), juce::Colour(0xfff6f6f6)); };
                       const auto shot = screenshotWhen(screen, painted);
                       ASSERT_TRUE(shot.isValid());
                       const auto background = shot.getPixelAt(230, 122); // between the message and the buttons
                       EXPECT_TRUE(near(background, juce::Colour(0xfff6f6f6))) << background.toDisplayString(true);
                       int differing = 0;
                       for (int y = 138; y < 158; ++y)
                           for (int x = 350; x < 440; ++x)
                               differing += near(shot.getPixelAt(x, y), background, 8) ? 0 : 1;
                       EXPECT_GT(differing, 90 * 20 / 2) << "OK is drawn";
                       EXPECT_FALSE(alert.keyPressed(juce::KeyPress('x'))) << "other keys are not used";
                       EXPECT_TRUE(alert.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
                   });
    EXPECT_EQ(answer, 0) << "Return: OK";
    EXPECT_EQ(shownAlert(), nullptr);

    struct Case
    {
        const char* way;
        std::function<void(NXAlertWindow&)> act;
        int answer; // prompter button index: 0 = "Yes", 1 = "No"
    };
    const Case cases[] = {
        { "Return", [](NXAlertWindow& a) { a.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); }, 0 },
        { "Escape", [](NXAlertWindow& a) { a.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); }, 1 },
        { "Cancel", [](NXAlertWindow& a) { a.cancelButton->triggerClick(); }, 1 },
        { "close cross", [](NXAlertWindow& a) { a.closeButton->triggerClick(); }, 1 },
    };
    for (const auto& c : cases)
    {
        const auto got =
            answerWith(2,
                       [&](NXAlertWindow& alert)
                       {
                           ASSERT_NE(alert.cancelButton, nullptr);
                           EXPECT_EQ(alert.okButton->getBounds(), juce::Rectangle<int>(250, 138, 90, 20));
                           EXPECT_EQ(alert.cancelButton->getBounds(), juce::Rectangle<int>(350, 138, 90, 20));
                           c.act(alert);
                       });
        EXPECT_EQ(got, c.answer) << c.way;
    }
    EXPECT_EQ(answerWith(1, [](NXAlertWindow& a) { a.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); }), 0)
        << "one button: Escape closes it";
    EXPECT_EQ(shownAlert(), nullptr);
}

TEST(WhiteWindow, ClosedByItsCrossHidesAndShowsTheSameAgain)
{
    NXWindowWhite window("Settings");
    WhiteComponent panel(&window, true);
    window.setContentNonOwned(&panel, false);
    window.setBounds(120, 120, 360, 240);
    window.setVisible(true);
    const auto area = window.getScreenBounds();
    const auto before = screenshotOnceDrawn(window, area);
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(0, 0, 360, 240)) << "the content covers the window";
    ASSERT_TRUE(before.isValid());

    auto* cross = window.getCloseButton();
    ASSERT_NE(cross, nullptr);
    EXPECT_NE(dynamic_cast<FXClickButton*>(cross), nullptr);
    cross->triggerClick();
    runFor(150);
    EXPECT_FALSE(window.isVisible());

    window.setVisible(true);
    const auto differing = [&](const juce::Image& after)
    {
        int count = 0;
        for (int y = 0; y < before.getHeight(); ++y)
            for (int x = 0; x < before.getWidth(); ++x)
                count += near(before.getPixelAt(x, y), after.getPixelAt(x, y), 8) ? 0 : 1;
        return count;
    };
    const int budget = before.getWidth() * before.getHeight() / 200;
    // The window paints itself again when it is shown: nothing here asks it to.
    const auto after = screenshotWhen(area, [&](const juce::Image& shot) { return differing(shot) <= budget; });
    ASSERT_TRUE(after.isValid());
    EXPECT_LE(differing(after), budget) << "within 0.5 %";
    window.clearContentComponent();
}
