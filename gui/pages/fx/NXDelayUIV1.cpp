/*
 * Runs the delay's editor: up to six taps appear as points on a half-ring fan, where the ring
 * gives a tap's time step and the angle its pan, and two discs of level history are drawn with
 * OpenGL. FanSector converts between ring and pan and pixels; PointsPanel keeps the selected tap
 * and sends a change message, on which the editor rebinds its one row of controls to that tap's
 * parameters. Edits are written through setParameterFromGUI, while updatePoint and updateControls
 * read the parameter list back. Timer ticks move values from the delay's history queues to the
 * meters and to DelayPanel, whose render pass draws copies taken under the lock that the pushes
 * also hold.
 */
#include "gui/pages/fx/NXDelayUIV1.h"
#include "base/NXPluginExtAPI.h"
#include "dsp/effects/NXFxModuleV1.h"
#include "gui/pages/ParameterGesture.h"
#include "gui/pages/fx/FXDisplayRule.h"
#include "gui/pages/presets/PresetBar.h"
#include "gui/toolkit/NXCaptions.h"
#include "gui/toolkit/NXLookAndFeelV1.h"
#include "params/NXParam.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include "params/QOMParameterUnits.h"
#include <BinaryData.h>
#include <cmath>

namespace
{
namespace pid = QOMParamId;

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3; a plain cast would cut towards zero
// and shift points by up to a pixel.
int roundAway(double v)
{
    return static_cast<int>(std::lround(v));
}
} // namespace

// --- FanSector ----------------------------------------------------------------------------------

FanSector::FanSector(int pointHalf)
    : limitY(219 - 2 * pointHalf), centreX(float(419 - 2 * pointHalf) * 0.5f), centreY(float(218 - 2 * pointHalf))
{
}

// Works in top-left positions, not centres: the constructor takes twice pointHalf off the panel's
// size, so the result can go straight to setTopLeftPosition. The ring is clamped to 0..7 and
// cannot index outside radii.
juce::Point<int> FanSector::placeOf(int ring, float pan) const
{
    // Pan -100 gives 0 (far left), 0 gives half pi (straight up) and 100 gives pi (far right); pan
    // 50 gives 150 * 0.005 = 0.75 pi, up and to the right.
    const float theta = (pan + 100.0f) * 0.005f * juce::MathConstants<float>::pi;
    const float r = radii[static_cast<size_t>(juce::jlimit(0, 7, ring))];
    return { roundAway(double(centreX - std::cos(theta) * r)), roundAway(double(centreY - std::sin(theta) * r)) };
}

// The inverse of placeOf for a free position: finds the nearest ring and the pan of the angle,
// then moves the position onto that ring. When it returns false, none of the three arguments has
// been written, so callers must not use ring or pan then.
bool FanSector::snapTo(juce::Point<int>& position, int& ring, float& pan) const
{
    int x = position.x, y = position.y;
    if (y >= limitY)
        return false;
    const float d = std::hypot(float(x) - centreX, float(y) - centreY);
    // Ring 0 lies one step out, hence the minus one: a distance of 2.6 steps rounds to 3 and gives
    // ring 2. Anything nearer than half a step also falls on ring 0, and anything beyond the last
    // ring on ring 7.
    const int n = roundAway(double(d / ringStep));
    ring = juce::jmin(n > 0 ? n - 1 : 0, 7);
    y = int(juce::jmin(centreY, float(y)));
    const double pi = juce::MathConstants<double>::pi;
    double m;
    // Straight up is taken apart from the rest because the tangent has no finite value there.
    // centreX always ends in .5, so the test is against the whole pixel just left of it, and that
    // column gives pan 0 exactly.
    if (x == int(centreX))
        m = pi / 2.0;
    else if (y == int(centreY))
        m = float(x) > centreX ? pi : 0.0;
    else
    {
        // atan only covers the range between minus and plus half pi, so its sign tells the side.
        // At 45 degrees up to the left a is -pi/4 and m is pi/4, which makes pan -50; up to the
        // right a is pi/4, m is 3pi/4 and pan is 50.
        const double a = std::atan((double(centreY) - y) / (double(x) - double(centreX)));
        m = a >= 0.0 ? pi - a : -a;
    }
    pan = float(m / pi * 200.0 - 100.0);
    const double r = radii[static_cast<size_t>(ring)];
    // The pixel is rounded but pan is not, so pan keeps the angle of the original position rather
    // than that of the drawn point.
    position = { roundAway(double(centreX) - r * std::cos(m)), roundAway(double(centreY) - r * std::sin(m)) };
    return true;
}

// --- PointsPanel --------------------------------------------------------------------------------

PointsPanel::PointsPanel(NXPluginExtAPI* a, QOMParameterList* l) : api(a), list(l)
{
    // The first image sets the size for all six points, and the fan geometry is derived from it.
    // With no images the size is 0 and the points get empty images.
    const auto& images = FXPointImages::getDefault();
    pointSize = images.empty() ? 0 : images[0].getWidth();
    pointHalf = pointSize >> 1;
    for (int t = 0; t < 6; ++t)
    {
        auto& tp = taps[static_cast<size_t>(t)];
        tp.tapIndex = t;
        tp.pointComponent =
            std::make_unique<FXRoundPoint>(static_cast<size_t>(t) < images.size() ? images[size_t(t)] : juce::Image());
        tp.pointComponent->setMouseCursor(juce::MouseCursor::PointingHandCursor);
        tp.ringIndex = int(list->getParameter(pid::delayFirstTime + t)) - 1;
        tp.tapPan = list->getParameter(pid::delayFirstPan + t);
        // Added hidden; selectLastActiveTap shows the selected point and updatePoint shows the
        // other active ones once the panel has its bounds.
        addChildComponent(*tp.pointComponent);
        tp.pointComponent->setAlwaysOnTop(true);
    }
    selectLastActiveTap();
    // updatePoint uses the sector without a check, so the panel must not be given bounds before
    // this line has run.
    sector = std::make_unique<FanSector>(pointHalf);
}

