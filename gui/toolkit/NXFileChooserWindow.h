#pragma once
// The product's own file chooser, for displays with no chooser program of their own: the white panel
// with its title, the framework's file browser in the request's mode, OK and Cancel in the footer
// and the close cross. It never enters the framework's modal state; whoever shows it makes it modal
// to the editors. Message thread only.

#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/NXAlertWindow.h"
#include "gui/toolkit/NXPrompter.h"
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class NXFileChooserWindow : public WhiteComponent, public juce::Button::Listener, private juce::FileBrowserListener
{
public:
    explicit NXFileChooserWindow(const NXPrompter::FileRequest& request);
    ~NXFileChooserWindow() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** The file the browser holds now, or a default File when it holds none. */
    juce::File chosenFile() const;

    /** Gets 1 once a file is chosen (after the overwrite question, where there is one), 0 on Cancel. */
    std::function<void(int)> onFinish;
    /** Asks whether file may be replaced; calls replace only on yes. */
    std::function<void(const juce::File& file, std::function<void()> replace)> askOverwrite;

    static constexpr int defaultWidth = 600, defaultHeight = 500;

    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
    std::unique_ptr<FXClickTextButton> okButton, cancelButton;
    std::unique_ptr<FXClickButton> closeButton;

    void buttonClicked(juce::Button* button) override;

private:
    void selectionChanged() override;
    void fileClicked(const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked(const juce::File&) override;
    void browserRootChanged(const juce::File&) override {}
    void confirm();
    void answer(int result);

    juce::String title_;
    bool warnOverwrite_;
};
