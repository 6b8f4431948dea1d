#pragma once
// A GL-drawn effect editor panel: the objects it keeps on the GL context are made when a context is
// created and let go when it closes. Both calls come on the render thread.

#include "gui/toolkit/NXOpenGLHost.h"
#include <memory>

class FXGLPanel : public GLSubComponent
{
public:
    using GLSubComponent::GLSubComponent;

    void newOpenGLContextCreated() override;
    void openGLContextClosing() override;

    /** Render thread: a State (constructed from the context, holding a `program`) whose program linked
        from the two shaders and is in use, after its `locate` found the program's inputs by the
        program id; null when the program does not link. */
    template <typename State>
    static std::unique_ptr<State> linkProgram(juce::OpenGLContext& context, const char* vertex, const char* fragment)
    {
        auto state = std::make_unique<State>(context);
        if (!linkShaderProgram(state->program, vertex, fragment))
            return nullptr;
        state->program.use();
        state->locate(state->program.getProgramID());
        return state;
    }

    /** The fragment shader of the level histories: the vertex colour, nothing at or below the
        fragYRange floor. */
    static constexpr const char* floorFragmentShader = "varying vec4 destinationColour;\n"
                                                       "uniform vec2 fragYRange;\n"
                                                       "void main()\n"
                                                       "{\n"
                                                       "  if (gl_FragCoord.y <= fragYRange.x)\n"
                                                       "    discard;\n"
                                                       "  gl_FragColor = destinationColour;\n"
                                                       "}\n";

protected:
    /** Render thread: builds the panel's programs and buffers on the current context. */
    virtual void makeContextObjects() = 0;
    /** Render thread: lets go of what makeContextObjects built. */
    virtual void freeContextObjects() = 0;
};
