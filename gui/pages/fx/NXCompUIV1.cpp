/*
 * Draws and operates a compressor editor: a transfer curve with two draggable points, a scrolling
 * GL history of levels, and knobs, readouts and meters. Edits go through the slider, button and
 * mouse handlers to the plug-in API, and related controls are then refreshed, mostly from the
 * parameter list. Live levels travel from the compressor's queues through timerCallback into the
 * history rows, which the renderer copies under a spin lock before drawing. FXDisplayRule decides
 * when that flow runs, so applyDisplayRule has to follow a change of visibility or of either
 * switch.
 */
#include "gui/pages/fx/NXCompUIV1.h"
#include "base/NXPluginExtAPI.h"
#include "dsp/effects/NXFxModuleV1.h"
#include "dsp/shapers/PivotPointCurves.h"
#include "gui/pages/ParameterGesture.h"
#include "gui/pages/fx/FXDisplayRule.h"
#include "gui/pages/presets/PresetBar.h"
#include "gui/toolkit/NXCaptions.h"
#include "gui/toolkit/NXLookAndFeelV1.h"
#include "gui/toolkit/NXPalette.h"
#include "params/NXParam.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include <BinaryData.h>
#include <cmath>

namespace
{
namespace pid = QOMParamId;

/** A dashed guide line: 4 pixels on, 2 off. */
juce::Image dashedLine(int width, juce::Colour colour)
{
    juce::Image line(juce::Image::ARGB, width, 1, true);
    for (int x = 0; x < width; ++x)
        if (x % 6 < 4)
            line.setPixelAt(x, 0, colour);
    return line;
}
} // namespace

// --- CPointPanel --------------------------------------------------------------------------------

CPointPanel::CPointPanel(NXPluginExtAPI* a, QOMParameterList* l) : api(a), list(l)
{
    const auto strip = juce::ImageCache::getFromMemory(BinaryData::FXCompPoint_png, BinaryData::FXCompPoint_pngSize);
    if (strip.isValid())
    {
        // The strip holds two frames one above the other: the upper for a point at rest, the lower
        // for one being dragged.
        pointSize = strip.getWidth();
        const int h = strip.getHeight() / 2;
        thresFrames[0] = ratioFrames[0] = strip.getClippedImage({ 0, 0, pointSize, h });
        thresFrames[1] = ratioFrames[1] = strip.getClippedImage({ 0, h, pointSize, h });
    }
    half = pointSize / 2;
    thresLine = dashedLine(lineWidth, juce::Colour(NXPalette::curveBlue).withAlpha(static_cast<juce::uint8>(0xbf)));
    maxOutputLine =
        dashedLine(lineWidth, juce::Colour(NXPalette::Image::mark).withAlpha(static_cast<juce::uint8>(0x80)));
    thresTip = std::make_unique<NXTransparentComponent>(pointSize, pointSize);
    ratioTip = std::make_unique<NXTransparentComponent>(pointSize, pointSize);
    addAndMakeVisible(*thresTip);
    addAndMakeVisible(*ratioTip);
    // The panel takes clicks itself and its children get none, so pressing on a tip component
    // still reaches mouseDown.
    setInterceptsMouseClicks(true, false);

    const float a0 = float(extent - pointSize), r = lowestLevel;
    // Column half is lowestLevel and column extent - half is 0 dB; rows run the other way, with 0
    // dB at row half and lowestLevel at row extent - half (exact when pointSize is even). The
    // inset of half a point keeps a handle at either end of the scale wholly inside the square.
    pixelsToDb =
        juce::AffineTransform(-r / a0, 0.0f, float(extent - half) * r / a0, 0.0f, r / a0, -float(half) * r / a0);
    dbToPixels = pixelsToDb.inverted();
    // The points first: the path is built from the threshold and ratio they read.
    onThresChanged();
    onMaxOutputChanged();
    rebuildCurvePath();
}

CPointPanel::~CPointPanel() = default;

juce::Point<float> CPointPanel::pixelOf(float inputDb, float outputDb) const
{
    return juce::Point<float>(inputDb, outputDb).transformedBy(dbToPixels);
}

float CPointPanel::outputLevelOfRow(int y) const
{
    return juce::Point<float>(0.0f, float(y)).transformedBy(pixelsToDb).y;
}

void CPointPanel::placeTip(NXTransparentComponent& tip, juce::Point<int> centre)
{
    tip.setTopLeftPosition(centre.x - half, centre.y - half);
}

// Asks whether a value set now may be passed on. The id indexes list->params directly, so it must
// be a valid, non-negative one.
bool CPointPanel::sends(int id) const
{
    return ParameterGesture::passesOn(*api, list->params[static_cast<size_t>(id)]);
}

// Rereads the threshold and puts its point on the diagonal where output equals input. The ratio
// point and the path depend on the threshold too, so callers follow this with onMaxOutputChanged
// and rebuildCurvePath.
void CPointPanel::onThresChanged()
{
    threshold = list->getParameter(pid::compressorThreshold);
    const auto p = pixelOf(float(threshold), float(threshold));
    thresCentre = { int(p.x), int(p.y) };
    placeTip(*thresTip, thresCentre);
    thresTip->setTooltip(juce::translate("Threshold") + ":" + juce::String(threshold, 1) + "dB");
}

