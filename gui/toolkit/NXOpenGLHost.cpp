/*
 * Draws a page's background and its sub-components through OpenGL, with a software path while
 * OpenGL is off. Each pool keeps its background as one texture per scale: the display scales are
 * prepared at construction, and a scale first met while rendering is added by checkAndUpdateScale.
 * On the render thread renderOpenGL draws the page's texture, then the sub-components' textures,
 * then their live content. On the message thread paceFrame gathers frame requests and held-back
 * repaints into one trigger. Textures are loaded when a context is created and released when it
 * closes, since both need that context current.
 */
#include "gui/toolkit/NXOpenGLHost.h"
#include "gui/toolkit/NXWindowSight.h"
#include <array>
#include <cmath>

using namespace juce::gl;

// --- NXGLTexture --------------------------------------------------------------------------------

bool isOpaquePicture(const juce::Image& picture)
{
    if (picture.getFormat() == juce::Image::RGB)
        return true;
    // A format without colour, such as a single channel, counts as not opaque and will be blended.
    if (picture.getFormat() != juce::Image::ARGB)
        return false;
    juce::Image shared(picture); // the framework's read access wants a non-const handle
    const juce::Image::BitmapData data(shared, juce::Image::BitmapData::readOnly);
    // One pixel with alpha 254 is enough to say no. The scan can touch the whole picture, so init
    // stores the answer rather than leaving it to each frame.
    for (int y = 0; y < data.height; ++y)
    {
        const juce::uint8* line = data.getLinePointer(y);
        for (int x = 0; x < data.width; ++x)
            if (reinterpret_cast<const juce::PixelARGB*>(line + x * data.pixelStride)->getAlpha() != 0xff)
                return false;
    }
    return true;
}

// Converts the picture into 32-bit pixels in memory. It makes no GL call, so it needs no context;
// loadTextureToGL does the upload later.
void NXGLTexture::init(const juce::Image& picture)
{
    // Clearing alone would keep the old allocation, so the capacity is given back as well.
    pixels.clear();
    pixels.shrink_to_fit();
    opaque = picture.isValid() && isOpaquePicture(picture);
    width = picture.getWidth();
    height = picture.getHeight();
    if (!picture.isValid())
        return;
    juce::Image shared(picture); // the framework's read access wants a non-const handle
    const juce::Image::BitmapData data(shared, 0, 0, width, height, juce::Image::BitmapData::readOnly);
    const auto format = picture.getFormat();
    if (format != juce::Image::RGB && format != juce::Image::ARGB && format != juce::Image::SingleChannel)
        return;
    // Widened before multiplying, so a large picture cannot overflow int.
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int i = 0; i < height; ++i)
    {
        // Row 0 of the buffer is the picture's bottom row, as GL counts rows.
        auto* out = pixels.data() + static_cast<size_t>(height - 1 - i) * static_cast<size_t>(width);
        const juce::uint8* line = data.getLinePointer(i);
        for (int x = 0; x < width; ++x)
        {
            const juce::uint8* p = line + x * data.pixelStride;
            if (format == juce::Image::RGB)
            {
                const auto* rgb = reinterpret_cast<const juce::PixelRGB*>(p);
                // Packs alpha, red, green and blue from the high byte down: red 0x12, green 0x34,
                // blue 0x56 gives 0xff123456.
                out[x] = 0xff000000u | (std::uint32_t(rgb->getRed()) << 16) | (std::uint32_t(rgb->getGreen()) << 8) |
                         std::uint32_t(rgb->getBlue());
            }
            else if (format == juce::Image::ARGB)
            {
                out[x] = reinterpret_cast<const juce::PixelARGB*>(p)->getNativeARGB();
            }
            else
            {
                const std::uint32_t v = *p;
                // The single value goes into all four channels, so 0x80 becomes 0x80808080.
                out[x] = (v << 24) | (v << 16) | (v << 8) | v;
            }
        }
    }
}

