// The editor's reactions: page switching with its slides, the two desktop windows, the sample-set
// choice, control values and host gestures, and the controller's refreshes. Message thread only.
#include "base/KRLocalPluginController.h"
#include "base/LocalAppInfo.h"
#include "gui/pages/ParameterGesture.h"
#include "gui/pages/riff/NXRiffMapV2.h"
#include "gui/pages/riff/NXRiffPanelV2.h"
#include "gui/pages/strum/KRStrumPanelV1.h"
#include "gui/pages/tab/NXTabPanelV1.h"
#include "gui/toolkit/FXLabel.h"
#include "gui/toolkit/NXIndexButton.h"
#include "gui/toolkit/NXKnob.h"
#include "gui/toolkit/NXLabel.h"
#include "gui/toolkit/NXMeters.h"
#include "gui/toolkit/NXMidiKeyboard.h"
#include "gui/toolkit/NXPrompter.h"
#include "gui/toolkit/NXSimpleComboBox.h"
#include "gui/toolkit/NXStateButton.h"
#include "gui/toolkit/NXString.h"
#include "gui/toolkit/NXTextSlider.h"
#include "gui/toolkit/NXTuner.h"
#include "music/NXRiffer.h"
#include "params/NXParam.h"
#include "params/QOMParamIds.h"
#include "shell/Zorv3AudioProcessor.h"
#include "shell/Zorv3AudioProcessorEditor.h"

// --- Pages ------------------------------------------------------------------------------------

void Zorv3AudioProcessorEditor::showPage(int index)
{
    // Stored before the early return below, so the name is written even when the requested page is
    // already the one showing.
    parameterList.pageName = pageNames[index];
    auto* chosen = page(index);
    if (chosen == currentPage)
        return;
    // Both facts about the old page are taken before currentPage changes. OpenGL has to be
    // switched off only when the effects page is the one being left and was built with it.
    auto* old = currentPage;
    const bool leavingFx = old == fxPage.get() && fxPage->isBuiltWithOpenGL();

    // The amp page is the exception to the sliding. It fills the whole window instead of the lower
    // half, so the old page is hidden at once, nothing is animated and no leaving page is
    // recorded.
    if (index == ampIndex)
    {
        old->setVisible(false);
        ampPage->setBounds(getLocalBounds());
        ampPage->setVisible(true);
        if (leavingFx)
            fxPage->disableOpenGL();
        currentPage = ampPage.get();
        return;
    }

    ampPage->setVisible(false);
    // The new page starts just below the window's bottom edge, at y = 580, so that a slide has
    // somewhere to come from; the branches below either animate it up to y = 290 or put it there
    // directly.
    chosen->setTopLeftPosition(0, editorHeight);
    chosen->setVisible(true);
    // Remembered because a page that slides out can be hidden only when its slide ends, which
    // changeListenerCallback does on the animator's message. The branches without a slide set it
    // back to null.
    leavingPage = old;
    if (leavingFx && openGLEnabled)
        fxPage->disableOpenGL();
    currentPage = chosen;

    const juce::Rectangle<int> lowerHalf { 0, halfHeight, editorWidth, halfHeight };
    // Coming from the amp page there is nothing to slide out: it was hidden above and covered the
    // lower half. The new page simply appears in place.
    if (old == ampPage.get())
    {
        chosen->setBounds(lowerHalf);
        leavingPage = nullptr;
    }
    else if (parameterList.animationOff)
    {
        old->setVisible(false);
        chosen->setBounds(lowerHalf);
        chosen->setVisible(true);
        leavingPage = nullptr;
    }
    else
    {
        // Snapshots slide instead of the pages; they take the display's scale, so without a
        // display (an off-screen window) the pages themselves move.
        const bool proxies = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
        // The two slides run together for 250 ms: the old page from y = 290 down to 580, the new
        // one from 580 up to 290. Both use the same proxy choice, so they move alike.
        animator.animateComponent(old, lowerHalf.withY(editorHeight), 1.0f, slideMs, proxies, 1.0, 1.0);
        animator.animateComponent(chosen, lowerHalf, 1.0f, slideMs, proxies, 1.0, 1.0);
    }
    // The effects page gets its OpenGL drawing from timerCallback. The delay of 300 ms is longer
    // than the 250 ms slide, so the context is not attached while the page is still moving.
    if (chosen == fxPage.get() && openGLEnabled)
        startTimer(openGLDelayMs);
}

