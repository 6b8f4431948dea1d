// A host as bare as a plug-in's own process can be: a console program (not a JUCE application, so
// nothing installs an X error handler and Xlib's default one ends the process on any refused
// request) that loads the built VST3 and asks whether it has an editor, on plain xvfb-run, whose
// server has no window manager. With --cycles it first makes the window-manager atoms exist, as
// the toolkit of a host with windows of its own does, and then also opens and closes the editor
// twenty times. Exit code 0 when the process survives all of it.
//
//   zorv_bare_editor_host <plug-in.vst3> [--cycles]
#include "tools/zorv-render/OfflineHost.h"

#include <cstdio>
// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{
void runFor(int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
    {
        juce::dispatchNextMessageOnSystemQueue(true);
        juce::Thread::sleep(5);
    }
}

/** The host's own window around the plug-in's view, as a DAW makes one. */
class HostWindow : public juce::Component
{
public:
    explicit HostWindow(juce::AudioProcessorEditor& editor)
    {
        setSize(editor.getWidth(), editor.getHeight());
        addAndMakeVisible(editor);
        setTopLeftPosition(0, 0);
        addToDesktop(0);
        setVisible(true);
    }
};

/** What a desktop toolkit does at its start and JUCE never does (it only looks the atoms up, once):
    the window-manager atoms exist from then on, so that windows can be made and asked about on a
    server where no window manager ever made them. The connection stays open: Xvfb forgets its atoms
    when its last client goes. */
struct ToolkitAtoms
{
    ToolkitAtoms() : display(XOpenDisplay(nullptr))
    {
        if (display == nullptr)
            return;
        for (const char* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING",
                                  "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE" })
            XInternAtom(display, name, False);
        XSync(display, False);
    }
    ~ToolkitAtoms()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
    Display* display;
};

int fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return fail("usage: zorv_bare_editor_host <plug-in.vst3> [--cycles]");
    const bool cycles = argc > 2 && juce::String(argv[2]) == "--cycles";
    std::unique_ptr<ToolkitAtoms> atoms(cycles ? new ToolkitAtoms : nullptr);
    juce::ScopedJuceInitialiser_GUI gui;
    OfflineHost host(44100.0, 256);
    if (const auto loaded = host.load(juce::File(juce::String(argv[1]))); loaded.failed())
        return fail(loaded.getErrorMessage().toRawUTF8());
    auto& plugin = host.getPlugin();
    plugin.prepareToPlay(44100.0, 256);
    // JUCE's VST3 hosting builds the whole view here and throws it away again: a top-level window
    // the plug-in made meanwhile would meet the server before any window manager atom exists.
    if (!plugin.hasEditor())
        return fail("the plug-in says it has no editor");
    runFor(300);

    constexpr int windows = 20;
    for (int cycle = 0; cycles && cycle < windows; ++cycle)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(plugin.createEditorIfNeeded());
        if (editor == nullptr)
            return fail("no editor was made");
        {
            HostWindow window(*editor);
            runFor(150);
            window.removeChildComponent(editor.get());
        }
        editor.reset();
        runFor(20);
    }
    plugin.releaseResources();
    host.unload();
    std::printf("hasEditor and %d editor windows survived\n", cycles ? windows : 0);
    return 0;
}
