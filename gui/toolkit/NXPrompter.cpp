#include "gui/toolkit/NXPrompter.h"
#include "gui/toolkit/NXAlertWindow.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "gui/toolkit/NXModalShield.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <vector>

namespace
{
/** The plug-in editor within a desktop window, if there is one. */
juce::Component* editorIn(juce::Component& window)
{
    if (dynamic_cast<juce::AudioProcessorEditor*>(&window) != nullptr)
        return &window;
    for (auto* child : window.getChildren())
        if (auto* editor = editorIn(*child))
            return editor;
    return nullptr;
}

/** A question or a message modal to the plug-in editors on the desktop, not through the framework's
    global modal state: a VST2 wrapper asked to close its editor while a component is modal defers
    deleting it, and a host that then removes the plug-in deletes that editor on its own thread while
    the plug-in's message thread is still painting it. */
class EditorModalAlert
{
public:
    /** Shows window, gives answer the result of its first way out, then lets the window go. */
    static void show(std::unique_ptr<juce::AlertWindow> window, std::function<void(int)> answer)
    {
        auto* alert = new EditorModalAlert(std::move(window), std::move(answer));
        alert->window_->setVisible(true);
        alert->window_->toFront(true);
    }

private:
    EditorModalAlert(std::unique_ptr<juce::AlertWindow> window, std::function<void(int)> answer)
        : window_(std::move(window)), answer_(std::move(answer))
    {
        const auto done = [this](int result) { finish(result); };
        if (auto* own = dynamic_cast<NXAlertWindow*>(window_.get()))
            own->onFinish = done;
        else
            for (auto* child : window_->getChildren())
                if (auto* button = dynamic_cast<juce::Button*>(child))
                    button->onClick = [done, button] { done(button->getCommandID()); };
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* editor = editorIn(*desktop.getComponent(i)))
                shields_.push_back(std::make_unique<NXModalShield>(*editor, *window_));
    }

    void finish(int result)
    {
        if (finished_)
            return;
        finished_ = true;
        shields_.clear();
        window_->setVisible(false);
        // The answer may come from one of the window's own buttons: it goes once that click has returned.
        juce::MessageManager::callAsync([this] { delete this; });
        if (answer_)
            answer_(result);
    }

    std::unique_ptr<juce::AlertWindow> window_;
    std::function<void(int)> answer_;
    std::vector<std::unique_ptr<NXModalShield>> shields_;
    bool finished_ = false;
};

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
                title, message, buttons[0], buttons[1], {}, juce::MessageBoxIconType::NoIcon, twoButtons ? 2 : 1, associated));
            EditorModalAlert::show(std::move(window), [then, twoButtons](int result)
            {
                if (then)
                    then(twoButtons && result == 0 ? 1 : 0);
            });
            return;
        }
        auto window = std::make_unique<juce::AlertWindow>(title, message, juce::MessageBoxIconType::NoIcon);
        // Button i returns i + 1, so that 0 (the window closed otherwise) stays "dismissed".
        for (int i = 0; i < buttons.size(); ++i)
            window->addButton(buttons[i], i + 1);
        EditorModalAlert::show(std::move(window), [then](int result) { if (then) then(result - 1); });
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
