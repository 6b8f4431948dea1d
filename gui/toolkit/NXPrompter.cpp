/*
 * Puts questions, notices, file choices and menus to the user without blocking: each call returns
 * at once and the outcome arrives later in a callback, which may be empty. Alerts and the built-in
 * file chooser go through NXEditorModal, whose finish carries a window's result to the answer;
 * platform choosers and menus use JUCE's own asynchronous calls. Callers reach the prompter
 * through one shared pointer, which a scoped override swaps and puts back.
 */
#include "gui/toolkit/NXPrompter.h"
#include "gui/toolkit/NXAlertWindow.h"
#include "gui/toolkit/NXEditorModal.h"
#include "gui/toolkit/NXFileChooserWindow.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include <memory>

namespace
{
/** JUCE's own dialogs, shown modal to the editors. */
class NXJucePrompter : public NXPrompter
{
public:
    void ask(const juce::String& title, const juce::String& message, const juce::StringArray& buttons,
             std::function<void(int)> then) override
    {
        if (buttons.size() <= 2)
        {
            // The product's own alert window, through the white skin: OK returns 1, Cancel, Escape and
            // the cross beside Cancel 0. With one button every way out means that button.
            auto* associated = &NXAlertWindowComponentWhite::getDefault();
            const bool twoButtons = buttons.size() == 2;
            std::unique_ptr<juce::AlertWindow> window(associated->getLookAndFeel().createAlertWindow(
                title, message, buttons[0], buttons[1], {}, juce::MessageBoxIconType::NoIcon, twoButtons ? 2 : 1,
                associated));
            showAlert(std::move(window),
                      [then, twoButtons](int result)
                      {
                          // The callback gets a button index: with two buttons, OK's 1 becomes 0
                          // and a cancel's 0 becomes 1; with one button it is always 0.
                          if (then)
                              then(twoButtons && result == 0 ? 1 : 0);
                      });
            return;
        }
        auto window = std::make_unique<juce::AlertWindow>(title, message, juce::MessageBoxIconType::NoIcon);
        // Button i returns i + 1, so that 0 (the window closed otherwise) stays "dismissed".
        for (int i = 0; i < buttons.size(); ++i)
            window->addButton(buttons[i], i + 1);
        showAlert(std::move(window),
                  [then](int result)
                  {
                      // Of three buttons the second returns 2 and arrives as index 1; a
                      // dismissal's 0 arrives as -1.
                      if (then)
                          then(result - 1);
                  });
    }

    void tell(const juce::String& title, const juce::String& message, std::function<void()> then) override
    {
        // With a single button the index says nothing, so it is dropped and every way out runs the
        // callback.
        ask(title, message, { TRANS("OK") },
            [then](int)
            {
                if (then)
                    then();
            });
    }

    void chooseFile(const FileRequest& request, std::function<void(juce::File)> then) override
    {
        // A chooser program runs in a process of its own; without one the framework's chooser would
        // enter its modal state, so the product shows its own.
        if (!juce::FileChooser::isPlatformDialogAvailable())
            return chooseInWindow(request, std::move(then));
        auto chooser = std::make_shared<juce::FileChooser>(request.title, request.start, request.patterns);
        int flags = request.saving ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode;
        if (request.saving && request.warnOverwrite)
            flags |= juce::FileBrowserComponent::warnAboutOverwriting;
        flags |= request.folders ? juce::FileBrowserComponent::canSelectDirectories
                                 : juce::FileBrowserComponent::canSelectFiles;
        // The chooser lives until its callback has run.
        chooser->launchAsync(flags,
                             [chooser, then](const juce::FileChooser& done)
                             {
                                 // A cancelled chooser still calls back, with an empty File, so
                                 // callers must check the file before using it.
                                 if (then)
                                     then(done.getResult());
                             });
    }

    void showMenu(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                  std::function<void(int)> then) override
    {
        // showMenuAsync is not const, so it runs on a copy of the caller's menu.
        juce::PopupMenu shown(menu);
        shown.showMenuAsync(options,
                            [then](int result)
                            {
                                if (then)
                                    then(result);
                            });
    }

private:
    /** Shows an alert modal to the editors; answer gets the result of its first way out. */
    static void showAlert(std::unique_ptr<juce::AlertWindow> window, std::function<void(int)> answer)
    {
        // Taken before the move, which leaves the unique_ptr null.
        auto* alert = window.get();
        auto& modal = NXEditorModal::show(std::move(window), std::move(answer));
        const auto done = [&modal](int result) { modal.finish(result); };
        // An NXAlertWindow reports its result itself. On a plain AlertWindow the click handlers
        // are replaced, so that a click ends the modal with the button's command ID, the value
        // given to addButton.
        if (auto* own = dynamic_cast<NXAlertWindow*>(alert))
            own->onFinish = done;
        else
            for (auto* child : alert->getChildren())
                if (auto* button = dynamic_cast<juce::Button*>(child))
                    button->onClick = [done, button] { done(button->getCommandID()); };
    }

    void chooseInWindow(const FileRequest& request, std::function<void(juce::File)> then)
    {
        auto window = std::make_unique<NXFileChooserWindow>(request);
        // The answer below reads the chosen file through this reference, so the window must still
        // exist when the answer runs.
        auto& chooser = *window;
        // Only index 0, Overwrite, goes on to replace; Cancel, Escape and the cross all arrive as
        // 1 and leave the file alone.
        chooser.askOverwrite = [this](const juce::File& file, std::function<void()> replace)
        {
            ask(TRANS("File already exists"),
                TRANS("There's already a file called: FLNM").replace("FLNM", file.getFullPathName()) + "\n\n" +
                    TRANS("Are you sure you want to overwrite it?"),
                { TRANS("Overwrite"), TRANS("Cancel") },
                [replace](int button)
                {
                    if (button == 0)
                        replace();
                });
        };
        auto& modal = NXEditorModal::show(std::move(window),
                                          [&chooser, then](int result)
                                          {
                                              if (then)
                                                  then(result == 1 ? chooser.chosenFile() : juce::File());
                                          });
        // Can only be set once show has returned the modal it ends.
        chooser.onFinish = [&modal](int result) { modal.finish(result); };
    }
};
} // namespace

// Returns the pointer by reference so that an override can assign it; until then it points to the
// JUCE prompter, built on first use.
NXPrompter*& NXPrompter::current()
{
    static NXJucePrompter juceDialogs;
    static NXPrompter* inUse = &juceDialogs;
    return inUse;
}

NXPrompter& NXPrompter::get()
{
    return *current();
}

// Keeps the prompter in use before replacing it, so overrides nest and must end in reverse order.
// The replacement is not owned and has to outlive the override.
NXPrompter::ScopedOverride::ScopedOverride(NXPrompter& replacement) : previous(current())
{
    current() = &replacement;
}

NXPrompter::ScopedOverride::~ScopedOverride()
{
    current() = previous;
}