// Second half of opening the effects page, started by showPage. The page may have changed during
// the delay, so the state is checked again here instead of being trusted from the time the timer
// was started.
void Zorv3AudioProcessorEditor::timerCallback()
{
    // A juce::Timer repeats until stopped; stopping it first makes this a single shot per showPage
    // call.
    stopTimer();
    // Left again within the delay: a hidden page must not draw.
    if (fxPage->isBuiltWithOpenGL() && currentPage == fxPage.get())
        fxPage->enableOpenGL();
}

// --- Desktop windows ------------------------------------------------------------------------

void Zorv3AudioProcessorEditor::applyOnTop()
{
    // Windows opened later read dialogsOnTop when they are created, so a change of the setting has
    // to reach just those that are open now.
    if (settingsWindow != nullptr)
        settingsWindow->setAlwaysOnTop(parameterList.dialogsOnTop);
    if (sampleEditorWindow != nullptr)
        sampleEditorWindow->setAlwaysOnTop(parameterList.dialogsOnTop);
}

// Destroys the window, with a fade when animation is on and it is showing. Does nothing when none
// is open, so callers need not check. The settings button's state is left alone here.
void Zorv3AudioProcessorEditor::closeSettingsWindow()
{
    if (settingsWindow == nullptr)
        return;
    if (!parameterList.animationOff && settingsWindow->isShowing())
    {
        // Its snapshot fades out on the animator's own; the window itself may go at once.
        animator.animateComponent(settingsWindow.get(), settingsWindow->getBounds(), 0.0f, slideMs, true, 1.0, 1.0);
        settingsWindow->setVisible(false);
    }
    else
        animator.cancelAnimation(settingsWindow.get(), false);
    // The window is owned by this pointer alone; being a child or a desktop window gives JUCE no
    // ownership. In the branch without a fade, an opening fade that may still be running was
    // cancelled first.
    settingsWindow.reset();
}

void Zorv3AudioProcessorEditor::toggleSettingsWindow()
{
    if (settingsWindow != nullptr)
    {
        closeSettingsWindow();
        return;
    }
    settingsWindow = std::make_unique<NXSettingsPanelV1>(&processor, &parameterList, &processor.getInstrument(),
                                                         &processor.getController(), 0);
    settingsWindow->setVisible(true);
    addAndMakeVisible(*settingsWindow);
    // Centred while it is still a child of the editor, because setCentreRelative measures against
    // the parent. addToDesktop below then takes it out of the editor and keeps its place on the
    // screen.
    settingsWindow->setCentreRelative(0.5f, 0.5f);
    // Opacity is settled before addToDesktop, since the native window is created with or without
    // transparency according to it.
    settingsWindow->setOpaque(WhiteComponent::needsOpaqueWindows());
    settingsWindow->addToDesktop(juce::ComponentPeer::windowHasCloseButton);
    settingsWindow->toFront(true);
    settingsWindow->setAlwaysOnTop(parameterList.dialogsOnTop);
    // The window's change message is its request to be closed; changeListenerCallback answers it
    // by destroying the window.
    settingsWindow->addChangeListener(this);
    if (!parameterList.animationOff)
    {
        // Starts fully transparent and fades in over 250 ms. No proxy is used, so the live window
        // itself is what appears.
        settingsWindow->setAlpha(0.0f);
        animator.animateComponent(settingsWindow.get(), settingsWindow->getBounds(), 1.0f, slideMs, false, 1.0, 1.0);
    }
}

