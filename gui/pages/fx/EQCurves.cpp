/*
 * Draws the EQ's response curves and turns mouse actions on its points into band parameter
 * changes. Parameters are the source: updatePoint reads a band's settings, lets the panel's own
 * filter compute 500 log-spaced samples, and places the point. updateFinalMagnitudeResponseCurve
 * then adds up the stored samples of the bands in use, so it has to run after the bands it sums
 * are up to date. Mouse handlers write parameters through the api, rebuild the affected curves
 * from them, and send a change message so that listeners can follow the selection and values.
 * EQPanelMapping ties pixels to frequency and gain for both directions of that traffic.
 */
#include "gui/pages/fx/EQCurves.h"
#include "base/NXPluginExtAPI.h"
#include "dsp/effects/NXEQV1.h"
#include "gui/pages/ParameterGesture.h"
#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/NXPalette.h"
#include "params/NXParam.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include <cmath>
#include <iostream>

namespace
{
namespace pid = QOMParamId;
// The frequency axis works in log10 of the frequency, so equal ratios take equal widths on the
// panel.
constexpr float minLog = EQParamsRange::minFreqInLog10;
constexpr float maxLog = EQParamsRange::maxFreqInLog10;

// Flags are stored as float parameters; anything above one half counts as set, exactly 0.5 does
// not.
bool eqFlagSet(float v) noexcept
{
    return v > 0.5f;
}
} // namespace

// --- Mappings and settings ----------------------------------------------------------------------

EQPanelMapping::EQPanelMapping(int m) : margin(m)
{
    slopeX = (maxLog - minLog) / float(width - 1 - 2 * margin);
    offsetX = minLog - float(margin) * slopeX;
    slopeY = -36.0f / float(height - 2 * margin);
    offsetY = 18.0f - float(margin) * slopeY;
    zeroLineY = static_cast<int>((0.0f - offsetY) / slopeY);
}

// Adds one pixel that xToFrequency does not take off, so the two are not exact inverses. The
// sample positions in refreshSampleRate add the same pixel, which keeps points and curves aligned.
// The frequency must be above zero for the logarithm.
float EQPanelMapping::frequencyToX(float f) const
{
    return (std::log10(f) - offsetX) / slopeX + 1.0f;
}

float EQPanelMapping::xToFrequency(float x) const
{
    return std::pow(10.0f, slopeX * x + offsetX);
}

float EQPanelMapping::gainToY(float g) const
{
    return (g - offsetY) / slopeY;
}

float EQPanelMapping::yToGain(float y) const
{
    return slopeY * y + offsetY;
}

// Each setting's ids are consecutive over the bands, so first id plus b addresses band b; b must
// be 0 to 7. Type and order are whole numbers held as floats and are rounded, not truncated.
EQBandSettings EQBandSettings::read(const QOMParameterList& list, int b)
{
    EQBandSettings s;
    s.type = juce::roundToInt(list.getParameter(pid::eqFirstType + b));
    s.frequency = list.getParameter(pid::eqFirstFrequency + b);
    s.q = list.getParameter(pid::eqFirstQ + b);
    s.gain = list.getParameter(pid::eqFirstGain + b);
    s.order = juce::roundToInt(list.getParameter(pid::eqFirstOrder + b));
    s.activated = eqFlagSet(list.getParameter(pid::eqFirstActivated + b));
    s.enabled = eqFlagSet(list.getParameter(pid::eqFirstEnabled + b));
    return s;
}

// Types 0 and 1 span everything below f, types 3 and 4 everything above it. Otherwise the range is
// f / q wide with f as its geometric centre: f = 1000 and q = 1 give about 618 to 1618, whose
// product is f squared. q must be above zero. Only the upper end is limited here;
// computeSoloRectangle confines both to the panel.
std::pair<float, float> eqSoloRange(int type, float f, float q)
{
    if (type == 0 || type == 1)
        return { 20.0f, f };
    if (type == 3 || type == 4)
        return { f, 20000.0f };
    const float w = f / q;
    const float lower = (std::sqrt(4.0f * f * f + w * w) - w) / 2.0f;
    return { lower, juce::jmin(20000.0f, f * f / lower) };
}

// --- FrequencyLines -----------------------------------------------------------------------------

const std::array<float, 28> FrequencyLines::frequencies = { 20,   30,   40,   50,   60,   70,   80,    90,   100,  200,
                                                            300,  400,  500,  600,  700,  800,  900,   1000, 2000, 3000,
                                                            4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000 };