PointsPanel::~PointsPanel()
{
    removeAllChildren();
}

// Accepts any index and answers false outside 0..5, which lets callers pass a selection of -1.
bool PointsPanel::isTapActive(int t) const
{
    return t >= 0 && t < 6 && FXDisplayRule::isOn(*list, pid::delayFirstActivated + t);
}

// An index outside 0..5 is ignored, so the old selection can be switched off without first asking
// whether there was one. A repaint is requested only when the state changes.
void PointsPanel::highlight(int t, bool on)
{
    if (t < 0 || t > 5)
        return;
    auto& p = *taps[static_cast<size_t>(t)].pointComponent;
    if (p.selected_ != on)
    {
        p.selected_ = on;
        p.repaint();
    }
}

void PointsPanel::resized()
{
    for (int t = 0; t < 6; ++t)
        updatePoint(t);
}

// Brings one point in line with the parameter list: position, visibility and highlight. Since it
// reads the list again, callers that edit a value must write the parameter first.
void PointsPanel::updatePoint(int t)
{
    if (t < 0 || t > 5)
        return;
    auto& tp = taps[static_cast<size_t>(t)];
    tp.tapPan = list->getParameter(pid::delayFirstPan + t);
    // The time parameter counts from 1 and the rings from 0, so time 3 is ring 2; the clamp keeps
    // an out-of-range parameter on the fan.
    tp.ringIndex = juce::jlimit(0, 7, int(list->getParameter(pid::delayFirstTime + t)) - 1);
    tp.topLeft = sector->placeOf(tp.ringIndex, tp.tapPan);
    tp.pointComponent->setTopLeftPosition(tp.topLeft);
    if (isTapActive(t))
    {
        tp.pointComponent->setVisible(true);
        if (t == selectedTap)
            highlight(t, true);
        return;
    }
    tp.pointComponent->setVisible(false);
    // When the selected tap has been switched off, the selection moves to another active tap, or
    // to -1 if there is none. selectLastActiveTap sends no message itself, so it is sent here to
    // let the editor rebind its row.
    if (t == selectedTap)
    {
        highlight(t, false);
        selectLastActiveTap();
        sendChangeMessage();
    }
}

// Picks the active tap with the highest index: with taps 0, 2 and 3 active, tap 3 is selected. If
// none is active, selectedTap stays -1, which users of the selection have to handle.
void PointsPanel::selectLastActiveTap()
{
    highlight(selectedTap, false);
    selectedTap = -1;
    for (int t = 5; t >= 0; --t)
        if (isTapActive(t))
        {
            selectedTap = t;
            taps[static_cast<size_t>(t)].pointComponent->setVisible(true);
            highlight(t, true);
            return;
        }
}

// Where points overlap, the lowest index wins. Inactive taps are passed over even if the position
// lies within their bounds.
int PointsPanel::tapAt(juce::Point<int> position) const
{
    for (int t = 0; t < 6; ++t)
        if (isTapActive(t) && taps[static_cast<size_t>(t)].pointComponent->getBounds().contains(position))
            return t;
    return -1;
}

// Hovering over a point is enough to select it, and the selection stays when the pointer moves on
// to empty space. The change message is sent only for a new tap, so moving about within one point
// does not rebind the row each time.
void PointsPanel::mouseMove(const juce::MouseEvent& e)
{
    const int t = tapAt(e.getPosition());
    if (t < 0)
        return;
    highlight(t, true);
    if (t != selectedTap)
    {
        highlight(selectedTap, false);
        selectedTap = t;
        sendChangeMessage();
    }
}

void PointsPanel::mouseDown(const juce::MouseEvent& e)
{
    // Auto-repeat delivers drag events every 200 ms even while the pointer rests, which is why
    // mouseDrag compares the offset with the last one.
    juce::Desktop::getInstance().beginDragAutoRepeat(200);
    const int t = tapAt(e.getMouseDownPosition());
    dragging = t >= 0;
    // The gesture covers the pan parameter alone; mouseDrag writes the time outside any gesture
    // begun here.
    if (dragging)
        ParameterGesture::begin(*api, list->params[static_cast<size_t>(pid::delayFirstPan + t)],
                                pid::delayFirstPan + t);
}

void PointsPanel::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    // Repeated events with the same offset stop here. mouseUp sets the stored offset back to zero,
    // so a press without movement leaves the tap's parameters alone.
    const auto offset = e.getOffsetFromDragStart();
    if (offset == lastDragOffset)
        return;
    lastDragOffset = offset;
    // Half a point is taken off to turn the cursor position into a top-left position, which puts
    // the point's centre under the cursor.
    auto candidate = e.getMouseDownPosition() + offset - juce::Point<int>(pointHalf, pointHalf);
    int ring = 0;
    float pan = 0.0f;
    const int s = selectedTap;
    // Below the fan snapTo refuses, and the point simply stays where it last was while the drag
    // goes on.
    if (!sector->snapTo(candidate, ring, pan) || s < 0)
        return;
    auto& tp = taps[static_cast<size_t>(s)];
    // Many cursor positions snap to the same pixel; those write nothing.
    if (candidate == tp.topLeft)
        return;
    // Time has only eight steps, so it is written just when the ring changes, not on each movement
    // along the same ring.
    if (ring != tp.ringIndex)
    {
        api->setParameterFromGUI(pid::delayFirstTime + s, float(ring + 1));
        tp.ringIndex = ring;
    }
    if (pan != tp.tapPan && ParameterGesture::passesOn(*api, list->params[static_cast<size_t>(pid::delayFirstPan + s)]))
        api->setParameterFromGUI(pid::delayFirstPan + s, pan);
    // Stored before the message is sent because updateControls takes the L or R of the label from
    // tapPan, not from the parameter.
    tp.tapPan = pan;
    sendChangeMessage();
    tp.topLeft = candidate;
    tp.pointComponent->setTopLeftPosition(candidate);
}