void Zorv3AudioProcessorEditor::closeSampleEditorWindow()
{
    if (sampleEditorWindow == nullptr)
        return;
    // The button is switched off without a notification, so that closing the window does not come
    // back as another click and toggle it again.
    sampleEditorWindow.reset();
    editorButton->setToggleState(false, juce::dontSendNotification);
}

void Zorv3AudioProcessorEditor::toggleSampleEditorWindow()
{
    if (sampleEditorWindow != nullptr)
    {
        // The window is asked instead of destroyed, because it may hold edits the user wants to
        // keep. A true answer needs nothing here: the destruction happens in
        // closeSampleEditorWindow, reached through the window's change message.
        sampleEditorWindow->requestClose(NXPrompter::whileAlive(this,
                                                                [this](bool closed)
                                                                {
                                                                    // Kept with its edits: the button stays on.
                                                                    if (!closed)
                                                                        editorButton->setToggleState(
                                                                            true, juce::dontSendNotification);
                                                                }));
        return;
    }
    sampleEditorWindow = std::make_unique<NXSampleEditorWindowV1>(&parameterList, &processor.getInstrument());
    sampleEditorWindow->setResizeLimits(550, 300, 10000, 10000);
    addAndMakeVisible(*sampleEditorWindow);
    sampleEditorWindow->setCentreRelative(0.5f, 0.5f);
    sampleEditorWindow->toFront(true);
    sampleEditorWindow->setAlwaysOnTop(parameterList.dialogsOnTop);
    sampleEditorWindow->addToDesktop(sampleEditorWindow->getDesktopWindowStyleFlags());
    sampleEditorWindow->addChangeListener(this);
    sampleEditorWindow->setVisible(true);
}

// --- Sample set -------------------------------------------------------------------------------

void Zorv3AudioProcessorEditor::chooseSampleSet(int index)
{
    // Captures index by value and is itself copied into the answer's callback below, so it still
    // works after this method has returned. The sample editor goes first, then the set changes,
    // then the selector shows it.
    const auto switchSet = [this, index]
    {
        closeSampleEditorWindow();
        processor.changeDB(LocalAppInfo::getInstance().getSupportedDBName(index), true);
        showSampleSet(index);
    };
    // Switching sets drops the sample editor; unsaved tune edits go only when the user says so.
    if (sampleEditorWindow == nullptr || parameterList.tuneFileSaved)
    {
        switchSet();
        return;
    }
    NXPrompter::get().ask({}, juce::translate("EditUnsavedWarning"), { "Yes", "No" },
                          NXPrompter::whileAlive(this,
                                                 [this, switchSet](int answer)
                                                 {
                                                     // The answer is the position in the list of choices:
                                                     // 0 is "Yes". Whatever else comes back counts as
                                                     // keeping the edits, and no set is changed.
                                                     if (answer == 0)
                                                     {
                                                         // The edits are dropped: nothing is left unsaved.
                                                         parameterList.tuneFileSaved = true;
                                                         switchSet();
                                                         return;
                                                     }
                                                     // Kept: the selector shows the set still loaded.
                                                     const auto& info = LocalAppInfo::getInstance();
                                                     // The selector works by index while the processor
                                                     // knows its set by name, so the index is searched.
                                                     // If no supported name matches, the selector stays
                                                     // as it is.
                                                     for (int i = 0; i < info.getNumSupportedDB(); ++i)
                                                         if (info.getSupportedDBName(i) == processor.getSampleSetName())
                                                             showSampleSet(i);
                                                 }));
}

// --- Listeners --------------------------------------------------------------------------------

