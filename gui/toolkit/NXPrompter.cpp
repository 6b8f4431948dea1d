#include "gui/toolkit/NXPrompter.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"

namespace
{
/** JUCE's own dialogs, entered asynchronously. */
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
            auto done = juce::ModalCallbackFunction::create([then, twoButtons](int result)
            {
                if (then)
                    then(twoButtons && result == 0 ? 1 : 0);
            });
            if (twoButtons)
                juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::NoIcon, title, message, buttons[0], buttons[1], associated, done);
            else
                juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::NoIcon, title, message, buttons[0], associated, done);
            return;
        }
        auto* window = new juce::AlertWindow(title, message, juce::MessageBoxIconType::NoIcon);
        // Button i returns i + 1, so that 0 (the window closed otherwise) stays "dismissed".
        for (int i = 0; i < buttons.size(); ++i)
            window->addButton(buttons[i], i + 1);
        window->enterModalState(true, juce::ModalCallbackFunction::create([then](int result) { if (then) then(result - 1); }), true);
    }

    void tell(const juce::String& title, const juce::String& message, std::function<void()> then) override
    {
        ask(title, message, { TRANS("OK") }, [then](int) { if (then) then(); });
    }

    void chooseFile(const FileRequest& request, std::function<void(juce::File)> then) override
    {
        auto chooser = std::make_shared<juce::FileChooser>(request.title, request.start, request.patterns);
        int flags = request.saving ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode;
        if (request.saving && request.warnOverwrite)
            flags |= juce::FileBrowserComponent::warnAboutOverwriting;
        flags |= request.folders ? juce::FileBrowserComponent::canSelectDirectories : juce::FileBrowserComponent::canSelectFiles;
        // The chooser lives until its callback has run.
        chooser->launchAsync(flags, [chooser, then](const juce::FileChooser& done) { if (then) then(done.getResult()); });
    }

    void showMenu(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void(int)> then) override
    {
        juce::PopupMenu shown(menu);
        shown.showMenuAsync(options, [then](int result) { if (then) then(result); });
    }
};
} // namespace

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

NXPrompter::ScopedOverride::ScopedOverride(NXPrompter& replacement) : previous(current())
{
    current() = &replacement;
}

NXPrompter::ScopedOverride::~ScopedOverride()
{
    current() = previous;
}
