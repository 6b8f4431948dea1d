// The window tests' entry: an X error handler before any window exists (the test environment starts
// JUCE's message thread on this thread). JUCE
// installs one only in standalone applications; without it a request that a window-manager-less
// Xvfb refuses (focus, properties of a window it has not mapped yet) ends the process.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

namespace
{
int reportXError(Display*, XErrorEvent* event)
{
    std::fprintf(stderr, "X error %d on request %d (ignored)\n", event->error_code, event->request_code);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    XSetErrorHandler(reportXError);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