void PointsPanel::mouseUp(const juce::MouseEvent&)
{
    if (dragging)
    {
        dragging = false;
        if (selectedTap >= 0)
            ParameterGesture::end(*api, list->params[static_cast<size_t>(pid::delayFirstPan + selectedTap)],
                                  pid::delayFirstPan + selectedTap);
    }
    // Must go back to zero, or the first movement of the next drag would be dropped if it happened
    // to equal the last offset of this one.
    lastDragOffset = {};
}

// Creates a tap at the clicked place by taking the first inactive index: with 0, 1 and 3 active,
// the new one is 2. With all six active, or a click below the fan, nothing happens.
void PointsPanel::mouseDoubleClick(const juce::MouseEvent& e)
{
    int active = 0;
    for (int t = 0; t < 6; ++t)
        active += isTapActive(t) ? 1 : 0;
    if (active > 5)
        return;
    auto candidate = e.getMouseDownPosition() - juce::Point<int>(pointHalf, pointHalf);
    int ring = 0;
    float pan = 0.0f;
    if (!sector->snapTo(candidate, ring, pan))
        return;
    int s = 0;
    // Ends because the count above has shown at least one inactive tap.
    while (isTapActive(s))
        ++s;
    auto& tp = taps[static_cast<size_t>(s)];
    tp.tapPan = pan;
    tp.ringIndex = ring;
    // The tap comes to life through its parameters, which the delay takes at its next block.
    api->setParameterFromGUI(pid::delayFirstTime + s, float(ring + 1));
    // Time and pan are written ahead of the two switches, so the tap is not switched on while it
    // still has the place of its previous use.
    api->setParameterFromGUI(pid::delayFirstPan + s, pan);
    api->setParameterFromGUI(pid::delayFirstEnabled + s, 1.0f);
    api->setParameterFromGUI(pid::delayFirstActivated + s, 1.0f);
    highlight(selectedTap, false);
    selectedTap = s;
    tp.topLeft = candidate;
    tp.pointComponent->setTopLeftPosition(candidate);
    tp.pointComponent->setVisible(true);
    highlight(s, true);
    sendChangeMessage();
}

// --- DelayPanel ---------------------------------------------------------------------------------

GLObjectCW::GLObjectCW(float radius, int highestIndex) : count(2 * (highestIndex + 1))
{
    // Vertices are interleaved pairs of radius and angle index, and the whole arc is stored twice.
    // The first copy becomes the moving outer edge, the second keeps the starting radius as the
    // inner edge, so count is twice the number of points on an arc.
    vertices.reserve(static_cast<size_t>(2 * count));
    for (int copy = 0; copy < 2; ++copy)
        for (int i = 0; i <= highestIndex; ++i)
        {
            vertices.push_back(radius);
            vertices.push_back(float(i));
        }
}

// Index 0 lies left of the centre, 50 straight below and 100 to the right, as each index is a
// hundredth of a half turn and device y grows upwards. The radius is in vertical device units;
// scaling x by height over width keeps the arc round on a panel that is not square.
const char* const DelayPanel::vertexShader_ =
    "attribute float radius;\n"
    "attribute float angleIndex;\n"
    "uniform vec2 centerPosition;\n"
    "uniform float heightOverWidth;\n"
    "const float M_PI = 3.14159265358;\n"
    "const float ANGLE = M_PI / 100.0;\n"
    "void main()\n"
    "{\n"
    "  float theta = angleIndex * ANGLE;\n"
    "  gl_Position = vec4(centerPosition.x - radius * cos(theta) * heightOverWidth,"
    " centerPosition.y - radius * sin(theta), 0.0, 1.0);\n"
    "}\n";

// The alpha of 0.18 takes effect only with the blending that renderOverBackground switches on.
const char* const DelayPanel::fragmentShader_ = "void main()\n"
                                                "{\n"
                                                "  gl_FragColor = vec4(0.0, 0.6902, 0.9255, 0.18);\n"
                                                "}\n";

struct DelayPanel::GLState
{
    explicit GLState(juce::OpenGLContext& c) : program(c) {}
    // Locations belong to one linked program and must be asked for again after a rebuild. GL
    // answers -1 for a name the program does not have, and drawing skips such entries.
    void locate(GLuint id)
    {
        using namespace juce::gl;
        radius = glGetAttribLocation(id, "radius");
        angleIndex = glGetAttribLocation(id, "angleIndex");
        centerPosition = glGetUniformLocation(id, "centerPosition");
        heightOverWidthU = glGetUniformLocation(id, "heightOverWidth");
    }
    juce::OpenGLShaderProgram program;
    GLint radius = -1, angleIndex = -1, centerPosition = -1, heightOverWidthU = -1;
};

namespace
{
// Device coordinates run from -1 to 1, so the full size is 2 units: 48 pixels of a 300 pixel
// height make 0.32. This gives a length; a position also needs the shift by 1. An empty area
// counts as one pixel to avoid dividing by zero.
float pixelsToDevice(float pixels, int size)
{
    return pixels * 2.0f / float(juce::jmax(1, size));
}
} // namespace