// Lets mouse events through to whatever lies beneath. The lines are built once, since they depend
// on nothing that changes; 187 is the panel height of 205 without its two margins of 9.
FrequencyLines::FrequencyLines()
{
    setInterceptsMouseClicks(false, false);
    for (const float f : frequencies)
    {
        juce::Path p;
        p.startNewSubPath(xOf(f), 0.0f);
        p.lineTo(xOf(f), 187.0f);
        paths.push_back(p);
    }
}

void FrequencyLines::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(NXPalette::Image::eqGrid));
    for (const auto& p : paths)
        g.strokePath(p, juce::PathStrokeType(1.0f));
}

// --- EQControlPanel -----------------------------------------------------------------------------

EQControlPanel::EQControlPanel(NXPluginExtAPI* a, QOMParameterList* l, NXEQV1* e) : api(a), list(l), eq(e)
{
    const auto& images = FXPointImages::getDefault();
    for (int b = 0; b < 8; ++b)
    {
        auto& p = points[static_cast<size_t>(b)];
        p.band = b;
        // A strip holds two square frames, the normal one above the highlighted one; strip 0
        // belongs to no band, hence b + 1.
        const auto& strip = images[static_cast<size_t>(b + 1)];
        const int w = strip.getWidth();
        p.normalFrame = strip.getClippedImage({ 0, 0, w, w });
        p.highlightedFrame = strip.getClippedImage({ 0, w, w, w });
        p.halfWidth = p.radius = w / 2;
        // Sized here because the total reads these samples by index, and a band with an unknown
        // type never fills them.
        p.response.assign(sampleCount, 0.0f);
    }
    imageWidth = images[1].getWidth();
    margin = imageWidth / 2;
    mapping = EQPanelMapping(margin);
    setInterceptsMouseClicks(true, false);
    setWantsKeyboardFocus(true);

    // Chosen before the curves are built, so updatePoint already knows which point to highlight.
    selectedBand = highestActivatedBand();
    if (selectedBand >= 0)
        points[static_cast<size_t>(selectedBand)].highlighted = true;
    refreshSampleRate();
}

int EQControlPanel::highestActivatedBand() const
{
    for (int b = 7; b >= 0; --b)
        if (eqFlagSet(list->getParameter(pid::eqFirstActivated + b)))
            return b;
    return -1;
}

int EQControlPanel::soloBand() const
{
    return eq != nullptr ? eq->getRequestedSolo() : -1;
}

// Falls back to 44100 while no rate is known. The member starts at 0, so the constructor's call
// always builds the tables; later calls with an unchanged rate cost nothing.
void EQControlPanel::refreshSampleRate()
{
    const double rate = list->sampleRate > 0.0 ? list->sampleRate : 44100.0;
    if (rate == sampleRate)
        return;
    sampleRate = rate;
    angularFrequencies.resize(sampleCount);
    sampleX.resize(sampleCount);
    for (int i = 0; i < sampleCount; ++i)
    {
        const float logF = minLog + float(i) * (maxLog - minLog) / float(sampleCount - 1);
        // The filters take radians per sample: 1000 Hz at 44100 gives about 0.142. This is why a
        // new rate invalidates every response, while the x positions stay the same.
        angularFrequencies[static_cast<size_t>(i)] =
            juce::MathConstants<float>::twoPi * std::pow(10.0f, logF) / float(sampleRate);
        sampleX[static_cast<size_t>(i)] = (logF - mapping.offsetX) / mapping.slopeX + 1.0f;
    }
    // Bands first, then the total, which sums what the bands have just stored.
    for (int b = 0; b < 8; ++b)
        updatePoint(b);
    updateFinalMagnitudeResponseCurve();
    repaint();
}

// Returns one of the panel's own filters, which the panel keeps owning. Every type other than the
// two pass types lands on the biquad, so callers check the type's range first.
const RBJFilter* EQControlPanel::filterFor(int b, int type) const
{
    const auto i = static_cast<size_t>(b);
    if (type == rbjHighPass)
        return &highPasses[i];
    if (type == rbjLowPass)
        return &lowPasses[i];
    return &biquads[i];
}

