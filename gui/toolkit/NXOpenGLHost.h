#pragma once
// Drawing parts of a page with OpenGL over pre-rendered background pictures, with a software look
// for when OpenGL is off.
//
//   OpenGLComponent  owns the context; draws its background texture each frame, then gives every
//                    registered GLSubComponent its turn (background texture, then live content)
//   GLSubComponent   a GL-drawn panel of such a page, with its own background texture
//   GLTexturePool    one background rendered per display scale: CPU pixels + GL texture each
//   NXGLTexture      one picture as a bottom-up BGRA buffer, uploaded as a 2-D texture
//
// Threads: construction, enabling, disabling, painting and destruction on the message thread;
// newOpenGLContextCreated, renderOpenGL (with checkAndUpdateScale, which may add and upload entries)
// and openGLContextClosing on the framework's render thread. Entries are added on the message thread
// only before the context is attached, afterwards only on the render thread, so the lists need no
// lock. contextClosedEvent hands the end of the render thread's work to an owner that waits before
// deleting what the render thread draws.

#include "gui/toolkit/NXDrawingClock.h"
#include "gui/toolkit/NXFramePace.h"
#include <atomic>
#include <cstdint>
#include <juce_opengl/juce_opengl.h>
#include <memory>
#include <vector>

/** Whether every pixel of the picture is opaque (RGB, or ARGB with full alpha throughout). */
bool isOpaquePicture(const juce::Image& picture);

class NXGLTexture
{
public:
    NXGLTexture() = default;
    NXGLTexture(const NXGLTexture&) = delete;
    NXGLTexture& operator=(const NXGLTexture&) = delete;

    /** Builds the bottom-up buffer of 32-bit words (alpha, red, green, blue from the top byte down).
        RGB pictures come out opaque, single-channel ones as white with the channel as alpha, ARGB as
        it is (premultiplied); any other format leaves the buffer empty. No GL call. */
    void init(const juce::Image& picture);
    /** Uploads the buffer into the texture (made on first use); render thread, context current. */
    void loadTextureToGL();
    /** Deletes the GL texture when its owner context is current; the buffer stays for a re-upload. */
    void release();

    juce::uint32 textureId = 0;
    /** Whether every pixel of the picture is opaque. */
    bool opaque = false;
    int uploadedWidth = 0, uploadedHeight = 0;
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    const juce::OpenGLContext* owner = nullptr;
};

/** One background picture at one display scale. */
struct ScaledTexture
{
    ScaledTexture(double s, juce::Image p) : scale(s), picture(std::move(p)) { texture.init(picture); }
    ~ScaledTexture() { texture.release(); }

    double scale;
    juce::Image picture;
    NXGLTexture texture;
};

class GLTexturePool
{
public:
    /** Adds one entry per connected display scale (CPU pixels only). */
    GLTexturePool(juce::OpenGLContext& context, juce::Image background);
    virtual ~GLTexturePool();

    /** An entry for a scale not held yet (two closer than 1e-6 are the same); false if none was added. */
    bool addTexture(double scale);
    /** The picture at that scale: 1.0 shares it, any other scale renders a copy. */
    static juce::Image renderBackground(const juce::Image& picture, double scale);
    virtual void loadTextureToGL();
    virtual void overlayTexture(juce::Point<int> position, juce::Point<int> size, bool blend);
    virtual void overlayTexture(juce::Point<int> size, bool blend);
    /** Selects the entry of that scale; without one the selection stays. */
    virtual void selectTexture(double scale);
    /** Draws the bound 2-D texture over target, mapped by anchor, in a width x height frame buffer. */
    static void copyTexture(juce::OpenGLContext& context, juce::Rectangle<int> target, juce::Rectangle<int> anchor,
                            int contextWidth, int contextHeight, bool blend);
    /** Render thread: whether the selected picture is uploaded and opaque, so that drawn at the frame's
        origin it hides everything under it (the frame's edges take its edge pixels). */
    bool coversOpaquely() const;
    /** Render thread: deletes the textures this context owns. */
    void releaseTextures();

    const juce::Image& getPoolBackground() const noexcept { return poolBackground; }

    juce::Image poolBackground;
    juce::OpenGLContext& poolContext;
    std::vector<std::unique_ptr<ScaledTexture>> entries;
    int currentIndex = 0;
    double currentScale = 1.0;

    /** Our own key for the overlay program among the context's associated objects. */
    static constexpr const char* overlayProgramKey = "zorvOverlayTextureProgram";
};

/** Compiles and links the program from GLSL 1.x sources, translated for core-profile contexts. Render
    thread, with the context active; false when the driver refused either shader or the link. */
bool linkShaderProgram(juce::OpenGLShaderProgram& program, const char* vertexSource, const char* fragmentSource);

class GLSubComponent : public juce::Component, public GLTexturePool
{
public:
    GLSubComponent(juce::OpenGLContext& context, const juce::Image& background);

    /** Render thread: the live content, with the frame buffer's pixels per background pixel. */
    virtual void renderOverBackground(float scale) = 0;
    virtual void openGLContextClosing();
    virtual void newOpenGLContextCreated();
    void selectTexture(double scale) override;