DelayPanel::DelayPanel(juce::OpenGLContext& context, const juce::Image& background, juce::Rectangle<int> area)
    : FXGLPanel(context, background), heightOverWidth(float(area.getHeight()) / float(juce::jmax(1, area.getWidth()))),
      baseRadius(pixelsToDevice(48.0f, area.getHeight())),
      levelSpan(pixelsToDevice(175.0f, area.getHeight()) - pixelsToDevice(48.0f, area.getHeight())),
      leftLevels(pixelsToDevice(48.0f, area.getHeight()), pointCount - 1),
      rightLevels(pixelsToDevice(48.0f, area.getHeight()), pointCount - 1)
{
    setName("DelayPanel");
    const int W = area.getWidth(), H = area.getHeight();
    // The centres lie 327 and 893 pixels from the left edge and 26 pixels below the top, so the
    // arcs hang down from there.
    leftCentre[0] = pixelsToDevice(327.0f, W) - 1.0f;
    rightCentre[0] = pixelsToDevice(893.0f, W) - 1.0f;
    leftCentre[1] = rightCentre[1] = 1.0f - pixelsToDevice(26.0f, H);
    const auto n = juce::uint32(pointCount);
    // Each step joins two neighbouring outer points to the two inner ones. Read as a strip, the
    // first six indices 0, 1, n, n, n+1, 1 give the triangles (0, 1, n) and (n, n+1, 1); those in
    // between repeat an index and have no area. Each quad is thus covered once, which matters
    // because overlaps would show as darker blending.
    for (juce::uint32 k = 1; k < n; ++k)
        for (const juce::uint32 i : { k - 1, k, n + k - 1, n + k - 1, n + k, k })
            indices.push_back(i);
    // Gives the render copies their final size. renderOverBackground copies into them without
    // resizing, so the vertex lists must keep their length from here on.
    drawLeft = leftLevels.vertices;
    drawRight = rightLevels.vertices;
}

DelayPanel::~DelayPanel() = default;

// Turns dB into a linear gain and that into a radius from 48 pixels up to 175 at 0 dB. A sum of -6
// dB gives a gain of about 0.5 and some 112 pixels. The gain stops at 1.2, about 200 pixels, so
// loud levels cannot grow without limit; below -80 dB the disc has no thickness.
float DelayPanel::radiusOf(float levelDb, float offsetDb) const noexcept
{
    const float x = offsetDb + levelDb;
    if (x < -80.0f)
        return baseRadius;
    return baseRadius + juce::jmin(std::pow(10.0f, x / 20.0f), 1.2f) * levelSpan;
}

// Moves the radii of both discs one index down and puts the newest at the last index, touching
// only the outer copy. The result tells the caller whether a new frame is worth drawing.
bool DelayPanel::pushLevels(float left, float right, float offsetDb)
{
    // A ring that holds the new radius everywhere looks the same after the step.
    const auto advance = [](std::vector<float>& v, float radius)
    {
        bool moved = false;
        for (size_t i = 1; i < size_t(pointCount); ++i)
        {
            moved = moved || v[2 * (i - 1)] != radius;
            v[2 * (i - 1)] = v[2 * i];
        }
        moved = moved || v[2 * size_t(pointCount - 1)] != radius;
        v[2 * size_t(pointCount - 1)] = radius;
        return moved;
    };
    const float l = radiusOf(left, offsetDb), r = radiusOf(right, offsetDb);
    const juce::SpinLock::ScopedLockType hold(lock);
    // The single bar is needed: a short-circuit or would leave the right disc unmoved whenever the
    // left one had changed. The first push after clearing counts as a change even if the radii are
    // equal, because until then nothing was drawn.
    const bool changed = (advance(leftLevels.vertices, l) | advance(rightLevels.vertices, r)) || noData;
    noData = false;
    return changed;
}

void DelayPanel::clearLevels()
{
    const juce::SpinLock::ScopedLockType hold(lock);
    // The first vertex of the inner copy still holds the starting radius, as pushLevels never
    // writes there, and serves as the source for the reset.
    for (auto* v : { &leftLevels.vertices, &rightLevels.vertices })
        for (size_t i = 0; i < size_t(pointCount); ++i)
            (*v)[2 * i] = (*v)[2 * size_t(pointCount)];
    noData = true;
}

// Destroying the state deletes the shader program, so the context it was built on has to be
// current.
void DelayPanel::freeContextObjects()
{
    gl.reset();
}

void DelayPanel::makeContextObjects()
{
    // The old program goes before the new one is linked, so two never exist side by side.
    // Rendering tests gl for null in case no program is there.
    freeContextObjects();
    gl = linkProgram<GLState>(poolContext, vertexShader_, fragmentShader_);
}

void DelayPanel::renderOverBackground(float)
{
    using namespace juce::gl;
    if (noData || gl == nullptr)
        return;
    auto& s = *gl;
    {
        // The lock is held for the copy only, not for the GL calls, so a push on the message
        // thread waits briefly at most. The indices are read without it because they are not
        // changed after construction.
        const juce::SpinLock::ScopedLockType hold(lock);
        std::copy(leftLevels.vertices.begin(), leftLevels.vertices.end(), drawLeft.begin());
        std::copy(rightLevels.vertices.begin(), rightLevels.vertices.end(), drawRight.begin());
    }
    glEnable(GL_MULTISAMPLE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    s.program.use();
    const auto drawDisc = [&](const std::vector<float>& vertices, const float* centre)
    {
        if (s.heightOverWidthU >= 0)
            glUniform1f(s.heightOverWidthU, heightOverWidth);
        if (s.centerPosition >= 0)
            glUniform2f(s.centerPosition, centre[0], centre[1]);
        // Both buffers live for one disc only and are deleted below, so nothing has to be released
        // when the context closes except the program.
        GLuint buffers[2] = {};
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(juce::uint32)), indices.data(),
                     GL_STATIC_DRAW);
        const GLint handles[2] = { s.radius, s.angleIndex };
        for (int k = 0; k < 2; ++k)
            if (handles[k] >= 0)
            {
                // The stride is one pair of floats; the radius starts at byte 0 and the angle
                // index one float later. The call refers to the array buffer bound at this moment,
                // so the binding above must come first.
                glVertexAttribPointer(GLuint(handles[k]), 1, GL_FLOAT, GL_FALSE, 2 * sizeof(float),
                                      reinterpret_cast<void*>(size_t(k) * sizeof(float)));
                glEnableVertexAttribArray(GLuint(handles[k]));
            }
        // With an element buffer bound, the null pointer means offset 0 in that buffer.
        glDrawElements(GL_TRIANGLE_STRIP, GLsizei(indices.size()), GL_UNSIGNED_INT, nullptr);
        for (int k = 0; k < 2; ++k)
            if (handles[k] >= 0)
                glDisableVertexAttribArray(GLuint(handles[k]));
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDeleteBuffers(2, buffers);
    };
    drawDisc(drawLeft, leftCentre);
    drawDisc(drawRight, rightCentre);
    glUseProgram(0);
}