void Zorv3AudioProcessorEditor::buttonClicked(juce::Button* button)
{
    for (int i = 0; i < pageCount; ++i)
        if (button == pageButtons[static_cast<size_t>(i)].get())
        {
            showPage(i);
            return;
        }
    if (button == settingsButton.get())
        toggleSettingsWindow();
    else if (button == editorButton.get())
        toggleSampleEditorWindow();
    else if (button == dbSelector.get())
        chooseSampleSet(dbSelector->index_);
}

void Zorv3AudioProcessorEditor::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // The animator reports for whatever it animates, the settings window's fade included, so the
    // leaving page is hidden only once its own slide is over. The pointer is then cleared, and
    // later messages find nothing to do.
    if (source == &animator)
    {
        if (leavingPage != nullptr && !animator.isAnimating(leavingPage))
        {
            leavingPage->setVisible(false);
            leavingPage = nullptr;
        }
        return;
    }
    if (auto* slider = dynamic_cast<juce::Slider*>(source))
    {
        const bool ours = tunerIndexOf(slider) >= 0 || slider == pickAttackKnob.get() ||
                          slider == pickAttackReadout.get() || slider == pickHumanizeKnob.get() ||
                          slider == pickHumanizeReadout.get();
        if (ours)
        {
            // Handled exactly like a change made by hand, so linked readouts and tuner labels
            // follow. The mark that the control needs an update is cleared only afterwards.
            sliderValueChanged(slider);
            if (auto* control = dynamic_cast<NXAutomationControl*>(slider))
                control->setNeedsUpdate(false);
        }
        return;
    }
    if (sampleEditorWindow != nullptr && source == sampleEditorWindow.get())
        closeSampleEditorWindow();
    else if (settingsWindow != nullptr && source == settingsWindow.get())
    {
        // Unlike closeSettingsWindow this closes without a fade, and it resets the button itself
        // because no click on the button led here.
        animator.cancelAnimation(settingsWindow.get(), false);
        settingsWindow.reset();
        settingsButton->setToggleState(false, juce::dontSendNotification);
    }
    else if (source == &processor && isVisible())
        followLoading();
}

// Returns the tuner's index from 0 to 5, or -1 when the slider is not a tuner; callers use the
// sign as the test.
int Zorv3AudioProcessorEditor::tunerIndexOf(const juce::Slider* slider) const
{
    for (size_t c = 0; c < tuners.size(); ++c)
        if (tuners[c].get() == slider)
            return static_cast<int>(c);
    return -1;
}

void Zorv3AudioProcessorEditor::sliderValueChanged(juce::Slider* slider)
{
    auto* control = dynamic_cast<NXAutomationControl*>(slider);
    // Sliders that are not automation controls, or have no parameter attached yet, are ignored
    // altogether: no parameter is set and no partner is moved.
    if (control == nullptr || control->getParam() == nullptr)
        return;
    const int id = control->getParamId();
    const double value = slider->getValue();
    // passesOn decides whether the value goes to the processor. The display work below is done
    // either way, so knob, readout and labels agree even when nothing is sent.
    if (ParameterGesture::passesOn(processor, *control))
        processor.setParameterFromGUI(id, static_cast<float>(value));

    // Knob and readout show the same value and mirror each other. Setting the partner without a
    // notification keeps the two from calling this method back and forth.
    const auto follow = [value](juce::Slider& other) { other.setValue(value, juce::dontSendNotification); };
    if (slider == pickAttackKnob.get())
        follow(*pickAttackReadout);
    else if (slider == pickAttackReadout.get())
        follow(*pickAttackKnob);
    else if (slider == pickHumanizeKnob.get())
        follow(*pickHumanizeReadout);
    else if (slider == pickHumanizeReadout.get())
        follow(*pickHumanizeKnob);

    if (const int c = tunerIndexOf(slider); c >= 0)
        updateTunerLabels(c, value);
}

