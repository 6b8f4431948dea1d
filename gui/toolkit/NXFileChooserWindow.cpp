/*
 * Runs a file or folder chooser built around JUCE's file browser, with its own title, buttons and
 * field colours. Browser events keep the OK button in step with the selection; OK and a double
 * click both lead to confirm, which may ask about overwriting first. Each outcome ends in answer,
 * which passes 1 for a confirmed choice or 0 for a dismissal to onFinish. The result carries no
 * path: chosenFile reads that from the browser.
 */
#include "gui/toolkit/NXFileChooserWindow.h"
#include "base/NXLocalisedStrings.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "gui/toolkit/NXPalette.h"

#include <BinaryData.h>

namespace
{
// Combines one flag for opening or saving with one for files or folders, so a request for folders
// cannot select files.
int browserFlags(const NXPrompter::FileRequest& request)
{
    return (request.saving ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode) |
           (request.folders ? juce::FileBrowserComponent::canSelectDirectories
                            : juce::FileBrowserComponent::canSelectFiles);
}
/** The skin draws its text fields bare (its pages frame them in pictures); the browser's name field
    has no picture, so it is drawn as a field: its ground and a frame, lit while it is typed in. */
struct FieldLook : NXLookAndFeelWhite
{
    void fillTextEditorBackground(juce::Graphics& g, int, int, juce::TextEditor& editor) override
    {
        g.fillAll(editor.findColour(juce::TextEditor::backgroundColourId));
    }
    void drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override
    {
        // The frame is lit when the editor or a child of it has the focus, except in a read-only
        // editor, which cannot be typed in.
        const bool typing = editor.hasKeyboardFocus(true) && !editor.isReadOnly();
        g.setColour(
            editor.findColour(typing ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
        g.drawRect(0, 0, width, height, 1);
    }

    // One instance serves all the editors. An editor does not own its look-and-feel, so the object
    // has to outlive it, which a static does for the windows' lifetime.
    static FieldLook& get()
    {
        static FieldLook look;
        return look;
    }
};

/** The browser's fields and its go-up arrow in the panel's dark-on-light colours: the skin's own
    field colours are those of its dark pages. */
void paintDarkOnLight(juce::Component& component)
{
    constexpr juce::uint32 text = NXPalette::White::title, field = NXPalette::White::field,
                           outline = NXPalette::White::fieldOutline, typing = NXPalette::accentBlue;
    if (auto* box = dynamic_cast<juce::ComboBox*>(&component))
        for (const auto& [id, colour] : { std::pair { juce::ComboBox::textColourId, text },
                                          { juce::ComboBox::backgroundColourId, field },
                                          { juce::ComboBox::outlineColourId, outline },
                                          { juce::ComboBox::arrowColourId, text } })
            box->setColour(id, juce::Colour(colour));
    if (auto* label = dynamic_cast<juce::Label*>(&component))
        label->setColour(juce::Label::textColourId, juce::Colour(text));
    if (auto* editor = dynamic_cast<juce::TextEditor*>(&component))
    {
        for (const auto& [id, colour] : { std::pair { juce::TextEditor::textColourId, text },
                                          { juce::TextEditor::backgroundColourId, field },
                                          { juce::TextEditor::outlineColourId, outline },
                                          { juce::TextEditor::focusedOutlineColourId, typing } })
            editor->setColour(id, juce::Colour(colour));
        // Setting the text colour affects text inserted later; what the field already holds has to
        // be recoloured separately.
        editor->applyColourToAllText(juce::Colour(text));
        editor->setLookAndFeel(&FieldLook::get());
    }
    if (auto* button = dynamic_cast<juce::DrawableButton*>(&component))
        if (auto* arrow = dynamic_cast<juce::DrawablePath*>(button->getNormalImage()))
            arrow->setFill(juce::Colour(text));
    for (auto* child : component.getChildren())
        paintDarkOnLight(*child);
}
} // namespace

// The browser keeps a pointer to the filter, so the filter must live as long as the browser does.
// The overwrite question is armed for saving requests alone, whatever an opening request asks for.
NXFileChooserWindow::NXFileChooserWindow(const NXPrompter::FileRequest& request)
    : WhiteComponent(this, true),
      filter(request.folders ? juce::String() : request.patterns, request.folders ? "*" : juce::String(), {}),
      browser(browserFlags(request), request.start, &filter, nullptr), title_(request.title),
      warnOverwrite_(request.saving && request.warnOverwrite)
{
    setName(request.title);
    setOpaque(needsOpaqueWindows());
    setLookAndFeel(&NXLookAndFeelWhite::getDefault());
    backgroundColour = juce::Colour(NXPalette::White::panel);
    addAndMakeVisible(browser);
    paintDarkOnLight(browser);
    browser.addListener(this);

    // Makes a footer button that this window listens to. The window shows the button without
    // owning it, so the caller must keep the returned pointer.
    const auto textButton = [this](const juce::String& text, const juce::KeyPress& shortcut)
    {
        auto b =
            std::make_unique<FXClickTextButton>(this, BinaryData::AlertButton_png, BinaryData::AlertButton_pngSize);
        b->setButtonText(text);
        b->addShortcut(shortcut);
        addAndMakeVisible(*b);
        return b;
    };
    okButton = textButton(TRANS("OK"), juce::KeyPress(juce::KeyPress::returnKey));
    cancelButton = textButton(TRANS("Cancel"), juce::KeyPress(juce::KeyPress::escapeKey));
    closeButton = std::make_unique<FXClickButton>(this, BinaryData::WindowCloseWhite_png,
                                                  BinaryData::WindowCloseWhite_pngSize, true);
    closeButton->glowImage_ =
        juce::ImageCache::getFromMemory(BinaryData::WindowButtonOverlay_png, BinaryData::WindowButtonOverlay_pngSize);
    addAndMakeVisible(*closeButton);

    // Sets the first state of the OK button, which must exist by now. The size comes next because
    // setSize calls resized, and that uses all three buttons.
    selectionChanged();
    setSize(defaultWidth, defaultHeight);
    // Centring works from the current size, so it follows setSize. With no primary display the
    // window keeps its position.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        setCentrePosition(display->userArea.getCentre());
}

NXFileChooserWindow::~NXFileChooserWindow()
{
    browser.removeListener(this);
    setLookAndFeel(nullptr);
}

void NXFileChooserWindow::paint(juce::Graphics& g)
{
    WhiteComponent::paint(g);
    const auto& title = NXLocalisedStrings::langType_ == 1 ? NXLookAndFeelWhite::titleCNFontInfo()
                                                           : NXLookAndFeelWhite::titleENFontInfo();
    g.setFont(title.getFont());
    g.setColour(juce::Colour(NXLookAndFeelWhite::titleColour_));
    // The title starts at 25 and ends at the width less 55, which leaves 14 px before the close
    // button; a longer title is cut with an ellipsis.
    g.drawText(title_, 25, 25, getWidth() - 80, 18, juce::Justification::centredLeft, true);
}

void NXFileChooserWindow::resized()
{
    WhiteComponent::resized();
    const int w = getWidth(), h = getHeight();
    // Between the header band and the footer, the panel's margins on either side.
    browser.setBounds(21, 67, w - 42, h - 67 - 62);
    okButton->setBounds(w - 211, h - 42, 90, 20);
    cancelButton->setBounds(w - 111, h - 42, 90, 20);
    closeButton->setBounds(w - 41, 22, 26, 26);
}

// An invalid selection gives an empty File, so callers can tell it from a real choice.
juce::File NXFileChooserWindow::chosenFile() const
{
    return browser.currentFileIsValid() ? browser.getSelectedFile(0) : juce::File();
}

// Every button other than OK, so both Cancel and the close button, dismisses the window with 0.
void NXFileChooserWindow::buttonClicked(juce::Button* button)
{
    if (button == okButton.get())
        confirm();
    else
        answer(0);
}

void NXFileChooserWindow::selectionChanged()
{
    okButton->setEnabled(browser.currentFileIsValid());
}

void NXFileChooserWindow::fileDoubleClicked(const juce::File&)
{
    // Brings the OK button up to date first, so that the test below judges the file just clicked
    // and not an earlier selection.
    selectionChanged();
    if (okButton->isEnabled())
        confirm();
}

// Checks the selection again instead of relying on the button's state. The answer is 1 at once
// unless the overwrite warning is armed, the choice is an existing file and an askOverwrite
// callback is set; a folder of that name raises no question.
void NXFileChooserWindow::confirm()
{
    if (!browser.currentFileIsValid())
        return;
    const auto file = chosenFile();
    if (!warnOverwrite_ || !file.existsAsFile() || !askOverwrite)
        return answer(1);
    // The reply may come after this window has gone, so the callback holds a SafePointer, which
    // turns null on deletion, and then does nothing.
    askOverwrite(file,
                 [safe = juce::Component::SafePointer<NXFileChooserWindow>(this)]
                 {
                     if (safe != nullptr)
                         safe->answer(1);
                 });
}

// Does not close the window itself; that is left to whoever set onFinish. Without a handler the
// result is dropped.
void NXFileChooserWindow::answer(int result)
{
    if (onFinish)
        onFinish(result);
}