// --- NXDelayUIV1 --------------------------------------------------------------------------------

NXDelayUIV1::NXDelayUIV1(NXPluginExtAPI* a, QOMParameterList* l, const juce::Image& background,
                         juce::OpenGLContext& context, const juce::Rectangle<int>& area)
    : DelayPanel(context, background, area),
      MultiParametersAutomationControl(l, pid::delayFirstActivated, pid::delayLastLowCutFrequency), api(a), list(l),
      delay(l->fxModule->delay), frame(this, l, 2)
{
    // The display flag is left to the timer rule: a hidden editor asks the audio thread for nothing.
    frame.addTo(*this);
    // An id of -1 makes a button without a parameter list, as the send lock needs: its state goes
    // straight to the delay.
    const auto stateButton = [this](const char* data, int size, int id, const char* tip)
    {
        auto b = std::make_unique<FXStateButton>(this, data, size, id >= 0 ? list : nullptr, id);
        b->setTooltip(juce::translate(tip));
        addAndMakeVisible(*b);
        return b;
    };
    onOff = stateButton(BinaryData::FXOnOffSwitch_png, BinaryData::FXOnOffSwitch_pngSize, pid::delayOn,
                        NEEDS_TRANS("OnOff"));
    const auto bar = juce::ImageCache::getFromMemory(BinaryData::FXEQMeterBar_png, BinaryData::FXEQMeterBar_pngSize);
    const auto meter = [this, &bar](const char* tip)
    {
        auto m = std::make_unique<FXMeter>(bar, -60.0f, -60.0f, 0.0f);
        m->setTooltip(juce::translate(tip));
        addAndMakeVisible(*m);
        return m;
    };
    inputMeter = meter(NEEDS_TRANS("InMeter"));
    sendReverbMeter = meter(NEEDS_TRANS("SendReverbMeter"));
    sendMeter = meter(NEEDS_TRANS("SendMeter"));
    const auto text = [this](double interval, int id, const char* name, const char* tip, bool wide)
    {
        auto t = std::make_unique<NXTextSlider>(
            this, interval, wide ? BinaryData::FXValue60x26_png : BinaryData::FXValue35x26_png,
            wide ? BinaryData::FXValue60x26_pngSize : BinaryData::FXValue35x26_pngSize, list, id, name, false);
        // A wide read-out says its unit; the narrow ones under the send faders have no room for it,
        // and the meters' dB scale beside them gives it.
        if (wide)
            t->setTextValueSuffix(QOMParameterUnits::unitOf(id));
        t->setTooltip(juce::translate(tip));
        addAndMakeVisible(*t);
        return t;
    };
    const auto fader = [this](int id, const char* tip)
    {
        auto f = std::make_unique<FXSlider>(this, list, id);
        f->setTooltip(juce::translate(tip));
        // The faders lie on top of the meters, 13 pixels wide in the middle of 35, so they have to
        // stay in front.
        f->setAlwaysOnTop(true);
        addAndMakeVisible(*f);
        return f;
    };
    sendAllSlider = fader(pid::delaySend, NEEDS_TRANS("DelaySendAll"));
    sendAllText = text(0.1, pid::delaySend, "sendAllVSlider", NEEDS_TRANS("DelaySendAll"), false);
    sendReverbSlider = fader(pid::delayReverbSend, NEEDS_TRANS("DelaySendReverb"));
    sendReverbText = text(0.1, pid::delayReverbSend, "sendReverbVSlider", NEEDS_TRANS("DelaySendReverb"), false);

    presetBar = std::make_unique<PresetComponent>(list, PresetFXEcho, list->instrument);
    addAndMakeVisible(*presetBar);
    fan = std::make_unique<PointsPanel>(api, list);
    fan->addChangeListener(this);
    addAndMakeVisible(*fan);
    gridBox = std::make_unique<FXComboBox>(this, BinaryData::FXGridBox_png, BinaryData::FXGridBox_pngSize, list,
                                           pid::delayGrid);
    for (int i = 0; i < 18; ++i)
        gridBox->addItem("1/" + juce::String(NXDelayCore::slapNames_[static_cast<size_t>(i)]), i + 1);
    // Combo box ids start at 1 because 0 means no selection, while the parameter starts at 0;
    // parameter 3 selects id 4. No notification is sent, so opening the editor writes nothing
    // back.
    gridBox->setSelectedId(int(list->getParameter(pid::delayGrid)) + 1, juce::dontSendNotification);
    gridBox->setTooltip(juce::translate("DelayGrid"));
    addAndMakeVisible(*gridBox);

    tapLabel = std::make_unique<FXLabel>(nullptr, 0, "PointName");
    tapLabel->setFont(juce::Font(14.0f, juce::Font::bold));
    tapLabel->setJustificationType(juce::Justification::centred);
    addAndMakeVisible(*tapLabel);
    // The row's widgets give their table entries back to the editor, which answers for 135..194.
    const auto perTap = [this](auto widget)
    {
        list->registerControl(widget->getParamId(), this);
        return widget;
    };
    tapSwitch = perTap(stateButton(BinaryData::FXTapSwitch_png, BinaryData::FXTapSwitch_pngSize, pid::delayFirstEnabled,
                                   NEEDS_TRANS("DelayOnOff")));
    const auto icon = [this](const char* data, int size, const char* name)
    {
        auto label = std::make_unique<FXLabel>(data, size, name);
        addAndMakeVisible(*label);
        return label;
    };
    panIcon = icon(BinaryData::FXPanIcon_png, BinaryData::FXPanIcon_pngSize, "PanImage");
    panText = perTap(text(1.0, pid::delayFirstPan, "PAN Slider", NEEDS_TRANS("DelayPan"), true));
    feedbackIcon = icon(BinaryData::FXFeedbackIcon_png, BinaryData::FXFeedbackIcon_pngSize, "FeedbackImage");
    feedbackText = perTap(text(1.0, pid::delayFirstFeedback, "Feedback Slider", NEEDS_TRANS("DelayFB"), true));
    lowCutSwitch = perTap(stateButton(BinaryData::FXLowCutSwitch_png, BinaryData::FXLowCutSwitch_pngSize,
                                      pid::delayFirstLowCutOn, NEEDS_TRANS("DelayLCFSwitch")));
    lowCutText =
        perTap(text(5.0, pid::delayFirstLowCutFrequency, "Lowcut Freq Slider", NEEDS_TRANS("DelayLCFFreq"), true));
    highCutSwitch = perTap(stateButton(BinaryData::FXHighCutSwitch_png, BinaryData::FXHighCutSwitch_pngSize,
                                       pid::delayFirstHighCutOn, NEEDS_TRANS("DelayHCFSwitch")));
    highCutText =
        perTap(text(50.0, pid::delayFirstHighCutFrequency, "Highcut Freq Slider", NEEDS_TRANS("DelayHCFFreq"), true));
    removeButton =
        std::make_unique<FXClickButton>(this, BinaryData::FXRemoveButton_png, BinaryData::FXRemoveButton_pngSize, true);
    removeButton->setTooltip(juce::translate("DelayRemove"));
    addAndMakeVisible(*removeButton);
    timeText = perTap(text(1.0, pid::delayFirstTime, "Delay Time Slider", NEEDS_TRANS("DelayTime"), true));
    sendLock =
        stateButton(BinaryData::FXSendLock_png, BinaryData::FXSendLock_pngSize, -1, NEEDS_TRANS("DelaySendLock"));
    volumeIcon = icon(BinaryData::FXVolumeIcon_png, BinaryData::FXVolumeIcon_pngSize, "VolumeLabel");
    volumeText = perTap(text(0.1, pid::delayFirstVolume, "VolumeGainSlider", NEEDS_TRANS("DelayVolGain"), true));

    // Ranges have to be set before updateControls, since a slider forces any value it is given
    // into its current range. The time's 1 to 8 matches the eight rings of the fan.
    timeText->setRange(1.0, 8.0, 1.0);
    volumeText->setRange(-60.0, 6.0, 0.1);
    panText->setRange(-100.0, 100.0, 1.0);
    feedbackText->setRange(0.0, 95.0, 1.0);
    lowCutText->setRange(20.0, 800.0, 5.0);
    highCutText->setRange(1200.0, 20000.0, 50.0);

    // Every new editor starts with the sends unlocked.
    delay.sendLock = sendLock->getToggleState();
    updateControls();
    setLookAndFeel(&NXLookAndFeelV1::getDefault());
    setEnabled(true);
    // Comes last because it leads to resized, which places all the child components without
    // checking that they exist.
    setBounds(area);
}