// Creates the texture on the first call and replaces its contents under the same id on later ones.
// A context has to be current.
void NXGLTexture::loadTextureToGL()
{
    // Remembered because a texture id has meaning only in its own context; release compares
    // against it.
    owner = juce::OpenGLContext::getCurrentContext();
    if (textureId == 0)
    {
        GLuint id = 0;
        glGenTextures(1, &id);
        textureId = id;
        glBindTexture(GL_TEXTURE_2D, id);
        // Every picture is rendered for the frame buffer's scale and drawn pixel for pixel, where the
        // nearest texel is what filtering would give; the software renderer samples it far faster.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    else
    {
        glBindTexture(GL_TEXTURE_2D, textureId);
    }
    // Rows lie back to back in the buffer, with no padding between them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Kept apart from width and height, which a later init can change while GL still holds the old
    // picture. Drawing uses the uploaded size.
    uploadedWidth = width;
    uploadedHeight = height;
    // On a little-endian machine 0xAARRGGBB lies in memory as blue, green, red, alpha, which is
    // the order GL_BGRA reads. With no pixels, null reserves storage of undefined content.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 pixels.empty() ? nullptr : pixels.data());
}

void NXGLTexture::release()
{
    // Under another context, or none, the same number could name a different texture, so the id is
    // left alone.
    if (textureId == 0 || owner != juce::OpenGLContext::getCurrentContext())
        return;
    GLuint id = textureId;
    glDeleteTextures(1, &id);
    textureId = 0;
    uploadedWidth = uploadedHeight = 0;
}

// --- GLTexturePool ------------------------------------------------------------------------------

GLTexturePool::GLTexturePool(juce::OpenGLContext& context, juce::Image background)
    : poolBackground(std::move(background)), poolContext(context)
{
    // Displays that share a scale give one entry, as addTexture turns duplicates away.
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        addTexture(display.scale);
}

GLTexturePool::~GLTexturePool() = default;

// Returns true only when an entry was appended. It then sits at the back, where uploadNewest looks
// for it. The upload is left to the caller.
bool GLTexturePool::addTexture(double scale)
{
    if (!poolBackground.isValid())
        return false;
    for (const auto& e : entries)
        if (std::abs(e->scale - scale) < 1e-6)
            return false;
    entries.push_back(std::make_unique<ScaledTexture>(scale, renderBackground(poolBackground, scale)));
    return true;
}

juce::Image GLTexturePool::renderBackground(const juce::Image& picture, double scale)
{
    // The image handle shares its pixels, so this case costs no copy.
    if (scale == 1.0)
        return picture;
    // The size is cut to whole pixels, 801 * 1.25 = 1001.25 giving 1001. checkAndUpdateScale cuts
    // the viewport size the same way, so the page's texture and its viewport agree. The image
    // starts cleared because the picture may be transparent.
    juce::Image scaled(juce::Image::ARGB, static_cast<int>(picture.getWidth() * scale),
                       static_cast<int>(picture.getHeight() * scale), true);
    juce::Graphics g(scaled);
    g.drawImageTransformed(picture, juce::AffineTransform::scale(static_cast<float>(scale)));
    return scaled;
}

void GLTexturePool::loadTextureToGL()
{
    for (auto& e : entries)
        if (e->picture.isValid())
            e->texture.loadTextureToGL();
}

void GLTexturePool::selectTexture(double scale)
{
    // Changes even when no entry matches; the index then stays on the earlier texture. Callers add
    // the scale first.
    currentScale = scale;
    for (size_t i = 0; i < entries.size(); ++i)
        if (std::abs(entries[i]->scale - scale) < 1e-6)
        {
            currentIndex = static_cast<int>(i);
            return;
        }
}

// Tells whether the selected texture can be drawn without blending. It is false until that texture
// is uploaded, and it speaks of the picture's alpha, not of the area it covers.
bool GLTexturePool::coversOpaquely() const
{
    if (currentIndex < 0 || currentIndex >= static_cast<int>(entries.size()))
        return false;
    const auto& t = entries[static_cast<size_t>(currentIndex)]->texture;
    return t.textureId != 0 && t.opaque;
}

// Frees the GL objects only. The entries and their pixels stay, so a later context can load them
// again.
void GLTexturePool::releaseTextures()
{
    for (auto& e : entries)
        e->texture.release();
}

void GLTexturePool::overlayTexture(juce::Point<int> position, juce::Point<int> size, bool blend)
{
    if (currentIndex < 0 || currentIndex >= static_cast<int>(entries.size()))
        return;
    auto& t = entries[static_cast<size_t>(currentIndex)]->texture;
    if (t.textureId == 0)
        return;
    glBindTexture(GL_TEXTURE_2D, t.textureId);
    // The anchor carries the uploaded size, so one texel maps to one pixel: at position 100 with a
    // texture 200 wide, x = 150 samples at 0.25.
    copyTexture(poolContext, { position.x, position.y, size.x, size.y },
                { position.x, position.y, t.uploadedWidth, t.uploadedHeight }, size.x, size.y, blend);
}

void GLTexturePool::overlayTexture(juce::Point<int> size, bool blend)
{
    overlayTexture({ 0, 0 }, size, blend);
}

std::array<juce::int16, 8> overlayQuad(juce::Rectangle<int> t)
{
    const auto l = static_cast<juce::int16>(t.getX()), r = static_cast<juce::int16>(t.getRight());
    const auto top = static_cast<juce::int16>(t.getY()), bottom = static_cast<juce::int16>(t.getBottom());
    // Corners in triangle-strip order, bottom edge first: a target of 800 by 600 at the origin
    // gives 0,600, 800,600, 0,0, 800,0. Coordinates have to fit in 16 bits.
    return { l, bottom, r, bottom, l, top, r, top };
}

bool linkShaderProgram(juce::OpenGLShaderProgram& program, const char* vertexSource, const char* fragmentSource)
{
    // Stops at the first step that fails. The translation lets one source serve contexts that
    // expect the newer shader syntax.
    return program.addVertexShader(juce::OpenGLHelpers::translateVertexShaderToV3(vertexSource)) &&
           program.addFragmentShader(juce::OpenGLHelpers::translateFragmentShaderToV3(fragmentSource)) &&
           program.link();
}

namespace
{
/** The textured-quad program, compiled once per context. */
struct OverlayShaderProgram : juce::ReferenceCountedObject
{
    explicit OverlayShaderProgram(juce::OpenGLContext& context) : program(context)
    {
        // Takes positions in pixels with y pointing down. On a screen 800 wide, x = 0, 400 and 800
        // become -1, 0 and 1, and y = 0 becomes the top edge at 1.
        static const char* const vertexSource = "attribute vec2 position;\n"
                                                "uniform vec2 screenSize;\n"
                                                "uniform float textureBounds[4];\n"
                                                "uniform vec2 vOffsetAndScale;\n"
                                                "varying vec2 texturePos;\n"
                                                "void main()\n"
                                                "{\n"
                                                "  vec2 scaled = position / (0.5 * screenSize.xy);\n"
                                                "  gl_Position = vec4(scaled.x - 1.0, 1.0 - scaled.y, 0, 1.0);\n"
                                                "  texturePos = (position - vec2(textureBounds[0], textureBounds[1]))"
                                                " / vec2(textureBounds[2], textureBounds[3]);\n"
                                                "  texturePos = vec2(texturePos.x, vOffsetAndScale.x"
                                                " + vOffsetAndScale.y * texturePos.y);\n"
                                                "}\n";
        static const char* const fragmentSource = "uniform sampler2D imageTexture;\n"
                                                  "varying vec2 texturePos;\n"
                                                  "void main()\n"
                                                  "{\n"
                                                  "  gl_FragColor = texture2D(imageTexture, texturePos);\n"
                                                  "}\n";
        ok = linkShaderProgram(program, vertexSource, fragmentSource);
        if (!ok)
            return;
        position = glGetAttribLocation(program.getProgramID(), "position");
        screenSize = glGetUniformLocation(program.getProgramID(), "screenSize");
        imageTexture = glGetUniformLocation(program.getProgramID(), "imageTexture");
        textureBounds = glGetUniformLocation(program.getProgramID(), "textureBounds");
        vOffsetAndScale = glGetUniformLocation(program.getProgramID(), "vOffsetAndScale");
    }

    juce::OpenGLShaderProgram program;
    bool ok = false;
    // GL ignores a uniform set at location -1, so a uniform the driver dropped does no harm.
    GLint position = -1, screenSize = -1, imageTexture = -1, textureBounds = -1, vOffsetAndScale = -1;
};
} // namespace

// Draws whatever texture is bound, so the caller binds first. The blend state is left as set here,
// and the code that draws next inherits it.
void GLTexturePool::copyTexture(juce::OpenGLContext& context, juce::Rectangle<int> target, juce::Rectangle<int> anchor,
                                int contextWidth, int contextHeight, bool blend)
{
    // The shader divides by this size, which may still be empty before the first scale is known.
    if (contextWidth < 1 || contextHeight < 1)
        return;
    if (blend)
    {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    else
    {
        glDisable(GL_BLEND);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    }
    if (context.getTargetComponent() == nullptr || !context.areShadersAvailable())
        return;

    const auto quad = overlayQuad(target);
    // The program is kept on the context, so it is built once for each context and goes away with
    // it.
    auto* program = dynamic_cast<OverlayShaderProgram*>(context.getAssociatedObject(overlayProgramKey));
    if (program == nullptr)
    {
        program = new OverlayShaderProgram(context);
        context.setAssociatedObject(overlayProgramKey, program);
    }
    // A failed program stays stored, so the build is not tried again on every frame.
    if (!program->ok)
        return;

    program->program.use();
    const GLfloat bounds[4] = { float(anchor.getX()), float(anchor.getY()), float(anchor.getWidth()),
                                float(anchor.getHeight()) };
    glUniform1fv(program->textureBounds, 4, bounds);
    glUniform1i(program->imageTexture, 0);
    glUniform2f(program->screenSize, float(contextWidth), float(contextHeight));
    // Gives v = 1 - y. The top of the quad reads v = 1, which is the picture's top row, as init
    // stores the bottom row first.
    glUniform2f(program->vOffsetAndScale, 1.0f, -1.0f);

    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad.data(), GL_STATIC_DRAW);
    const auto index = static_cast<GLuint>(program->position);
    // Four bytes per vertex, two 16-bit values. With a buffer bound, the null pointer means offset
    // 0 inside it.
    glVertexAttribPointer(index, 2, GL_SHORT, GL_FALSE, 4, nullptr);
    glEnableVertexAttribArray(index);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Unbinds what was bound, so that the drawing that follows does not pick up this buffer or
    // program.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    glDisableVertexAttribArray(index);
    glDeleteBuffers(1, &buffer);
}

// --- GLSubComponent -----------------------------------------------------------------------------

GLSubComponent::GLSubComponent(juce::OpenGLContext& context, const juce::Image& background)
    : GLTexturePool(context, background)
{
}

void GLSubComponent::openGLContextClosing()
{
    releaseTextures();
}

void GLSubComponent::newOpenGLContextCreated()
{
    GLTexturePool::loadTextureToGL();
}

void GLSubComponent::selectTexture(double scale)
{
    GLTexturePool::selectTexture(scale);
}

void GLSubComponent::overlayTexture(juce::Point<int> viewportSize)
{
    // Blending an opaque picture gives its own pixels: leave out the frame buffer's read, then hand the
    // live content the blending it draws with.
    const bool opaque = coversOpaquely();
    GLTexturePool::overlayTexture(texturePosition, viewportSize, !opaque);
    if (opaque)
    {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
}

void GLSubComponent::paint(juce::Graphics& g)
{
    // Serves the software look; once OpenGL is initialised the texture takes the background's
    // place.
    if (!glInitialised && poolBackground.isValid())
        g.drawImageAt(poolBackground, 0, 0);
}

// --- OpenGLComponent ----------------------------------------------------------------------------

OpenGLComponent::OpenGLComponent(juce::Image background) : GLTexturePool(openGLContext, std::move(background))
{
    // Eight bits per colour and for alpha, with no depth or stencil buffer. The format has to be
    // set before the context is attached.
    juce::OpenGLPixelFormat format(8, 8, 0, 0);
    format.multisamplingLevel = 4;
    openGLContext.setPixelFormat(format);
    openGLContext.setMultisamplingEnabled(true);
    openGLContext.setRenderer(this);
    // Frames come from the pacer and from the framework's own repaints of the painted controls.
    openGLContext.setContinuousRepainting(false);
    openGLContext.setComponentPaintingEnabled(true);
}

OpenGLComponent::~OpenGLComponent()
{
    // Both timers stop first, so no tick can attach the context or trigger a frame during the
    // teardown. Detaching calls openGLContextClosing, so the sub-components still have to exist
    // here.
    stopTimer();
    pacer.stopTimer();
    if (openGLContext.isAttached())
        openGLContext.detach();
}

void OpenGLComponent::newOpenGLContextCreated()
{
    drawingClock.attachToRenderThread();
    // A negative value means there is no earlier frame, so the first one in a new context reports
    // no cost.
    drawnSeconds = -1.0;
    GLTexturePool::loadTextureToGL();
    for (auto* sub : subComponents)
        sub->newOpenGLContextCreated();
    // The framework leaves a new context current on its render thread until the end of the first
    // frame that activates it itself. A detach that comes before that frame (a page closed soon after
    // opening) shuts the context down from the message thread while the render thread still holds
    // it, and Mesa then keeps the window's drawable with its multisampled buffers for good, some
    // megabytes per attach. Let go of it here: every frame activates the context before drawing.
    juce::OpenGLContext::deactivateCurrentContext();
}

void OpenGLComponent::openGLContextClosing()
{
    releaseTextures();
    for (auto* sub : subComponents)
        sub->openGLContextClosing();
    // Signalled last, so whoever waits on it knows that the textures have been released.
    contextClosedEvent.signal();
}

// Call this right after addTexture returned true, while the new entry is still the last one.
void OpenGLComponent::uploadNewest(GLTexturePool& pool)
{
    auto& newest = *pool.entries.back();
    if (newest.picture.isValid())
        newest.texture.loadTextureToGL();
}

void OpenGLComponent::checkAndUpdateScale()
{
    if (!poolBackground.isValid())
        return;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The viewport holds the frame buffer's real size: a background 1000 wide in a viewport of
    // 1500 gives a scale of 1.5.
    const double scale = double(viewport[2]) / double(poolBackground.getWidth());
    if (scale == renderScale)
        return;
    renderScale = scale;
    viewportSize = { static_cast<int>(poolBackground.getWidth() * scale),
                     static_cast<int>(poolBackground.getHeight() * scale) };
    // Add and upload come before the selection below, which needs an entry to find and a texture
    // ready to draw.
    if (addTexture(renderScale))
        uploadNewest(*this);
    // Each sub-component has its own pool, so it is asked even if the page already had this scale.
    for (auto* sub : subComponents)
        if (sub->addTexture(renderScale))
            uploadNewest(*sub);
    GLTexturePool::selectTexture(renderScale);
    for (auto* sub : subComponents)
        sub->selectTexture(renderScale);
}

bool OpenGLComponent::isSeen()
{
    auto* peer = getPeer();
    return isShowing() && peer != nullptr && NXWindowSight::isMapped(*peer);
}

void OpenGLComponent::paceFrame()
{
    // Reading and clearing in one step keeps a request that arrives just afterwards for the next
    // tick.
    bool wanted = frameWanted.exchange(false, std::memory_order_acq_rel);
    // The call stands left of the or, so the request of every sub-component is taken even when a
    // frame is already wanted.
    for (auto* sub : subComponents)
        wanted = sub->takeFrameRequest() || wanted;
    // An unseen page looks again at every tick: its editors rest and ask for nothing meanwhile.
    if (!wanted && pacedRepaints.empty() && lastSeen)
        return;
    const bool seen = isSeen();
    lastSeen = seen;
    for (auto* sub : subComponents)
        sub->setUnseen(!seen);
    // The held-back repaints are not cleared on this path either, so they wait along with the
    // request.
    if (!seen || !openGLContext.isAttached())
    {
        // Kept for the first tick that sees the page again.
        if (wanted)
            requestFrame();
        return;
    }
    // Repaints made in this one message-thread turn are painted into the frame triggered with them.
    for (auto& control : pacedRepaints)
        if (control != nullptr)
            control->repaint();
    pacedRepaints.clear();
    if (wanted)
        openGLContext.triggerRepaint();
    followPace();
}

void OpenGLComponent::followPace()
{
    const int interval = framePace.getIntervalMs();
    // Starting a running timer resets its countdown, so it is restarted only for a new interval.
    if (interval != pacer.getTimerInterval())
        pacer.startTimer(interval);
}

// Holds a control's repaint back until the next working tick of its page. Outside a page, or with
// no context attached, it repaints at once.
void OpenGLComponent::repaintPaced(juce::Component& control)
{
    auto* page = control.findParentComponentOfClass<OpenGLComponent>();
    if (page == nullptr || !page->openGLContext.isAttached())
    {
        control.repaint();
        return;
    }
    // A control already waiting is not queued twice, however often it asks between two ticks.
    for (auto& pending : page->pacedRepaints)
        if (pending == &control)
            return;
    page->pacedRepaints.emplace_back(&control);
}

void OpenGLComponent::countFrame() noexcept
{
    framesRendered.fetch_add(1, std::memory_order_relaxed);
    const double now = drawingClock.cpuSeconds();
    // The span runs from the start of one frame to the start of the next, so it includes work done
    // after renderOpenGL returned: 2.000 then 2.004 reports 0.004 seconds.
    if (drawnSeconds >= 0.0)
        framePace.addFrameCost(now - drawnSeconds);
    drawnSeconds = now;
}

void OpenGLComponent::renderOpenGL()
{
    countFrame();
    // Runs before any drawing, as it sets the viewport size and the textures used below.
    checkAndUpdateScale();
    // Drawn without blending over the whole viewport, so the page's pixels replace the earlier
    // ones.
    GLTexturePool::overlayTexture(viewportSize, false);
    // All backgrounds are drawn before any live content, so one sub-component's background cannot
    // cover another's content.
    for (auto* sub : subComponents)
        sub->overlayTexture(viewportSize);
    glViewport(0, 0, viewportSize.x, viewportSize.y);
    for (auto* sub : subComponents)
        sub->renderOverBackground(static_cast<float>(renderScale));
}

void OpenGLComponent::timerCallback()
{
    // Makes the timer fire once; enabling needs no second tick.
    stopTimer();
    enableOpenGL();
}

void OpenGLComponent::enableOpenGL()
{
    openGLEnabled = true;
    // Done before attaching, because the new context calls into the sub-components from the render
    // thread.
    for (auto* sub : subComponents)
        sub->finishGLInitialization();
    if (!openGLContext.isAttached())
        openGLContext.attachTo(*this);
    // Continuous repainting is off, so the first frame has to be asked for.
    requestFrame();
    pacer.startTimer(framePace.getIntervalMs());
    repaint();
}

void OpenGLComponent::disableOpenGL()
{
    // A signal left over from an earlier closing must not end the owner's wait early.
    contextClosedEvent.reset();
    pacer.stopTimer();
    // Detaching leads to openGLContextClosing, which signals the event reset above.
    if (openGLContext.isAttached())
        openGLContext.detach();
    // The software look paints them from now on.
    for (auto& control : pacedRepaints)
        if (control != nullptr)
            control->repaint();
    pacedRepaints.clear();
    // From here paint draws the background again, so the repaints below show the software look.
    openGLEnabled = false;
    for (auto* sub : subComponents)
    {
        sub->resetGLInitialization();
        sub->repaint();
    }
    repaint();
}

void OpenGLComponent::paint(juce::Graphics& g)
{
    // Painted content lies above the OpenGL drawing, so painting the background while OpenGL is on
    // would hide what renderOpenGL drew.
    if (!openGLEnabled && poolBackground.isValid())
        g.drawImageAt(poolBackground, 0, 0);
}

bool isOpenGLUsableOnThisDisplay();

bool OpenGLComponent::isOpenGLUsable()
{
    return isOpenGLUsableOnThisDisplay();
}