// Loads the band's settings into the filter that filterFor returns for the same type; the two must
// agree on the choice. Pass filters take an order and no gain, the biquads a gain and no order. A
// type outside 0 to 4 changes nothing.
void EQControlPanel::prepareFilter(int b, const EQBandSettings& s)
{
    const auto i = static_cast<size_t>(b);
    const float rate = float(sampleRate);
    if (s.type == rbjHighPass || s.type == rbjLowPass)
    {
        LHPassFilter& f = s.type == rbjHighPass ? static_cast<LHPassFilter&>(highPasses[i])
                                                : static_cast<LHPassFilter&>(lowPasses[i]);
        f.prepare(rate, s.frequency, s.order, s.q);
        f.settle(); // the picture shows where the filter goes, not where it glides from
        return;
    }
    if (s.type >= 0 && s.type <= 4)
        biquads[i].prepare(static_cast<RBJFilterType>(s.type), rate, s.frequency, s.q, s.gain);
}

void EQControlPanel::bandResponse(int b, const EQBandSettings& s, std::vector<float>& out)
{
    if (s.type < 0 || s.type > 4)
        return; // no such filter: the values stay as they were
    prepareFilter(b, s);
    filterFor(b, s.type)->calculateMagnitudeResponse(angularFrequencies, out);
}

// Recomputes one band's samples and curve from its parameters, whether or not it is activated. It
// leaves the total alone, so callers refresh that afterwards.
void EQControlPanel::updateMagnitudeResponse(int b)
{
    if (b < 0 || b > 7)
        return;
    auto& p = points[static_cast<size_t>(b)];
    const auto s = EQBandSettings::read(*list, b);
    bandResponse(b, s, p.response);
    if (s.type == rbjPeak)
    {
        // The curve reaches the band's exact gain at its centre, between samples too.
        constexpr int n = sampleCount - 1;
        const float step = (maxLog - minLog) / float(n);
        // Finds the sample just below the centre frequency. Centres beyond the table use the end
        // sample; otherwise the nearer neighbour in linear frequency is taken, and a tie goes to
        // the upper one.
        int i = static_cast<int>((std::log10(s.frequency) - minLog) / step);
        if (i < 0)
            i = 0;
        else if (i >= n)
            i = n;
        else
        {
            const float wf = juce::MathConstants<float>::twoPi * s.frequency / float(sampleRate);
            const auto& w = angularFrequencies;
            if (!((w[static_cast<size_t>(i + 1)] - wf) > (wf - w[static_cast<size_t>(i)])))
                ++i;
        }
        // A narrow peak can fall between two samples and look too low. Overwriting the nearest
        // sample with the response at the true centre corrects the band's curve and, as the sum
        // reads the same values, the total.
        p.response[static_cast<size_t>(i)] = filterFor(b, s.type)->magnitudeResponse(juce::MathConstants<float>::twoPi *
                                                                                     s.frequency / float(sampleRate));
    }
    p.curve = curveOf(p.response);
}

// Draws only samples inside the margins, with half a pixel of tolerance, and starts a new piece
// after each gap. If samples 11 to 20 lie outside, sample 21 begins a new sub-path, as 21 - 10 is
// more than 1, so no line bridges the gap.
juce::Path EQControlPanel::curveOf(const std::vector<float>& values) const
{
    juce::Path path;
    int lastVisible = -2;
    for (int i = 0; i < sampleCount; ++i)
    {
        const float y = (values[static_cast<size_t>(i)] - mapping.offsetY) / mapping.slopeY;
        // Written as a negated range test so that a NaN is skipped as well.
        if (!(y >= float(margin) - 0.5f && y <= float(EQPanelMapping::height - margin) + 0.5f))
            continue;
        if (lastVisible < 0 || i - lastVisible > 1)
            path.startNewSubPath(sampleX[static_cast<size_t>(i)], y);
        else
            path.lineTo(sampleX[static_cast<size_t>(i)], y);
        lastVisible = i;
    }
    return path;
}

// Sums the stored samples without recomputing them; a band counts only when it is both activated
// and enabled. Values lie on the gain scale, where 0 means no change, so +6 from one band and -2
// from another give +4.
void EQControlPanel::updateFinalMagnitudeResponseCurve()
{
    total.assign(sampleCount, 0.0f);
    for (int b = 0; b < 8; ++b)
    {
        const auto s = EQBandSettings::read(*list, b);
        if (s.activated && s.enabled)
            for (int i = 0; i < sampleCount; ++i)
                total[static_cast<size_t>(i)] += points[static_cast<size_t>(b)].response[static_cast<size_t>(i)];
    }
    totalCurve = curveOf(total);
    fillPath.clear();
    // Unlike the curve, the filled area is held to the panel's edge instead of being broken,
    // because it has to stay one closed shape.
    const auto yOf = [this](int i)
    {
        return juce::jlimit(float(margin), float(204 - margin),
                            (total[static_cast<size_t>(i)] - mapping.offsetY) / mapping.slopeY);
    };
    fillPath.startNewSubPath(sampleX[0], yOf(0));
    for (int i = 1; i < sampleCount; ++i)
        fillPath.lineTo(sampleX[static_cast<size_t>(i)], yOf(i));
    // Returns along the zero line, so the fill lies between the total and zero, above or below it.
    fillPath.lineTo(float(EQPanelMapping::width - margin), float(mapping.zeroLineY));
    fillPath.lineTo(float(margin), float(mapping.zeroLineY));
    fillPath.closeSubPath();
}