void Zorv3AudioProcessorEditor::updateTunerLabels(int tuner, double value)
{
    // Three table entries belong to a tuner, at values 0, -1 and -2. Tuner 2 at -1 gives 6 + 1 =
    // 7; tuner 5 at -2 gives 17, the last entry. The limit keeps other values inside the tables:
    // tuner 0 at 1 gives -1, raised to 0.
    const int k = juce::jlimit(0, 17, 3 * tuner - static_cast<int>(value));
    tunerStringLabel->setText(tunerTexts1_[k], juce::dontSendNotification);
    tunerPitchLabel->setText(tunerTexts2_[k], juce::dontSendNotification);
}

// Opens the gesture that sliderDragEnded closes; the values of the drag pass through
// sliderValueChanged in between, so the two calls must stay paired.
void Zorv3AudioProcessorEditor::sliderDragStarted(juce::Slider* slider)
{
    ParameterGesture::begin(processor, dynamic_cast<NXAutomationControl*>(slider));
}

void Zorv3AudioProcessorEditor::sliderDragEnded(juce::Slider* slider)
{
    ParameterGesture::end(processor, dynamic_cast<NXAutomationControl*>(slider));
}

// --- The controller's refreshes -------------------------------------------------------------

void Zorv3AudioProcessorEditor::serveRefreshFlags(KRLocalPluginController& controller)
{
    using C = KRLocalPluginController;
    if (controller.takeRefreshFlag(C::stringsFlag))
    {
        // All strings are stilled first and then set from the notes shown, so a string without a
        // note stops vibrating. If two notes name the same string, the later one in the list
        // decides.
        for (auto& view : stringViews)
            view->vibrating_ = false;
        for (const auto& note : controller.getShownNotes())
            if (note.playedString >= 0 && note.playedString < 6)
                stringViews[static_cast<size_t>(note.playedString)]->vibrating_ = note.uiNote;
        fretBoard->repaint();
        if (sampleEditorWindow != nullptr)
            sampleEditorWindow->editor->showSample(
                processor.getInstrument().lastSample.load(std::memory_order_relaxed));
    }
    if (controller.takeRefreshFlag(C::fretboardFlag))
        fretBoard->repaint();
    if (controller.takeRefreshFlag(C::articulationFlag))
    {
        mainPage->checkKeyboardState();
        repaint(341, 180, harmonicsImage.getWidth(), harmonicsImage.getHeight());
    }
    if (controller.takeRefreshFlag(C::keyboardStateFlag))
        mainPage->checkKeyboardState();
    if (controller.takeRefreshFlag(C::stringMarkerFlag))
    {
        // Outside 0 to 5 no string is forced and the marker is hidden. The position tables run in
        // the opposite order: string 0 uses entry 5, string 5 uses entry 0.
        const int forced = parameterList.manualString;
        stringMarker->setVisible(forced >= 0 && forced < 6);
        if (forced >= 0 && forced < 6)
            stringMarker->setTopLeftPosition(strManX_[5 - forced], strManY_[5 - forced]);
    }
    if (controller.takeRefreshFlag(C::downStrokeFlag))
        movePick(true);
    if (controller.takeRefreshFlag(C::upStrokeFlag))
        movePick(false);
    if (controller.takeRefreshFlag(C::pickStringFlag))
    {
        const auto& shown = controller.getShownNotes();
        if (!shown.empty())
        {
            // The last note in the list places the pick, at once and without animation. The limit
            // turns a string number outside the range into the nearest end: -1 becomes 0.
            pick->position_ = juce::jlimit(0, 5, static_cast<int>(shown.back().playedString));
            pick->pickImage_->setTopLeftPosition(pick->placeOf(pick->position_).getPosition());
        }
    }
    if (controller.takeRefreshFlag(C::sampleSetFlag))
    {
        // The editor window still shows the previous set, so it is closed before the selector is
        // matched to the new one by name.
        closeSampleEditorWindow();
        const auto& info = LocalAppInfo::getInstance();
        for (int i = 0; i < info.getNumSupportedDB(); ++i)
            if (info.getSupportedDBName(i) == processor.getSampleSetName())
            {
                showSampleSet(i);
                repaint();
            }
    }
    if (controller.takeRefreshFlag(C::onTopFlag))
        applyOnTop();
    // The flag is taken before the pointers are tested, so it is cleared even when there is no
    // keyboard to receive the skin.
    if (controller.takeRefreshFlag(C::keyboardSkinFlag) && mainPage != nullptr && mainPage->keyboard != nullptr)
        mainPage->keyboard->setSkin(parameterList.keyboardSkinIndex);
    if (controller.takeRefreshFlag(C::tempoFlag))
        showHostTempo();
    if (controller.takeRefreshFlag(C::riffRepaintFlag) && riffPage != nullptr)
        riffPage->repaint();
    // A riff loaded, stepped to or rolled elsewhere: the page shows its name, length and timing.
    auto* riff = dynamic_cast<NXRiffPanelV2*>(riffPage.get());
    if (controller.takeRefreshFlag(NXRiffer::riffChangedFlag) && riff != nullptr)
        riff->riffChanged();
    if (controller.takeRefreshFlag(NXRiffer::positionFlag) && riff != nullptr && riff->riffMap != nullptr)
        riff->riffMap->followPlayPosition();
    // An effects preset or a state loaded: the EQ and the delay select their highest active band and tap.
    if (controller.takeRefreshFlag(C::eqViewFlag))
        fxPage->page->udpateUIFromPreset(0);
    if (controller.takeRefreshFlag(C::fxViewFlag))
        fxPage->page->udpateUIFromPreset(1);
    if (controller.takeRefreshFlag(C::openGLSwitchFlag))
        applyOpenGLSetting();
    // The amp page's controls follow their parameters' own flags: this one only needs clearing.
    controller.takeRefreshFlag(C::ampViewFlag);
    // The tab page: a song loaded elsewhere first, then the player's move within it.
    if (auto* tab = dynamic_cast<NXTabPanelV1*>(tabPage.get()))
    {
        if (controller.takeRefreshFlag(C::tabLoadedFlag))
            tab->tabLoaded();
        if (controller.takeRefreshFlag(C::tabPositionFlag))
            tab->updateTab();
    }
}

