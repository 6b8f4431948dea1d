#pragma once
// Every wait for the user (a question, a message, a file, a menu) as an asynchronous request with a
// continuation: this JUCE build has no modal loops. Effects that would follow a modal wait run in
// the continuation, in the same order. A continuation may run after its page has gone: wrap it with
// whileAlive so that it then does nothing. Message thread only.
//
// Pages use NXPrompter::get(); tests install a scripted fake with NXPrompter::ScopedOverride.

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

class NXPrompter
{
public:
    struct FileRequest
    {
        juce::String title;
        juce::File start;
        juce::String patterns = "*";
        bool saving = false;
        bool folders = false;
        /** A save chooser asks before it returns an existing file (off where the caller asks itself). */
        bool warnOverwrite = true;
    };

    virtual ~NXPrompter() = default;

    /** A question with buttons; then gets the index of the button, or -1 when dismissed. */
    virtual void ask(const juce::String& title, const juce::String& message, const juce::StringArray& buttons,
                     std::function<void(int)> then) = 0;
    /** A message with one button; then runs once it is closed. */
    virtual void tell(const juce::String& title, const juce::String& message, std::function<void()> then) = 0;
    /** then gets the chosen file, or a default File when cancelled. */
    virtual void chooseFile(const FileRequest& request, std::function<void(juce::File)> then) = 0;
    /** then gets the chosen item id, or 0 when dismissed. */
    virtual void showMenu(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                          std::function<void(int)> then) = 0;
    /** A context menu at the pointer, in the component's look. */
    void showMenu(const juce::PopupMenu& menu, juce::Component* target, std::function<void(int)> then)
    {
        showMenu(menu, juce::PopupMenu::Options().withTargetComponent(target).withMousePosition(), std::move(then));
    }

    /** The prompter in use: JUCE's dialogs unless a test installed another. */
    static NXPrompter& get();

    /** Installs a prompter for the life of this object. */
    class ScopedOverride
    {
    public:
        explicit ScopedOverride(NXPrompter& replacement);
        ~ScopedOverride();

    private:
        NXPrompter* previous;
    };

    /** A continuation that runs only while page still exists. */
    template <typename Fn> static auto whileAlive(juce::Component* page, Fn next)
    {
        return [safe = juce::Component::SafePointer<juce::Component>(page), next](auto&&... args)
        {
            if (safe != nullptr)
                next(std::forward<decltype(args)>(args)...);
        };
    }

private:
    static NXPrompter*& current();
};
