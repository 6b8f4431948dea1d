#include "gui/toolkit/NXEditorModal.h"
#include <algorithm>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
/** The plug-in editor within a desktop window, if there is one. */
juce::Component* editorWithin(juce::Component& window)
{
    if (dynamic_cast<juce::AudioProcessorEditor*>(&window) != nullptr)
        return &window;
    for (auto* child : window.getChildren())
        if (auto* editor = editorWithin(*child))
            return editor;
    return nullptr;
}
} // namespace

NXEditorModal& NXEditorModal::show(std::unique_ptr<juce::Component> window, std::function<void(int)> answer)
{
    auto* modal = new NXEditorModal(std::move(window), std::move(answer));
    auto& shown = *modal->window_;
    if (!shown.isOnDesktop())
        shown.addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    shown.setVisible(true);
    shown.toFront(true);
    return *modal;
}

NXEditorModal::NXEditorModal(std::unique_ptr<juce::Component> window, std::function<void(int)> answer)
    : window_(std::move(window)), answer_(std::move(answer))
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* editor = editorWithin(*desktop.getComponent(i)))
        {
            editors_.emplace_back(editor);
            editor->addComponentListener(this);
            shields_.push_back(std::make_unique<NXModalShield>(*editor, *window_));
        }
    for (auto* other : open())
        shields_.push_back(std::make_unique<NXModalShield>(*other->window_, *window_));
    open().push_back(this);
}

NXEditorModal::~NXEditorModal()
{
    // The shields belong to windows that may still be on the screen: they go before this window.
    shields_.clear();
    window_.reset();
}

std::vector<NXEditorModal*>& NXEditorModal::open()
{
    static std::vector<NXEditorModal*> modals;
    return modals;
}

void NXEditorModal::finish(int result)
{
    if (finished_)
        return;
    finished_ = true;
    auto& modals = open();
    modals.erase(std::remove(modals.begin(), modals.end(), this), modals.end());
    for (auto& editor : editors_)
        if (editor != nullptr)
            editor->removeComponentListener(this);
    shields_.clear();
    window_->setVisible(false);
    // The answer may come from one of the window's own buttons: it goes once that click has returned.
    juce::MessageManager::callAsync([this] { delete this; });
    if (answer_)
        answer_(result);
}

void NXEditorModal::componentBeingDeleted(juce::Component& editor)
{
    editors_.erase(std::remove_if(editors_.begin(), editors_.end(),
                                  [&](const auto& held) { return held == nullptr || held.getComponent() == &editor; }),
                   editors_.end());
    // The host closed the last window this one was modal to: nothing is left to answer for.
    if (editors_.empty())
        finish(0);
}