// The display flag and the timer go off before the queues are emptied, and the fan loses its
// listener while both objects still exist.
NXDelayUIV1::~NXDelayUIV1()
{
    delay.history.displayActive = false;
    stopTimer();
    for (NXWaveSimple* q :
         { static_cast<NXWaveSimple*>(&delay.history.inputLeft), static_cast<NXWaveSimple*>(&delay.history.inputRight),
           static_cast<NXWaveSimple*>(&delay.history.wetLeft), static_cast<NXWaveSimple*>(&delay.history.wetRight),
           static_cast<NXWaveSimple*>(&delay.history.sendLeft), static_cast<NXWaveSimple*>(&delay.history.sendRight) })
        q->discard();
    fan->removeChangeListener(this);
    setLookAndFeel(nullptr);
    removeAllChildren();
}

void NXDelayUIV1::paint(juce::Graphics& g)
{
    // The base paints first; the scales and captions are drawn over it and would otherwise be
    // covered.
    DelayPanel::paint(g);
    NXCaptions::paintMeterScale(g, *inputMeter, 0.0f, -60.0f, 12.0f, true);
    NXCaptions::paintMeterScale(g, *sendReverbMeter, 0.0f, -60.0f, 12.0f, false);
    NXCaptions::paintMeterScale(g, *sendMeter, 0.0f, -60.0f, 12.0f, false);
    NXCaptions::paint(
        g, { { sendAllSlider.get(), "Send" }, { sendReverbSlider.get(), "Reverb" }, { sendMeter.get(), "Out" } });
    NXCaptions::paintUnderReadouts(g, { { timeText.get(), "Time" },
                                        { volumeText.get(), "Volume" },
                                        { panText.get(), "Pan" },
                                        { feedbackText.get(), "Feedback" },
                                        { lowCutText.get(), "Low Cut" },
                                        { highCutText.get(), "High Cut" } });
}

void NXDelayUIV1::resized()
{
    frame.place();
    onOff->setBounds(84, 159, 26, 26);
    presetBar->setBounds(10, 258, 241, 27);
    tapLabel->setBounds(295, 250, 30, 26);
    tapSwitch->setBounds(326, 250, 26, 26);
    timeText->setBounds(357, 250, 60, 26);
    volumeIcon->setBounds(425, 250, 26, 26);
    volumeText->setBounds(452, 250, 60, 26);
    panIcon->setBounds(513, 251, 26, 26);
    panText->setBounds(542, 250, 60, 26);
    feedbackIcon->setBounds(608, 251, 26, 26);
    feedbackText->setBounds(637, 250, 60, 26);
    lowCutSwitch->setBounds(703, 250, 26, 26);
    lowCutText->setBounds(732, 250, 60, 26);
    highCutSwitch->setBounds(798, 250, 26, 26);
    highCutText->setBounds(827, 250, 60, 26);
    removeButton->setBounds(893, 250, 26, 26);
    // FanSector's limits and centre are computed from constants that fit this size of 420 by 219.
    // Changing the size here without them would put the points off the fan.
    fan->setBounds(400, 24, 420, 219);
    gridBox->setBounds(920, 213, 60, 26);
    inputMeter->setBounds(1119, 43, 35, 201);
    sendAllSlider->setBounds(1130, 43, 13, 201);
    sendAllText->setBounds(1119, 258, 35, 26);
    sendReverbMeter->setBounds(1165, 43, 35, 201);
    sendReverbSlider->setBounds(1176, 43, 13, 201);
    sendReverbText->setBounds(1165, 258, 35, 26);
    sendMeter->setBounds(1211, 43, 35, 201);
    sendLock->setBounds(1220, 263, 18, 18);
}

