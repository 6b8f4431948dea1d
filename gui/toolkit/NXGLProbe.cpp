// Whether the framework's OpenGL context can be attached on this display. Kept apart from the
// rest of the OpenGL host: it needs the X headers, which the framework only offers on request.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <GL/glx.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace NXGLProbe
{
bool probeOnce()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        return true;
    int opcode = 0, event = 0, error = 0;
    if (juce::X11Symbols::getInstance()->xQueryExtension(display, "GLX", &opcode, &event, &error) == 0)
        return false;
    const auto screen = juce::X11Symbols::getInstance()->xDefaultScreen(display);
    // The context asks for 8 bits a channel, no depth, 4 samples; without samples it falls back.
    for (const int samples : { 4, 0 })
    {
        int attributes[] = { GLX_RENDER_TYPE,
                             GLX_RGBA_BIT,
                             GLX_DRAWABLE_TYPE,
                             GLX_WINDOW_BIT,
                             GLX_DOUBLEBUFFER,
                             True,
                             GLX_RED_SIZE,
                             8,
                             GLX_GREEN_SIZE,
                             8,
                             GLX_BLUE_SIZE,
                             8,
                             GLX_ALPHA_SIZE,
                             8,
                             GLX_SAMPLE_BUFFERS,
                             samples > 0 ? 1 : 0,
                             GLX_SAMPLES,
                             samples,
                             None };
        int count = 0;
        if (auto* configs = glXChooseFBConfig(display, screen, attributes, &count))
        {
            juce::X11Symbols::getInstance()->xFree(configs);
            if (count > 0)
                return true;
        }
    }
    return false;
}
} // namespace NXGLProbe

bool isOpenGLUsableOnThisDisplay()
{
    static const bool usable = NXGLProbe::probeOnce();
    return usable;
}