void CPointPanel::onMaxOutputChanged()
{
    ratio = list->getParameter(pid::compressorRatio);
    const float t = list->getParameter(pid::compressorThreshold);
    // This is the output for a 0 dB input, since above the threshold the level rises by 1/ratio dB
    // per dB. A threshold of -20 dB and a ratio of 4 give -20 + 5 = -15 dB.
    maxOutput = t - t / ratio;
    const auto p = pixelOf(0.0f, float(maxOutput));
    ratioCentre = { int(p.x), int(p.y) };
    placeTip(*ratioTip, ratioCentre);
    ratioTip->setTooltip(juce::translate("Ratio") + ":" + juce::String(ratio, 1));
}

// Works from the members threshold and ratio, so those must be refreshed first. The path is kept
// in pixels, ready for paint.
void CPointPanel::rebuildCurvePath()
{
    // The same three pivot points and knee the compressor uses, on a generator of our own.
    const float t = float(threshold), r = float(ratio);
    // With the soft knee on, knee is 0.5, giving a knee width of 30 and a corner radius of 15;
    // off, both are 0.
    const float knee = FXDisplayRule::isOn(*list, pid::compressorSoftKnee) ? 0.5f : 0.0f;
    PivotPointCollection shape(lowestLevel, 0.0f, lowestLevel, 0.0f, 0.05f, 0.0f);
    shape.generator.kneeWidth = 60.0f * knee;
    shape.generator.cornerRadius = 30.0f * knee;
    shape.addPoint({ lowestLevel, lowestLevel });
    shape.addPoint({ t, t });
    // A ratio of zero or less cannot be divided by sensibly, so the curve then runs flat from the
    // threshold.
    shape.addPoint({ 0.0f, r > 0.0f ? t - t / r : t });
    curve.clear();
    for (const auto& e : shape.generator.getPath())
    {
        // For a corner, x and y are the corner itself and x2 and y2 the end of the bend. Using the
        // corner for both control points of the cubic pulls the line towards it and rounds it off.
        const auto p = pixelOf(e.x, e.y);
        if (e.kind == CurvePath::moveTo)
            curve.startNewSubPath(p);
        else if (e.kind == CurvePath::lineTo)
            curve.lineTo(p);
        else if (e.kind == CurvePath::cornerTo)
            curve.cubicTo(p, p, pixelOf(e.x2, e.y2));
    }
}

// Picks the point under the mouse and opens its parameter gesture, which mouseUp closes through
// the same dragMode; -1 means that neither point was hit.
void CPointPanel::mouseDown(const juce::MouseEvent& e)
{
    const auto at = e.getPosition();
    const auto hits = [this, at](juce::Point<int> c)
    {
        const int dx = at.x - (c.x - half), dy = at.y - (c.y - half);
        return dx >= 0 && dx < pointSize && dy >= 0 && dy < pointSize;
    };
    // The threshold point is tested first, so it wins where the two overlap.
    dragMode = hits(thresCentre) ? 0 : hits(ratioCentre) ? 1 : -1;
    thresActive = dragMode == 0;
    ratioActive = dragMode == 1;
    if (dragMode >= 0)
    {
        const int id = dragMode == 0 ? pid::compressorThreshold : pid::compressorRatio;
        ParameterGesture::begin(*api, list->params[static_cast<size_t>(id)], id);
    }
    repaint();
}

void CPointPanel::mouseDrag(const juce::MouseEvent& e)
{
    if (dragMode < 0)
        return;
    const auto offset = e.getOffsetFromDragStart();
    if (offset.x == 0 && offset.y == 0)
        return;
    // Only the row counts: the threshold point slides along the diagonal and the ratio point stays
    // in the 0 dB column, so one coordinate fixes either.
    const int y = e.getMouseDownPosition().y + offset.y;
    const float level = outputLevelOfRow(y);
    if (dragMode == 0)
    {
        // Levels outside -59.9 to 0 dB are ignored instead of clamped, so the point rests at the
        // last accepted value when the mouse overshoots.
        if (level > 0.0f || level < -59.9f)
            return;
        threshold = level;
        if (sends(pid::compressorThreshold))
            api->setParameterFromGUI(pid::compressorThreshold, level);
        // This reads the list again, replacing the value just assigned, so the point shows what
        // the list holds even when nothing was sent. The ratio point and the path come after it
        // because they depend on the threshold.
        onThresChanged();
        onMaxOutputChanged();
        rebuildCurvePath();
        repaint();
        // JUCE delivers action messages later on the message thread, where actionListenerCallback
        // updates the threshold readout for "0" and the ratio readout for "1".
        sendActionMessage("0");
        return;
    }
    // Rows grow downwards, so a row below the threshold point would mean an output under the
    // threshold. Together with the 0 dB limit this keeps the ratio from falling under 1.
    if (y > thresCentre.y || level > 0.0f)
        return;
    // Solves the maximum output for the ratio: a threshold of -20 dB and a level of -15 dB give 20
    // / 5 = 4. A level of 0 dB gives 1; close to the threshold the quotient grows without bound,
    // hence the cap at largestRatio.
    const double r = juce::jmin(double(largestRatio), -threshold / (double(level) - threshold));
    // An unchanged ratio is not sent again, as when the mouse moves sideways or stays against the
    // cap.
    if (!std::isfinite(r) || std::abs(r - ratio) < 0.000001)
        return;
    if (sends(pid::compressorRatio))
        api->setParameterFromGUI(pid::compressorRatio, float(r));
    ratio = r;
    maxOutput = threshold - threshold / r;
    ratioCentre.y = int(pixelOf(0.0f, float(maxOutput)).y);
    placeTip(*ratioTip, ratioCentre);
    ratioTip->setTooltip(juce::translate("Ratio") + ":" + juce::String(ratio, 1));
    rebuildCurvePath();
    repaint();
    sendActionMessage("1");
}