    /** Any thread: the live content changed; the page draws it at its next paced frame. */
    void requestFrame() noexcept { frameWanted.store(true, std::memory_order_release); }
    /** Whether a frame was asked for since the last call. */
    bool takeFrameRequest() noexcept { return frameWanted.exchange(false, std::memory_order_acq_rel); }
    /** Whether nothing it shows is seen (its window minimised or unmapped), so its display may rest. */
    bool inMinimisedWindow() const
    {
        const auto* peer = getPeer();
        return (peer != nullptr && peer->isMinimised()) || unseen.load(std::memory_order_relaxed);
    }
    /** Set by the page at each pacer tick. */
    void setUnseen(bool isUnseen) noexcept { unseen.store(isUnseen, std::memory_order_relaxed); }

    void finishGLInitialization() noexcept { glInitialised = true; }
    void resetGLInitialization() noexcept { glInitialised = false; }
    /** Its background texture, blended, at texturePosition. */
    void overlayTexture(juce::Point<int> viewportSize);
    using GLTexturePool::overlayTexture;
    /** The software look until OpenGL draws this panel. */
    void paint(juce::Graphics& g) override;

    juce::Point<int> texturePosition;
    bool glInitialised = false;

private:
    std::atomic<bool> frameWanted { false };
    std::atomic<bool> unseen { false };
};

class OpenGLComponent : public juce::Component, public juce::OpenGLRenderer, public juce::Timer, public GLTexturePool
{
public:
    explicit OpenGLComponent(juce::Image background);
    ~OpenGLComponent() override;

    void newOpenGLContextCreated() override;
    void openGLContextClosing() override;
    void renderOpenGL() override;
    void timerCallback() override;
    virtual void disableOpenGL();
    virtual void enableOpenGL();

    /** Message thread, before the context is attached; the caller keeps ownership. */
    void addSubComponent(GLSubComponent* sub) { subComponents.push_back(sub); }
    /** Any thread: draw a frame at the next tick of the pacer. */
    void requestFrame() noexcept { frameWanted.store(true, std::memory_order_release); }
    /** The most frames a second the page draws, however often its content changes. */
    static constexpr int maxFramesPerSecond = NXFramePace::maxFramesPerSecond;
    /** Repaints a painted control of a page at its next paced frame (at once where no page draws it
        with OpenGL): every repaint of a child makes the framework draw a whole frame. */
    static void repaintPaced(juce::Component& control);
    /** Frames the render thread drew since the page was built. */
    int getFramesRendered() const noexcept { return framesRendered.load(std::memory_order_relaxed); }
    /** The pace its frames keep, from what they cost to draw. */
    const NXFramePace& getFramePace() const noexcept { return framePace; }
    /** Render thread: follows the frame buffer's scale, making entries for a new one. */
    void checkAndUpdateScale();
    void paint(juce::Graphics& g) override;

    /** Whether a context can be attached in this process: false only when there is an X display
        without GLX or without an 8-bit RGBA visual (the framework's render thread crashes there).
        Without any display nothing is ever shown, so the answer is true. Checked once. */
    static bool isOpenGLUsable();

    juce::OpenGLContext openGLContext;
    std::atomic<bool> openGLEnabled { false };
    double renderScale = 0.0;
    juce::Point<int> viewportSize;
    std::vector<GLSubComponent*> subComponents;
    juce::WaitableEvent contextClosedEvent { false };

protected:
    /** Render thread: every renderOpenGL counts its frame, and hands the pace what the one before cost
        (the render callback, the framework's painting and the buffer swap all lie between two). */
    void countFrame() noexcept;

private:
    void uploadNewest(GLTexturePool& pool);
    /** A frame only when something asked for one and the page is on screen (not hidden, not in a
        minimised or unmapped window): Mesa's software renderer has no vertical sync, so an unpaced
        context draws as fast as a core allows. */
    void paceFrame();
    /** Whether the page's pixels reach the screen: shown, and its window mapped. */
    bool isSeen();
    /** The pacer's ticks follow the pace. */
    void followPace();

    struct FramePacer : juce::Timer
    {
        explicit FramePacer(OpenGLComponent& page) : owner(page) {}
        void timerCallback() override { owner.paceFrame(); }
        OpenGLComponent& owner;
    };
    FramePacer pacer { *this };
    bool lastSeen = true;
    std::vector<juce::Component::SafePointer<juce::Component>> pacedRepaints;
    std::atomic<bool> frameWanted { false };
    std::atomic<int> framesRendered { 0 };
    NXFramePace framePace;
    NXDrawingClock drawingClock;
    double drawnSeconds = -1.0; // render thread: the clock at the last frame's start; none yet
};

/** The pure geometry of the overlay quad: four (x, y) corners in frame-buffer pixels, top-left
    origin, ordered left-bottom, right-bottom, left-top, right-top (a triangle strip). */
std::array<juce::int16, 8> overlayQuad(juce::Rectangle<int> target);