// Accepts -1 for no selection, otherwise a band from 0 to 7. Neither repaints nor notifies; the
// caller decides on both.
void EQControlPanel::select(int band)
{
    if (selectedBand >= 0)
        points[static_cast<size_t>(selectedBand)].highlighted = false;
    selectedBand = band;
    if (band >= 0)
        points[static_cast<size_t>(band)].highlighted = true;
}

// Brings one band in line with its parameters: curve, point position and, if soloed, the range.
// The total and the repaint are left to the caller. A deactivated band keeps its old position,
// which is harmless because paint and hitTest skip it.
void EQControlPanel::updatePoint(int b)
{
    if (b < 0 || b > 7)
        return;
    auto& p = points[static_cast<size_t>(b)];
    const auto s = EQBandSettings::read(*list, b);
    if (s.activated)
    {
        updateMagnitudeResponse(b);
        // Cut types have no gain to show, so their points rest on the zero line.
        const float y = EQBandSettings::isCutType(s.type) ? float(mapping.zeroLineY)
                                                          : float(juce::roundToInt(mapping.gainToY(s.gain)));
        const float x = float(juce::roundToInt(mapping.frequencyToX(s.frequency)));
        p.x = static_cast<int>(juce::jlimit(float(margin), float(1019 - margin), x));
        p.y = static_cast<int>(juce::jlimit(float(margin), float(204 - margin), y));
        if (b == selectedBand)
            p.highlighted = true;
    }
    else if (b == selectedBand)
    {
        // The selected band has been switched off, so the selection moves to the highest band
        // still activated, or to none, and listeners are told.
        p.highlighted = false;
        selectedBand = -1;
        select(highestActivatedBand());
        sendChangeMessage();
    }
    if (selectedBand >= 0 && b == soloBand())
        computeSoloRectangle(b);
}

void EQControlPanel::computeSoloRectangle(int b)
{
    const auto s = EQBandSettings::read(*list, b);
    const auto [lower, upper] = eqSoloRange(s.type, s.frequency, s.q);
    const auto xOf = [this](float f)
    { return juce::jlimit(float(margin), float(1019 - margin), mapping.frequencyToX(f)); };
    const float lx = xOf(lower), ux = xOf(upper);
    // The extra pixel makes the width include both end columns, so a range squeezed to nothing at
    // an edge still shows one column.
    soloRectangle = { static_cast<int>(lx), margin, static_cast<int>(ux - lx + 1.0f),
                      EQPanelMapping::height - 2 * margin };
}