// Points the one row of widgets at the selected tap: each gets the first parameter of its kind
// plus the tap index, so for tap 2 the pan text edits delayFirstPan + 2. Without a selection they
// are greyed out and bound to -1.
void NXDelayUIV1::updateControls()
{
    const int t = fan->selectedTap;
    const std::array<std::pair<NXAutomationControl*, int>, 9> row {
        { { tapSwitch.get(), pid::delayFirstEnabled },
          { panText.get(), pid::delayFirstPan },
          { feedbackText.get(), pid::delayFirstFeedback },
          { lowCutSwitch.get(), pid::delayFirstLowCutOn },
          { lowCutText.get(), pid::delayFirstLowCutFrequency },
          { highCutSwitch.get(), pid::delayFirstHighCutOn },
          { highCutText.get(), pid::delayFirstHighCutFrequency },
          { timeText.get(), pid::delayFirstTime },
          { volumeText.get(), pid::delayFirstVolume } }
    };
    const bool any = t >= 0;
    tapLabel->setEnabled(any);
    for (auto* b : { tapSwitch.get(), lowCutSwitch.get(), highCutSwitch.get() })
        b->setEnabled(any);
    for (auto* s :
         { timeText.get(), volumeText.get(), panText.get(), feedbackText.get(), lowCutText.get(), highCutText.get() })
    {
        s->isActive = any;
        s->repaint();
    }
    // Has to come before the values are read below, since those go by getParamId and would
    // otherwise show the previous tap.
    for (auto& [control, base] : row)
        control->rebind(any ? base + t : -1);
    if (!any)
        return;
    const float pan = fan->taps[static_cast<size_t>(t)].tapPan;
    // Taps are numbered from 1 for the user, and the centre counts as left: tap 2 at pan 30 reads
    // R3, at pan 0 L3.
    tapLabel->setText((pan <= 0.0f ? "L" : "R") + juce::String(t + 1), juce::dontSendNotification);
    tapLabel->setColour(juce::Label::textColourId, FXPointImages::pointColors()[static_cast<size_t>(t)]);
    for (auto* b : { tapSwitch.get(), lowCutSwitch.get(), highCutSwitch.get() })
        b->setToggleState(FXDisplayRule::isOn(*list, b->getParamId()), juce::dontSendNotification);
    // Silent, because a notification would reach sliderValueChanged and write the value just read
    // back as an edit.
    for (auto* s :
         { timeText.get(), volumeText.get(), panText.get(), feedbackText.get(), lowCutText.get(), highCutText.get() })
        s->setValue(list->getParameter(s->getParamId()), juce::dontSendNotification);
}

bool NXDelayUIV1::isFilterText(const juce::Slider* slider) const
{
    return slider == lowCutText.get() || slider == highCutText.get();
}

void NXDelayUIV1::sliderValueChanged(juce::Slider* slider)
{
    auto* control = dynamic_cast<NXAutomationControl*>(slider);
    if (control == nullptr)
        return;
    const int id = control->getParamId();
    // Also turns away widgets of the row that are bound to -1 because no tap is selected.
    if (id < pid::delaySend || id > pid::delayLastLowCutFrequency)
        return;
    const float value = static_cast<float>(slider->getValue());
    // The two cut frequencies are written directly, matching the drag callbacks, which open and
    // close no gesture for them. The other sliders write only if ParameterGesture lets the value
    // through.
    if (isFilterText(slider) || ParameterGesture::passesOn(*api, *control))
        api->setParameterFromGUI(id, value);
    const std::array<std::pair<juce::Slider*, juce::Slider*>, 4> twins {
        { { sendAllSlider.get(), sendAllText.get() },
          { sendAllText.get(), sendAllSlider.get() },
          { sendReverbSlider.get(), sendReverbText.get() },
          { sendReverbText.get(), sendReverbSlider.get() } }
    };
    // Each send has a fader and a text that must show the same value. The follower is set
    // silently, or the two would keep calling each other.
    for (auto& [moved, follower] : twins)
        if (slider == moved)
            follower->setValue(slider->getValue(), juce::dontSendNotification);
    // Only pan and time affect where a point sits, so other edits leave the fan alone.
    if (fan->selectedTap >= 0 && (slider == panText.get() || slider == timeText.get()))
        fan->updatePoint(fan->selectedTap);
}

void NXDelayUIV1::sliderDragStarted(juce::Slider* slider)
{
    if (!isFilterText(slider))
        ParameterGesture::begin(*api, dynamic_cast<NXAutomationControl*>(slider));
}

void NXDelayUIV1::sliderDragEnded(juce::Slider* slider)
{
    if (!isFilterText(slider))
        ParameterGesture::end(*api, dynamic_cast<NXAutomationControl*>(slider));
}

