#pragma once
// The tablature area of the tab page: the song's title, tab author and tempo and the track's capo
// above a sideways-scrolling viewport that shows the tab strip (NXTab). Guitar Pro files dropped on
// it load into the tab player; a drop that loaded a song is announced by a change message.
//
// Threads: message thread only. What it shows comes from the song the player published last,
// taken as a shared reference; the player's running flag is an atomic.

#include "gui/toolkit/NXLabel.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class NXTab;
class NXTabPlayer;
class NXPluginController;
class QOMParameterList;

class NXTabViewer : public juce::Component, public juce::FileDragAndDropTarget, public juce::ChangeBroadcaster
{
public:
    /** list: where a dropped file becomes the state's tab path (may be null). */
    NXTabViewer(juce::ChangeListener* listener, NXTabPlayer& player, NXPluginController* controller,
                QOMParameterList* list);
    ~NXTabViewer() override;

    void resized() override;
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    /** The song labels follow the player's song. */
    void songLoaded();
    /** The capo label and the strip follow the player's track; the current beat is centred. */
    void trackSelected();

    /** Whether a path names a Guitar Pro file by its extension (any case). */
    static bool isTabPath(const juce::String& path);

    NXLabel titleLabel, authorLabel, tempoLabel, capoLabel;
    juce::Viewport viewport;
    NXTab* renderer = nullptr; // owned by the viewport

private:
    NXTabPlayer& player;
    QOMParameterList* parameterList;
};