// Layers go from back to front: band curves, the filled total, the solo range, then the points.
// Activated but disabled bands still show their curve and point, although the total leaves them
// out.
void EQControlPanel::paint(juce::Graphics& g)
{
    const auto& colours = FXPointImages::pointColors();
    std::array<bool, 8> active {};
    for (int b = 0; b < 8; ++b)
        active[static_cast<size_t>(b)] = eqFlagSet(list->getParameter(pid::eqFirstActivated + b));
    for (int b = 0; b < 8; ++b)
        if (active[static_cast<size_t>(b)])
        {
            const auto c = colours[static_cast<size_t>(b + 1)];
            g.setColour(b == selectedBand ? c : c.withAlpha(juce::uint8(0x7f)));
            g.strokePath(points[static_cast<size_t>(b)].curve,
                         juce::PathStrokeType(1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
    g.setColour(juce::Colour(fillColour));
    g.fillPath(fillPath);
    g.setColour(colours[0]);
    g.strokePath(totalCurve, juce::PathStrokeType(2.0f));
    if (const int s = soloBand(); s >= 0 && s < 8)
    {
        g.setColour(colours[static_cast<size_t>(s + 1)].withAlpha(juce::uint8(0x33)));
        g.fillRect(soloRectangle);
    }
    // The solo colour may have left a low opacity set, and images are drawn with the current
    // opacity.
    g.setOpacity(1.0f);
    for (int b = 0; b < 8; ++b)
        if (active[static_cast<size_t>(b)])
        {
            const auto& p = points[static_cast<size_t>(b)];
            g.drawImageAt(p.highlighted ? p.highlightedFrame : p.normalFrame, p.x - p.radius, p.y - p.radius);
        }
}

// Tests the square of the point's image: with margin 9 and width 19, a point at x = 100 covers 91
// to 109. Where points overlap, the lowest band wins.
int EQControlPanel::hitTest(int px, int py) const
{
    for (int b = 0; b < 8; ++b)
    {
        if (!eqFlagSet(list->getParameter(pid::eqFirstActivated + b)))
            continue;
        const auto& p = points[static_cast<size_t>(b)];
        if (px >= p.x - margin && px < p.x - margin + imageWidth && py >= p.y - margin &&
            py < p.y - margin + imageWidth)
            return b;
    }
    return -1;
}

// Hovering over a point selects its band; moving off it only resets the cursor and keeps the
// selection.
void EQControlPanel::mouseMove(const juce::MouseEvent& e)
{
    const auto at = e.getPosition();
    const int hit = hitTest(at.x, at.y);
    if (hit < 0)
    {
        setMouseCursor(juce::MouseCursor::NormalCursor);
        return;
    }
    if (hit != selectedBand)
    {
        select(hit);
        sendChangeMessage();
        repaint();
    }
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void EQControlPanel::mouseDown(const juce::MouseEvent& e)
{
    const auto at = e.getPosition();
    const int hit = hitTest(at.x, at.y);
    if (hit < 0)
    {
        dragging = false;
        return;
    }
    // A press on a point selects it even when no hover came first (touch screens, tests, fast hands).
    if (hit != selectedBand)
    {
        select(hit);
        sendChangeMessage();
        repaint();
    }
    dragging = true;
    // Drag offsets count from the press, so the starting values are kept and each move is computed
    // from them instead of piling up.
    dragStartQ = list->getParameter(pid::eqFirstQ + hit);
    dragStartGain = list->getParameter(pid::eqFirstGain + hit);
    std::cerr << "drag started" << std::endl;
    // A gesture opens for all three parameters because the modifier keys, and so the value being
    // changed, can vary during one drag. mouseUp closes the same three.
    for (const int id : { pid::eqFirstGain + hit, pid::eqFirstFrequency + hit, pid::eqFirstQ + hit })
        ParameterGesture::begin(*api, list->params[static_cast<size_t>(id)], id);
}

void EQControlPanel::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragging || selectedBand < 0)
        return;
    const auto offset = e.getOffsetFromDragStart();
    // Events without movement are dropped before anything is written; mouseUp sets the stored
    // offset back to zero for the next drag.
    if (offset == lastDragOffset)
        return;
    lastDragOffset = offset;
    std::cerr << "mouse drag, offset from start, x:" << offset.x << ", y:" << offset.y << std::endl;

    const int b = selectedBand;
    auto& p = points[static_cast<size_t>(b)];
    const auto start = e.getMouseDownPosition();
    int x = start.x + offset.x, y = start.y + offset.y;
    const int freqId = pid::eqFirstFrequency + b, gainId = pid::eqFirstGain + b, qId = pid::eqFirstQ + b;
    float frequency = list->getParameter(freqId), gain = list->getParameter(gainId), q = list->getParameter(qId);
    const auto s = EQBandSettings::read(*list, b);
    const bool soloed = b == soloBand();

    // Chooses what the drag changes. The command key wins over Shift, and a soloed band ignores
    // Shift and takes the last branch, where its frequency moves but its gain is held.
    if (e.mods.isCommandDown())
    {
        // Q runs from 0.1 to 40 on a tenth-root scale, with 100 pixels for the whole range. From Q
        // = 1 the scale value is about 0.684; ten pixels up make it 0.784, which gives a Q of
        // about 3.6. The starting Q must not be below 0.1, or the root has no real value.
        const float n = std::pow((dragStartQ - 0.1f) / 39.9f, 0.1f) - 0.01f * float(offset.y);
        q = n < 0.0f ? 0.1f : n > 1.0f ? 40.0f : std::pow(n, 10.0f) * 39.9f + 0.1f;
    }
    else if (e.mods.isShiftDown() && !soloed)
    {
        if (EQBandSettings::isGainType(s.type))
        {
            // Shift moves 0.36 per pixel, so ten pixels up add 3.6, against about 0.19 per pixel
            // in a plain drag.
            gain = juce::jlimit(-18.0f, 18.0f, dragStartGain - 0.36f * float(offset.y));
            p.y = static_cast<int>(mapping.gainToY(gain));
        }
    }
    else
    {
        // Holding x within 9 to 1010 makes xToFrequency stay inside the axis range, even when the
        // mouse leaves the panel.
        x = juce::jlimit(margin, 1019 - margin, x);
        y = juce::jlimit(margin, 204 - margin, y);
        frequency = mapping.xToFrequency(float(x));
        p.x = x;
        if (EQBandSettings::isGainType(s.type))
        {
            if (!soloed)
            {
                p.y = y;
                gain = mapping.yToGain(float(y));
            }
        }
        else
        {
            p.y = mapping.zeroLineY;
        }
    }
    std::cerr << "EQ point:new Coord, x:" << x << ", y:" << y << " for Freq:" << frequency << " gain:" << gain
              << std::endl;
    // All three values go through the same check; those the drag did not touch still hold what was
    // read above.
    for (const auto& [id, value] : { std::pair { freqId, frequency }, { gainId, gain }, { qId, q } })
        if (ParameterGesture::passesOn(*api, list->params[static_cast<size_t>(id)]))
            api->setParameterFromGUI(id, value);

    // These calls read the parameters back, so they follow the writes. The point itself was
    // already placed from the mouse and is not derived from the frequency again.
    updateMagnitudeResponse(b);
    updateFinalMagnitudeResponseCurve();
    if (soloed)
        computeSoloRectangle(b);
    sendChangeMessage();
    repaint();
}

void EQControlPanel::mouseUp(const juce::MouseEvent&)
{
    lastDragOffset = {};
    // Only a press that hit a point opened gestures, so only then are there any to close.
    if (dragging && selectedBand >= 0)
        for (const int id :
             { pid::eqFirstGain + selectedBand, pid::eqFirstFrequency + selectedBand, pid::eqFirstQ + selectedBand })
            ParameterGesture::end(*api, list->params[static_cast<size_t>(id)], id);
    dragging = false;
}

// Puts the lowest unused band where the user clicked. Nothing happens when all eight are activated
// or the click lies in the margin.
void EQControlPanel::mouseDoubleClick(const juce::MouseEvent& e)
{
    int j = -1;
    bool lowCutExists = false;
    for (int b = 0; b < 8; ++b)
    {
        const auto s = EQBandSettings::read(*list, b);
        if (!s.activated && j < 0)
            j = b;
        if (s.activated && s.type == 0)
            lowCutExists = true;
    }
    if (j < 0)
        return;
    const auto at = e.getPosition();
    if (!(at.x >= margin && at.x < getWidth() - margin && at.y >= margin && at.y < getHeight() - margin))
        return;
    const float frequency = mapping.xToFrequency(float(at.x));
    float gain = mapping.yToGain(float(at.y));
    int type = rbjPeak;
    // A click at or below 100 Hz makes a high-pass instead of a peak, but only while no activated
    // band is one already. Otherwise the click's height sets the peak's gain: y = 50 gives about
    // +10.1.
    if (frequency <= 100.0f && !lowCutExists)
    {
        type = rbjHighPass;
        gain = 0.0f;
    }
    {
        // The band's settings land together, in one rebuild, when it becomes activated.
        NXEQBatch batch(eq);
        api->setParameterFromGUI(pid::eqFirstType + j, float(type));
        api->setParameterFromGUI(pid::eqFirstFrequency + j, frequency);
        api->setParameterFromGUI(pid::eqFirstGain + j, gain);
        api->setParameterFromGUI(pid::eqFirstQ + j, 1.0f);
        api->setParameterFromGUI(pid::eqFirstOrder + j, 2.0f);
        api->setParameterFromGUI(pid::eqFirstEnabled + j, 1.0f);
    }
    // Written after the block has closed, so the batch object is gone by the time the band comes
    // on.
    api->setParameterFromGUI(pid::eqFirstActivated + j, 1.0f);
    // Selecting first lets updatePoint highlight the new point, and the total needs the response
    // that updatePoint computes.
    select(j);
    updatePoint(j);
    updateFinalMagnitudeResponseCurve();
    repaint();
    sendChangeMessage();
}