// Closes the gesture that mouseDown opened. This must happen before dragMode is reset, because
// dragMode tells which parameter it was.
void CPointPanel::mouseUp(const juce::MouseEvent&)
{
    if (dragMode == 0 || dragMode == 1)
    {
        const int id = dragMode == 0 ? pid::compressorThreshold : pid::compressorRatio;
        ParameterGesture::end(*api, list->params[static_cast<size_t>(id)], id);
    }
    dragMode = -1;
    thresActive = ratioActive = false;
    repaint();
}

void CPointPanel::paint(juce::Graphics& g)
{
    g.setColour(curveColour);
    g.strokePath(curve, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.drawImageAt(thresFrames[thresActive ? 1 : 0], thresCentre.x - half, thresCentre.y - half);
    g.drawImageAt(ratioFrames[ratioActive ? 1 : 0], ratioCentre.x - half, ratioCentre.y - half);
    g.drawImageAt(thresLine, half, thresCentre.y);
    g.drawImageAt(maxOutputLine, half, ratioCentre.y);
}

// --- WaveUIGL -----------------------------------------------------------------------------------

const juce::Rectangle<int> WaveUIGL::waveArea_ { 316, 48, 662, 187 };

// Spreads amplitude over the area's height: 0 dB lands on yRange.y, -60 dB on yRange.x, and the
// resting value of -61 a sixtieth of the height lower, where the fragment shader discards it.
// pointX is already in clip space.
const char* const WaveUIGL::vertexShader_ =
    "attribute float amplitude;\n"
    "attribute float pointX;\n"
    "uniform vec4 sourceColour;\n"
    "uniform vec2 yRange;\n"
    "varying vec4 destinationColour;\n"
    "void main()\n"
    "{\n"
    "  float yL = yRange.y - yRange.x;\n"
    "  gl_Position = vec4(pointX, yRange.x + (amplitude / 60.0 + 1.0) * yL, 0.0, 1.0);\n"
    "  destinationColour = sourceColour;\n"
    "}\n";

const char* const WaveUIGL::fragmentShader_ = FXGLPanel::floorFragmentShader;

namespace
{
// One colour for each drawing pass, in order: input fill, input line, output fill, output line,
// gain reduction line.
constexpr float waveColours[5][4] = {
    { 1, 1, 1, 0.06f }, { 1, 1, 1, 0.15f }, { 1, 1, 1, 0.03f }, { 1, 1, 1, 0.5f }, { 0.93333f, 0.0f, 0.22353f, 0.75f }
};
} // namespace

// Objects bound to the GL context. A location is -1 when the linked program has no such active
// input, and the drawing code then skips it.
struct WaveUIGL::GLState
{
    explicit GLState(juce::OpenGLContext& c) : program(c) {}
    void locate(GLuint id)
    {
        using namespace juce::gl;
        amplitude = glGetAttribLocation(id, "amplitude");
        pointX = glGetAttribLocation(id, "pointX");
        sourceColour = glGetUniformLocation(id, "sourceColour");
        yRangeU = glGetUniformLocation(id, "yRange");
        fragYRange = glGetUniformLocation(id, "fragYRange");
    }
    juce::OpenGLShaderProgram program;
    GLint amplitude = -1, pointX = -1, sourceColour = -1, yRangeU = -1, fragYRange = -1;
};

WaveUIGL::WaveUIGL(juce::OpenGLContext& context, const juce::Image& background, juce::Rectangle<int> area)
    : FXGLPanel(context, background)
{
    setName("WaveUIGL");
    const int W = juce::jmax(1, area.getWidth()), H = juce::jmax(1, area.getHeight());
    const auto a = waveArea_;
    pointCount = int(float(a.getWidth()) / pixelsPerPoint);
    xStep = pixelsPerPoint * 2.0f / float(W);
    // Clip space runs from 1 at the top to -1 at the bottom, while pixel rows grow downwards. In a
    // panel 470 pixels high the area's bottom at 235 gives 0 and its top at 48 about 0.8.
    yRange[0] = 1.0f - 2.0f * float(a.getBottom()) / float(H);
    yRange[1] = 1.0f - 2.0f * float(a.getY()) / float(H);
    // The same edges as rows counted from the bottom, the way gl_FragCoord counts; at a height of
    // 470 the floor is 470 - 235 - 1 = 234.
    fragYRangeBase[0] = H - a.getBottom() - 1;
    fragYRangeBase[1] = H - a.getY() - 1;
    const float right = float(a.getRight()) * 2.0f / float(W) - 1.0f;
    const auto n = static_cast<size_t>(pointCount);
    gainLine.resize(n);
    // The first n vertices are the history, the second n a fixed floor at -61 under the same x
    // positions. The fill spans the two, so updates touch only the first half.
    inputWave.resize(2 * n);
    for (size_t i = 0; i < n; ++i)
    {
        const float x = right - float(n - 1 - i) * xStep;
        gainLine[i] = { 0.0f, x };
        inputWave[i] = inputWave[n + i] = { -61.0f, x };
    }
    outputWave = inputWave;
    // Six indices for each step of one triangle strip. With n = 4 and k = 1 they are 0, 1, 4, 4,
    // 5, 1: triangles 0-1-4 and 4-5-1 are real, and those with a repeated index collapse to
    // nothing. The last index equals the next step's first, which joins the steps without a stray
    // triangle.
    for (juce::uint32 k = 1; k < juce::uint32(n); ++k)
        for (const juce::uint32 i :
             { k - 1, k, k + juce::uint32(n) - 1, k + juce::uint32(n) - 1, k + juce::uint32(n), k })
            waveIndices.push_back(i);
    // These get their final size here, so the render thread can copy into them under the lock
    // without allocating.
    drawGain = gainLine;
    drawInput = inputWave;
    drawOutput = outputWave;
}

WaveUIGL::~WaveUIGL() = default;

// Scrolls the three histories by one and appends the new values. The result says whether the
// picture differs, so that timerCallback requests a frame only then.
bool WaveUIGL::pushValues(float gainReduction, float inputLeft, float outputLeft)
{
    const auto n = static_cast<size_t>(pointCount);
    // A row that holds the new value everywhere looks the same after the shift.
    const auto shift = [n](std::vector<CPVertex>& row, float value)
    {
        bool moved = false;
        for (size_t i = 1; i < n; ++i)
        {
            // Compared before it is overwritten. If the row is -20 throughout and -20 arrives,
            // moved stays false; a single older -30 makes it true, since that step still has to
            // scroll.
            moved = moved || row[i - 1].amplitude != value;
            row[i - 1].amplitude = row[i].amplitude;
        }
        moved = moved || row[n - 1].amplitude != value;
        row[n - 1].amplitude = value;
        return moved;
    };
    const juce::SpinLock::ScopedLockType hold(lock);
    // The single | runs all three shifts; with || the first row that moved would keep the others
    // from scrolling.
    const bool moved = shift(gainLine, gainReduction) | shift(inputWave, inputLeft) | shift(outputWave, outputLeft);
    // After a clear the first push counts as a change even if its values equal the resting ones,
    // because noData has kept the curves from being drawn.
    const bool changed = moved || noData;
    noData = false;
    return changed;
}

// Resets only the first n amplitudes, as the floor half stays at -61. With noData set, the
// renderer draws nothing over the background.
void WaveUIGL::clearValues()
{
    const auto n = static_cast<size_t>(pointCount);
    const juce::SpinLock::ScopedLockType hold(lock);
    for (size_t i = 0; i < n; ++i)
    {
        gainLine[i].amplitude = 0.0f;
        inputWave[i].amplitude = outputWave[i].amplitude = -61.0f;
    }
    noData = true;
}

void WaveUIGL::freeContextObjects()
{
    gl.reset();
}

// Drops any earlier state first. If linking fails, gl is null and renderOverBackground returns
// without drawing.
void WaveUIGL::makeContextObjects()
{
    freeContextObjects();
    gl = linkProgram<GLState>(poolContext, vertexShader_, fragmentShader_);
}

void WaveUIGL::renderOverBackground(float scale)
{
    using namespace juce::gl;
    if (noData || gl == nullptr)
        return;
    auto& s = *gl;
    {
        // A frame never sees a half-moved history: it draws its own copy.
        const juce::SpinLock::ScopedLockType hold(lock);
        std::copy(gainLine.begin(), gainLine.end(), drawGain.begin());
        std::copy(inputWave.begin(), inputWave.end(), drawInput.begin());
        std::copy(outputWave.begin(), outputWave.end(), drawOutput.begin());
    }
    glEnable(GL_MULTISAMPLE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    s.program.use();
    if (s.yRangeU >= 0)
        glUniform2f(s.yRangeU, yRange[0], yRange[1]);
    // gl_FragCoord counts physical pixels, so the unscaled rows are multiplied by the scale: 234
    // becomes 468 at a scale of 2.
    if (s.fragYRange >= 0)
        glUniform2f(s.fragYRange, float(fragYRangeBase[0]) * scale, float(fragYRangeBase[1]) * scale);

    const auto attributes = [&s](bool on)
    {
        const GLint handles[2] = { s.amplitude, s.pointX };
        for (int k = 0; k < 2; ++k)
        {
            if (handles[k] < 0)
                continue;
            const auto h = static_cast<GLuint>(handles[k]);
            if (on)
            {
                // The stride is one CPVertex and the offset k floats, so amplitude must be its
                // first member with x directly after it. The pointer refers to the array buffer
                // bound at this moment, which is why the callers bind and fill theirs first.
                glVertexAttribPointer(h, 1, GL_FLOAT, GL_FALSE, sizeof(CPVertex),
                                      reinterpret_cast<void*>(static_cast<size_t>(k) * sizeof(float)));
                glEnableVertexAttribArray(h);
            }
            else
                glDisableVertexAttribArray(h);
        }
    };
    const auto colour = [&s](int k)
    {
        if (s.sourceColour >= 0)
            glUniform4f(s.sourceColour, waveColours[k][0], waveColours[k][1], waveColours[k][2], waveColours[k][3]);
    };
    const auto drawWave = [&](const std::vector<CPVertex>& wave)
    {
        // The buffers live for this one pass, so freeContextObjects has none to release.
        GLuint buffers[2] = {};
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(wave.size() * sizeof(CPVertex)), wave.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(waveIndices.size() * sizeof(juce::uint32)), waveIndices.data(),
                     GL_STATIC_DRAW);
        attributes(true);
        glDrawElements(GL_TRIANGLE_STRIP, GLsizei(waveIndices.size()), GL_UNSIGNED_INT, nullptr);
        attributes(false);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDeleteBuffers(2, buffers);
    };
    const auto drawLine = [&](const std::vector<CPVertex>& row, float width)
    {
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        // Uploads just pointCount vertices, which leaves out the floor half of a wave: a line
        // needs only the history.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(pointCount) * sizeof(CPVertex)), row.data(), GL_STATIC_DRAW);
        attributes(true);
        glLineWidth(width);
        glDrawArrays(GL_LINE_STRIP, 0, pointCount);
        attributes(false);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDeleteBuffers(1, &buffer);
    };
    colour(0);
    drawWave(drawInput);
    colour(1);
    drawLine(drawInput, 1.0f);
    colour(2);
    drawWave(drawOutput);
    colour(3);
    drawLine(drawOutput, 2.0f);
    colour(4);
    drawLine(drawGain, 2.0f);
    glUseProgram(0);
}

// --- NXCompUIV1 ---------------------------------------------------------------------------------

NXCompUIV1::NXCompUIV1(NXPluginExtAPI* a, QOMParameterList* l, const juce::Image& background,
                       juce::OpenGLContext& context, juce::Rectangle<int> area)
    : WaveUIGL(context, background, area), api(a), list(l), compressor(l->fxModule->compressor), frame(this, l, 0)
{
    frame.addTo(*this);
    curvePanel = std::make_unique<CPointPanel>(api, list);
    addAndMakeVisible(*curvePanel);
    // The panel covers the whole wave area, and staying on top keeps its points within reach of
    // the mouse.
    curvePanel->setAlwaysOnTop(true);
    curvePanel->addActionListener(this);

    const auto stateButton = [this](const char* data, int size, int id, const char* tip)
    {
        auto b = std::make_unique<FXStateButton>(this, data, size, list, id);
        b->setTooltip(juce::translate(tip));
        addAndMakeVisible(*b);
        return b;
    };
    onOff = stateButton(BinaryData::FXOnOffSwitch_png, BinaryData::FXOnOffSwitch_pngSize, pid::compressorOn,
                        NEEDS_TRANS("OnOff"));
    presetBar = std::make_unique<PresetComponent>(list, PresetFXComp, list->instrument);
    addAndMakeVisible(*presetBar);
    const auto knob = [this](double interval, int id, const char* tip)
    {
        auto k = std::make_unique<NXKnob>(this, interval, BinaryData::FXCompKnob54_png,
                                          BinaryData::FXCompKnob54_pngSize, list, id);
        k->setTooltip(juce::translate(tip));
        addAndMakeVisible(*k);
        return k;
    };
    attackKnob = knob(0.1, pid::compressorAttack, NEEDS_TRANS("Attack"));
    releaseKnob = knob(1.0, pid::compressorRelease, NEEDS_TRANS("Release"));
    autoGain = stateButton(BinaryData::FXAutoGain_png, BinaryData::FXAutoGain_pngSize, pid::compressorAutoGain,
                           NEEDS_TRANS("AutoGain"));
    autoRelease = stateButton(BinaryData::FXAutoRelease_png, BinaryData::FXAutoRelease_pngSize,
                              pid::compressorAutoRelease, NEEDS_TRANS("AutoRel"));
    softKnee = stateButton(BinaryData::FXSoftKnee_png, BinaryData::FXSoftKnee_pngSize, pid::compressorSoftKnee,
                           NEEDS_TRANS("SoftKnee"));
    peakRms = std::make_unique<NXStateButton>(this, BinaryData::FXPeakRms_png, BinaryData::FXPeakRms_pngSize, list,
                                              pid::compressorRmsDetection, nullptr, juce::String());
    peakRms->setTooltip(juce::translate("PeakRms"));
    addAndMakeVisible(*peakRms);

    const auto text = [this](double interval, int id, const char* name, const char* suffix, const char* tip,
                             const char* data, int size)
    {
        auto t = std::make_unique<NXTextSlider>(this, interval, data, size, list, id, name, false);
        t->setTextValueSuffix(suffix);
        t->setTooltip(juce::translate(tip));
        addAndMakeVisible(*t);
        return t;
    };
    const char* value60 = BinaryData::FXValue60x26_png;
    const int value60Size = BinaryData::FXValue60x26_pngSize;
    thresText =
        text(0.1, pid::compressorThreshold, "sliderThres", "dB", NEEDS_TRANS("Threshold"), value60, value60Size);
    ratioText = text(0.1, pid::compressorRatio, "sliderRatio", ":1", NEEDS_TRANS("Ratio"), value60, value60Size);
    attackText = text(0.1, pid::compressorAttack, "sliderAtt", "ms", NEEDS_TRANS("Attack"), value60, value60Size);
    releaseText = text(1.0, pid::compressorRelease, "sliderRel", "ms", NEEDS_TRANS("Release"), value60, value60Size);

    const auto bar = juce::ImageCache::getFromMemory(BinaryData::FXEQMeterBar_png, BinaryData::FXEQMeterBar_pngSize);
    inputMeter = std::make_unique<FXMeter>(bar, -60.0f, -60.0f, 0.0f);
    gainMeter = std::make_unique<FXMeter>(bar, 0.0f, -60.0f, 0.0f);
    // Gain reduction rests at 0 dB, the top of its scale, so this bar grows downwards.
    gainMeter->fillFromBottom_ = false;
    outputMeter = std::make_unique<FXMeter>(bar, -60.0f, -60.0f, 0.0f);
    inputMeter->setTooltip(juce::translate("InMeter"));
    gainMeter->setTooltip(juce::translate("GainMeter"));
    outputMeter->setTooltip(juce::translate("OutMeter"));
    for (auto* m : { inputMeter.get(), gainMeter.get(), outputMeter.get() })
        addAndMakeVisible(*m);
    makeupSlider = std::make_unique<FXSlider>(this, list, pid::compressorMakeupGain);
    makeupSlider->setTooltip(juce::translate("ManuGain"));
    // The slider lies inside the output meter's bounds and has to stay above it to be grabbed.
    makeupSlider->setAlwaysOnTop(true);
    addAndMakeVisible(*makeupSlider);
    makeupText = text(0.1, pid::compressorMakeupGain, "Gain Makeup", "", NEEDS_TRANS("ManuGain"),
                      BinaryData::FXValue35x26_png, BinaryData::FXValue35x26_pngSize);

    setMakeupEditable(!FXDisplayRule::isOn(*list, pid::compressorAutoGain));
    setReleaseEditable(!FXDisplayRule::isOn(*list, pid::compressorAutoRelease));
    setLookAndFeel(&NXLookAndFeelV1::getDefault());
    setEnabled(true);
    // Comes last because setting the bounds calls resized, which dereferences the children made
    // above.
    setBounds(area);
}

NXCompUIV1::~NXCompUIV1()
{
    // The timer and the feed flag go off before the queues are drained and the children removed,
    // so no later tick reads a queue or touches a meter.
    stopTimer();
    compressor.displayActive = false;
    for (NXWaveSimple* q :
         { static_cast<NXWaveSimple*>(&compressor.inputLeft), static_cast<NXWaveSimple*>(&compressor.inputRight),
           static_cast<NXWaveSimple*>(&compressor.outputLeft), static_cast<NXWaveSimple*>(&compressor.outputRight),
           static_cast<NXWaveSimple*>(&compressor.gainReduction) })
        q->discard();
    curvePanel->removeActionListener(this);
    setLookAndFeel(nullptr);
    removeAllChildren();
}

void NXCompUIV1::paint(juce::Graphics& g)
{
    WaveUIGL::paint(g);
    using NXCaptions::Place;
    NXCaptions::paintMeterScale(g, *inputMeter, 0.0f, -60.0f, 12.0f, true);
    NXCaptions::paintMeterScale(g, *gainMeter, 0.0f, -60.0f, 12.0f, false);
    NXCaptions::paintMeterScale(g, *outputMeter, 0.0f, -60.0f, 12.0f, false);
    NXCaptions::paint(g, { { attackKnob.get(), "Attack" },
                           { releaseKnob.get(), "Release" },
                           { inputMeter.get(), "In", Place::below },
                           { gainMeter.get(), "GR", Place::below },
                           { makeupSlider.get(), "Gain" } });
    NXCaptions::paintUnderReadouts(g, { { thresText.get(), "Threshold" },
                                        { ratioText.get(), "Ratio" },
                                        { attackText.get(), "Attack" },
                                        { releaseText.get(), "Release" } });
}

void NXCompUIV1::resized()
{
    frame.place();
    onOff->setBounds(84, 159, 26, 26);
    curvePanel->setBounds(120, 39, 858, 204);
    presetBar->setBounds(10, 258, 241, 27);
    attackKnob->setBounds(1031, 59, 54, 58);
    releaseKnob->setBounds(1031, 147, 54, 58);
    autoRelease->setBounds(1045, 210, 26, 26);
    autoGain->setBounds(1124, 258, 26, 26);
    softKnee->setBounds(490, 252, 26, 26);
    peakRms->setBounds(770, 250, 60, 26);
    thresText->setBounds(518, 250, 60, 26);
    ratioText->setBounds(581, 250, 60, 26);
    attackText->setBounds(644, 250, 60, 26);
    releaseText->setBounds(707, 250, 60, 26);
    inputMeter->setBounds(1119, 43, 35, 201);
    gainMeter->setBounds(1165, 43, 35, 201);
    outputMeter->setBounds(1211, 43, 35, 201);
    makeupSlider->setBounds(1222, 43, 13, 201);
    makeupText->setBounds(1208, 258, 35, 28);
}

void NXCompUIV1::visibilityChanged()
{
    applyDisplayRule();
}

// The editor serves both as the component whose visibility counts and as the timer. Nothing here
// watches the parameters, so visibilityChanged and the clicks on the two switches call this. A
// call while the display runs restarts the timer's interval.
void NXCompUIV1::applyDisplayRule()
{
    FXDisplayRule::apply(*this, *this, *list, pid::compressorOn, timerMs, compressor.displayActive,
                         [this] { clearHistory(); });
}

void NXCompUIV1::clearHistory()
{
    clearValues();
    // Each meter returns to its own resting end: -60 dB for the levels, 0 dB for gain reduction.
    inputMeter->levels_[0] = inputMeter->levels_[1] = -60.0f;
    outputMeter->levels_[0] = outputMeter->levels_[1] = -60.0f;
    gainMeter->levels_[0] = gainMeter->levels_[1] = 0.0f;
    for (auto* m : { inputMeter.get(), gainMeter.get(), outputMeter.get() })
        m->repaint();
    // The reader drains; the writer's position is the audio thread's alone.
    for (NXWaveSimple* q :
         { static_cast<NXWaveSimple*>(&compressor.inputLeft), static_cast<NXWaveSimple*>(&compressor.inputRight),
           static_cast<NXWaveSimple*>(&compressor.outputLeft), static_cast<NXWaveSimple*>(&compressor.outputRight),
           static_cast<NXWaveSimple*>(&compressor.gainReduction) })
        q->discard();
}

void NXCompUIV1::setNotBypass(bool on)
{
    // Set without a notification, so that showing the rack's state does not write fxOn again. The
    // timer and the feed are left to applyDisplayRule.
    frame.rackSwitch->setToggleState(on, juce::dontSendNotification);
    showRackState(*onOff, on);
    if (!on)
        clearHistory();
}

void NXCompUIV1::timerCallback()
{
    // In a minimised window the queues are left unread and the history does not scroll.
    if (inMinimisedWindow())
        return;
    ++tick;
    // One size check stands for all the queues, so the audio side has to fill them together. With
    // nothing queued, the last values are pushed again and the history keeps scrolling at the
    // timer's pace.
    if (compressor.gainReduction.getSize() > 0)
    {
        latest[4] = compressor.gainReduction.getValue();
        latest[0] = compressor.inputLeft.getValue();
        latest[2] = compressor.outputLeft.getValue();
        if (compressor.channelCount.load() == 2)
        {
            latest[1] = compressor.inputRight.getValue();
            latest[3] = compressor.outputRight.getValue();
        }
    }
    if (pushValues(latest[4], latest[0], latest[2]))
        requestFrame();
    if (tick >= 4)
    {
        tick = 0;
        inputMeter->show(latest[0], latest[1]);
        outputMeter->show(latest[2], latest[3]);
        // There is one gain reduction value for both channels, so both sides of the meter get it.
        gainMeter->show(latest[4], latest[4]);
    }
}

// Knob and readout edit the same parameter, so they are locked and released together.
void NXCompUIV1::setReleaseEditable(bool editable)
{
    releaseText->isActive = editable;
    releaseText->repaint();
    releaseKnob->setEnabled(editable);
}

void NXCompUIV1::setMakeupEditable(bool editable)
{
    makeupText->isActive = editable;
    makeupText->repaint();
}

void NXCompUIV1::sliderValueChanged(juce::Slider* slider)
{
    auto* control = dynamic_cast<NXAutomationControl*>(slider);
    if (control == nullptr || control->getParamId() < 0)
        return;
    const int id = control->getParamId();
    const float value = static_cast<float>(slider->getValue());
    // The make-up gain always goes out, also under VST3 outside a gesture.
    if (id == pid::compressorMakeupGain || ParameterGesture::passesOn(*api, *control))
        api->setParameterFromGUI(id, value);
    // The twin control takes the value the list holds, not the slider's own, and gets no
    // notification; otherwise the two could call this method back and forth.
    if (slider == attackKnob.get())
        attackText->setValue(list->getParameter(pid::compressorAttack), juce::dontSendNotification);
    else if (slider == attackText.get())
        attackKnob->setValue(list->getParameter(pid::compressorAttack), juce::dontSendNotification);
    else if (slider == releaseKnob.get())
        releaseText->setValue(list->getParameter(pid::compressorRelease), juce::dontSendNotification);
    else if (slider == releaseText.get())
        releaseKnob->setValue(list->getParameter(pid::compressorRelease), juce::dontSendNotification);
    else if (slider == makeupText.get())
        makeupSlider->setValue(list->getParameter(pid::compressorMakeupGain), juce::dontSendNotification);
    else if (slider == makeupSlider.get())
        makeupText->setValue(list->getParameter(pid::compressorMakeupGain), juce::dontSendNotification);
    else if (slider == thresText.get() || slider == ratioText.get())
    {
        // The order matters: the path is built from members that the calls before it refresh. A
        // ratio change leaves the threshold point where it is.
        if (slider == thresText.get())
            curvePanel->onThresChanged();
        curvePanel->onMaxOutputChanged();
        curvePanel->rebuildCurvePath();
        curvePanel->repaint();
    }
}

void NXCompUIV1::sliderDragStarted(juce::Slider* slider)
{
    ParameterGesture::begin(*api, dynamic_cast<NXAutomationControl*>(slider));
}

void NXCompUIV1::sliderDragEnded(juce::Slider* slider)
{
    ParameterGesture::end(*api, dynamic_cast<NXAutomationControl*>(slider));
    if (slider == thresText.get() || slider == ratioText.get())
    {
        // Reads the values once more after the gesture has closed, so the curve ends on what the
        // list then holds.
        if (slider == thresText.get())
            curvePanel->onThresChanged();
        curvePanel->onMaxOutputChanged();
        curvePanel->rebuildCurvePath();
        curvePanel->repaint();
    }
}

void NXCompUIV1::buttonClicked(juce::Button* button)
{
    if (const char* message = frame.messageFor(button))
    {
        sendActionMessage(message);
        return;
    }
    // messageFor answers null for this editor's own tab as well as for buttons that are no tabs,
    // so a click on the lit tab ends here.
    if (button == frame.tabs[0].get())
        return;
    if (button == frame.rackSwitch.get())
    {
        // fxOn is written first because applyDisplayRule reads it. The general path below would
        // not serve this switch, as it writes 0 rather than -1 for off.
        frame.writeRackSwitch(*api);
        sendActionMessage("ChangeBypass");
        applyDisplayRule();
        return;
    }
    auto* control = dynamic_cast<NXAutomationControl*>(button);
    if (control == nullptr || control->getParamId() < 0)
        return;
    const bool on = button->getToggleState();
    api->setParameterFromGUI(control->getParamId(), on ? 1.0f : 0.0f);
    if (button == onOff.get())
        applyDisplayRule();
    else if (button == softKnee.get())
    {
        curvePanel->rebuildCurvePath();
        curvePanel->repaint();
    }
    else if (button == autoGain.get())
        setMakeupEditable(!on);
    else if (button == autoRelease.get())
        setReleaseEditable(!on);
}

// Treats a change announced by a control like a click or an edit by hand. The handlers read the
// control's present state and toggle nothing, so passing the change through them does not flip a
// button.
void NXCompUIV1::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    for (juce::Button* b : { static_cast<juce::Button*>(peakRms.get()), static_cast<juce::Button*>(softKnee.get()),
                             static_cast<juce::Button*>(onOff.get()), static_cast<juce::Button*>(autoRelease.get()),
                             static_cast<juce::Button*>(autoGain.get()) })
        if (source == dynamic_cast<juce::ChangeBroadcaster*>(b))
        {
            buttonClicked(b);
            return;
        }
    for (NXTextSlider* t : { attackText.get(), releaseText.get(), makeupText.get(), thresText.get(), ratioText.get() })
        if (source == t)
        {
            sliderValueChanged(t);
            t->setNeedsUpdate(false);
            return;
        }
}

void NXCompUIV1::actionListenerCallback(const juce::String& message)
{
    // getIntValue gives 0 for text that is not a number, so such a message would count as a
    // threshold change; the curve panel sends only "0" and "1". The readouts are set silently, or
    // sliderValueChanged would send the value back out.
    const int which = message.getIntValue();
    if (which == 0)
        thresText->setValue(list->getParameter(pid::compressorThreshold), juce::dontSendNotification);
    else if (which == 1)
        ratioText->setValue(list->getParameter(pid::compressorRatio), juce::dontSendNotification);
}
