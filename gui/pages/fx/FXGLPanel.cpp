/*
 * Runs the base class's context handling before making or freeing the panel's own objects.
 */
#include "gui/pages/fx/FXGLPanel.h"

void FXGLPanel::newOpenGLContextCreated()
{
    GLSubComponent::newOpenGLContextCreated();
    makeContextObjects();
}

void FXGLPanel::openGLContextClosing()
{
    GLSubComponent::openGLContextClosing();
    freeContextObjects();
}
