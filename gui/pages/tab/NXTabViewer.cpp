/*
 * Keeps four labels and a sideways-scrolling tab strip in step with the song held by the tab
 * player. A dropped file passes the extension test, then player.load(), then becomes the parameter
 * list's tabPath, and the path ends in a change message; filesDropped() itself leaves the labels
 * and strip alone. songLoaded() and trackSelected() do that refresh, each taking its own shared
 * reference to the song and returning early, with the old contents still showing, when there is
 * none. The constructor calls both if a song is already loaded.
 */
#include "gui/pages/tab/NXTabViewer.h"
#include "gui/pages/tab/NXTab.h"
#include "gui/toolkit/NXLookAndFeelV1.h"
#include "gui/toolkit/NXPalette.h"
#include "params/QOMParameterList.h"
#include "tab/NXTabPlayer.h"

NXTabViewer::NXTabViewer(juce::ChangeListener* listener, NXTabPlayer& tabPlayer, NXPluginController* controller,
                         QOMParameterList* list)
    : titleLabel({}, {}, nullptr, 0), authorLabel({}, {}, nullptr, 0), tempoLabel({}, {}, nullptr, 0),
      capoLabel({}, {}, nullptr, 0), player(tabPlayer), parameterList(list)
{
    if (listener != nullptr)
        addChangeListener(listener);
    for (auto* label : { &titleLabel, &authorLabel, &tempoLabel, &capoLabel })
    {
        addAndMakeVisible(*label);
        label->setColour(juce::Label::textColourId, juce::Colour(NXTab::inkColour));
        label->setInterceptsMouseClicks(false, false);
    }
    titleLabel.setFont(juce::Font(20.0f));
    titleLabel.setJustificationType(juce::Justification::centred);
    authorLabel.setJustificationType(juce::Justification::centredRight);
    tempoLabel.setJustificationType(juce::Justification::centredLeft);
    capoLabel.setJustificationType(juce::Justification::centredLeft);

    addAndMakeVisible(viewport);
    viewport.setLookAndFeel(&NXLookAndFeelV1::getDefault());
    viewport.getHorizontalScrollBar().setColour(juce::ScrollBar::backgroundColourId,
                                                juce::Colour(NXPalette::transparentBlack));
    viewport.setScrollBarsShown(false, true);
    // Triggers resized() before renderer exists, so resized() must not use it. The size has to be
    // set ahead of trackSelected(), which reads the viewport's width and height.
    setSize(1050, 171);
    renderer = new NXTab(player, &viewport, controller);
    if (player.hasLoadedSong())
    {
        songLoaded();
        trackSelected();
    }
}

NXTabViewer::~NXTabViewer()
{
    // The look-and-feel is a shared object, so the viewport lets go of it before being destroyed.
    viewport.setLookAndFeel(nullptr);
}

void NXTabViewer::resized()
{
    capoLabel.setBounds(3, 0, 100, 20);
    titleLabel.setBounds(325, 0, 400, 20);
    authorLabel.setBounds(787, 0, 150, 20);
    tempoLabel.setBounds(947, 0, 100, 20);
    viewport.setBounds(0, 21, getWidth(), getHeight() - 21);
}

bool NXTabViewer::isTabPath(const juce::String& path)
{
    // By the file's own extension: a folder named "x.gp3" or a ".GP5" are judged as the file is.
    return juce::File::createFileWithoutCheckingPath(path).hasFileExtension("gp3;gp4;gp5;gpx");
}

bool NXTabViewer::isInterestedInFileDrag(const juce::StringArray& files)
{
    // Only the first file of a drop counts, and none is accepted while the player runs.
    return !player.on.load() && !files.isEmpty() && isTabPath(files[0]);
}

void NXTabViewer::filesDropped(const juce::StringArray& files, int, int)
{
    // Asks again at the drop because the player may have started since the drag entered. A failed
    // load leaves tabPath as it was and sends no message.
    if (!isInterestedInFileDrag(files) || !player.load(files[0]))
        return;
    if (parameterList != nullptr)
    {
        const auto edit = parameterList->lockForEditing();
        parameterList->tabPath = files[0];
    }
    sendChangeMessage();
}

void NXTabViewer::songLoaded()
{
    const auto song = player.shareSong();
    if (song == nullptr)
        return;
    titleLabel.setText(displayText(song->title), juce::dontSendNotification);
    const auto author = displayText(song->tabAuthor);
    authorLabel.setText(author.isNotEmpty() ? "Tab by " + author : juce::String(), juce::dontSendNotification);
    tempoLabel.setText("Tempo = " + juce::String(song->tempo), juce::dontSendNotification);
}

void NXTabViewer::trackSelected()
{
    // Stays -1 if shareSong() sets no index, which the range test below then rejects.
    int trackIndex = -1;
    auto song = player.shareSong(&trackIndex);
    if (song == nullptr || trackIndex < 0 || trackIndex >= static_cast<int>(song->tracks.size()))
        return;
    const auto& track = song->tracks[static_cast<size_t>(trackIndex)];
    capoLabel.setText(track.capo != 0 ? "Capo = " + juce::String(track.capo) : juce::String(),
                      juce::dontSendNotification);
    renderer->setTrack(std::move(song), trackIndex);
    // Leaves room for the scroll bar, so the strip needs no vertical scrolling. The width must be
    // set before the view is moved, as a viewport limits its position to its content.
    renderer->setSize(track.width, viewport.getHeight() - viewport.getScrollBarThickness());
    const NXTab::BeatRef current = renderer->getCurrentBeat();
    const NXTabBeat* beat = renderer->beatOf(current.isValid() ? current : NXTab::BeatRef { 0, 0 });
    const int b = beat != nullptr ? beat->x : 0;
    // A beat at x 1200 in a 1050 wide viewport scrolls to 1200 - 525 = 675; one at x 300 would
    // give -225 and stays at 0.
    viewport.setViewPosition(std::max(0, b - viewport.getWidth() / 2), viewport.getViewPositionY());
    renderer->repaint();
}