// The strum and riff pages' tempo labels follow the host, truncated to whole beats per minute.
void Zorv3AudioProcessorEditor::showHostTempo()
{
    if (auto* strum = dynamic_cast<KRStrumPanelV1*>(strumPage.get()))
        strum->tempoLabel->setText(juce::String(static_cast<int>(parameterList.timing.tempo)),
                                   juce::dontSendNotification);
    if (auto* riff = dynamic_cast<NXRiffPanelV2*>(riffPage.get()))
        riff->showHostTempo();
}

void Zorv3AudioProcessorEditor::movePick(bool downStroke)
{
    const float d = parameterList.getParameter(QOMParamId::strumTime) *
                    (parameterList.getParameter(QOMParamId::strumTimeMode) >= 0.5f ? 6.0f : 1.0f);
    // The time is cut to whole milliseconds, raised to at least 70 and tripled. A strumTime of 20
    // gives 70 * 3 = 210; with the mode at 0.5 or above it is 120 * 3 = 360.
    const int strokeMs = juce::jmax(static_cast<int>(d), 70) * 3;
    auto& image = *pick->pickImage_;
    const int from = downStroke ? 0 : 5;
    // The pick jumps to the stroke's first string before it moves, wherever it was: string 0 for a
    // down stroke, 5 for an up stroke.
    image.setTopLeftPosition(pick->placeOf(from).getPosition());
    for (int step = 1; step <= 5; ++step)
    {
        const int to = downStroke ? step : 5 - step;
        pick->animator_.animateComponent(&image, pick->placeOf(to), 1.0f, strokeMs / 5, false, 1.0, 1.0);
    }
    pick->position_ = downStroke ? 5 : 0;
}