// Handles buttons from the general to the particular: the frame's own, the effect and rack
// switches, the send lock, and last those acting on the selected tap, which do nothing when there
// is none.
void NXDelayUIV1::buttonClicked(juce::Button* button)
{
    if (const char* message = frame.messageFor(button))
    {
        sendActionMessage(message);
        return;
    }
    if (button == onOff.get())
    {
        api->setParameterFromGUI(pid::delayOn, onOff->getToggleState() ? 1.0f : -1.0f);
        applyDisplayRule();
        return;
    }
    if (button == frame.rackSwitch.get())
    {
        frame.writeRackSwitch(*api);
        // Sent after the switch has been written, so a listener that reads the state finds the new
        // one.
        sendActionMessage("ChangeBypass");
        applyDisplayRule();
        return;
    }
    if (button == sendLock.get())
    {
        // Goes to the delay directly and not through a parameter, which is why the constructor
        // sets it anew for each editor.
        delay.sendLock = sendLock->getToggleState();
        return;
    }
    const int t = fan->selectedTap;
    if (t < 0)
        return;
    if (button == tapSwitch.get() || button == lowCutSwitch.get() || button == highCutSwitch.get())
    {
        // The id already includes the tap's index through the rebinding in updateControls.
        const auto* control = dynamic_cast<NXAutomationControl*>(button);
        api->setParameterFromGUI(control->getParamId(), button->getToggleState() ? 1.0f : -1.0f);
    }
    else if (button == removeButton.get())
    {
        // Removing a tap only clears its activated parameter; its other values stay. updatePoint
        // then hides the point and selects another tap, and the row is updated at once instead of
        // waiting for the fan's change message.
        api->setParameterFromGUI(pid::delayFirstActivated + t, -1.0f);
        fan->updatePoint(t);
        updateControls();
    }
}

// Changes announced by the controls take the same path as those made by hand, by calling the
// button and slider handlers. For faders and texts the update flag is cleared afterwards, when the
// value has been passed on and the twin has followed.
void NXDelayUIV1::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == onOff.get())
        buttonClicked(onOff.get());
    else if (source == fan.get())
        updateControls();
    else if (source == gridBox.get())
    {
        // An open menu would still show the earlier choice, so it is closed first.
        if (gridBox->isPopupActive())
        {
            juce::PopupMenu::dismissAllActiveMenus();
            gridBox->repaint();
        }
        api->setParameterFromGUI(pid::delayGrid, float(gridBox->getSelectedItemIndex()));
    }
    else
        for (NXSliderAndKnob* f : { static_cast<NXSliderAndKnob*>(sendAllSlider.get()),
                                    static_cast<NXSliderAndKnob*>(sendReverbSlider.get()) })
            if (source == f)
            {
                sliderValueChanged(f);
                f->setNeedsUpdate(false);
                return;
            }
    for (NXTextSlider* s : { sendAllText.get(), sendReverbText.get() })
        if (source == s)
        {
            sliderValueChanged(s);
            s->setNeedsUpdate(false);
        }
}

void NXDelayUIV1::comboBoxChanged(juce::ComboBox* box)
{
    // The index starts at 0, as the parameter does, unlike the item ids.
    if (box == gridBox.get())
        api->setParameterFromGUI(pid::delayGrid, float(gridBox->getSelectedItemIndex()));
}

// Refreshes the whole editor from the parameter list. If the selected tap has become inactive,
// updatePoint picks another and its change message brings a second updateControls.
void NXDelayUIV1::update()
{
    updateControls();
    for (int t = 0; t < 6; ++t)
        fan->updatePoint(t);
    setNeedsUpdate(false);
}

void NXDelayUIV1::visibilityChanged()
{
    applyDisplayRule();
}

// The timer period, the display flag and the clearing are handed to the shared rule together. It
// has to be called after whatever can alter the outcome, here visibility, the effect's switch and
// the rack switch.
void NXDelayUIV1::applyDisplayRule()
{
    FXDisplayRule::apply(*this, *this, *list, pid::delayOn, timerMs, delay.history.displayActive,
                         [this] { clearHistory(); });
}

void NXDelayUIV1::setNotBypass(bool on)
{
    // Silent, since the change was made elsewhere and must not be sent out again from here.
    frame.rackSwitch->setToggleState(on, juce::dontSendNotification);
    showRackState(*onOff, on);
    if (!on)
        clearHistory();
}

// Clears the discs, the meters and the queues together; values left in a queue would otherwise
// turn up as old levels when the timer runs again.
void NXDelayUIV1::clearHistory()
{
    clearLevels();
    for (auto* m : { inputMeter.get(), sendMeter.get(), sendReverbMeter.get() })
    {
        m->levels_[0] = m->levels_[1] = -60.0f;
        m->repaint();
    }
    // The reader drains; the writer's position is the audio thread's alone.
    for (NXWaveSimple* q :
         { static_cast<NXWaveSimple*>(&delay.history.inputLeft), static_cast<NXWaveSimple*>(&delay.history.inputRight),
           static_cast<NXWaveSimple*>(&delay.history.wetLeft), static_cast<NXWaveSimple*>(&delay.history.wetRight),
           static_cast<NXWaveSimple*>(&delay.history.sendLeft), static_cast<NXWaveSimple*>(&delay.history.sendRight) })
        q->discard();
}

void NXDelayUIV1::timerCallback()
{
    auto& h = delay.history;
    // One queue stands for all six: if the left input has nothing waiting, the tick ends and the
    // display stays as it is.
    if (inMinimisedWindow() || h.inputLeft.getSize() <= 0)
        return;
    const float inL = h.inputLeft.getValue(), inR = h.inputRight.getValue();
    std::pair<float, float> left, right;
    h.wetLeft.getValue(left);
    h.wetRight.getValue(right);
    const float revL = h.sendLeft.getValue(), revR = h.sendRight.getValue();
    // The second value of the left pair sets the offset for both discs: at -20 it is 10 + 19 = 29
    // dB, so a level of -30 is drawn as -1 dB, about 161 pixels. Low second values thus lift quiet
    // levels into view. A frame is requested only if the discs look different.
    if (pushLevels(left.first, right.first, 10.0f - 0.95f * left.second))
        requestFrame();
    // The meters show the levels as read, without the offset used for the discs.
    const std::array<std::pair<FXMeter*, std::pair<float, float>>, 3> meters {
        { { inputMeter.get(), { inL, inR } },
          { sendMeter.get(), { left.first, right.first } },
          { sendReverbMeter.get(), { revL, revR } } }
    };
    for (auto& [m, v] : meters)
        m->show(v.first, v.second);
}
