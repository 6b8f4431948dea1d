/*
 * Shows an envelope as a curve with draggable handles and turns handle positions into parameter
 * values and back. Values enter through readValues(), repositionHandles() converts them to pixels,
 * and paint() derives the curve from those pixels. The mouse works in stages: mouseMove() picks
 * the handle and notes the grab offset, mouseDrag() moves it and sends the value, and mouseUp()
 * closes the host gesture. hoveredHandle and draggedHandle_ carry that state, with -1 for none.
 * The text sliders edit the same parameters and feed back through sliderValueChanged().
 */
#include "gui/toolkit/NXADSRCurve.h"

#include "BinaryData.h"
#include "base/NXPluginExtAPI.h"
#include "gui/pages/ParameterGesture.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "gui/toolkit/NXPalette.h"
#include "gui/toolkit/NXTextSlider.h"
#include "params/NXParam.h"
#include "params/NXParameterList.h"

#include <cmath>

namespace
{
constexpr int curveTop = NXADSRCurve::baselineY - NXADSRCurve::topHeight; // 16
// Floor for a dragged sustain, where the logarithm of height 0 would be minus infinity.
constexpr float lowestSustainDb = -99.0f;

// Gives null for a missing list or an id outside it, so callers test the result before reading its
// fields.
NXParam* paramOf(NXParameterList* list, int id)
{
    return list != nullptr && id >= 0 && id < static_cast<int>(list->params.size())
               ? list->params[static_cast<size_t>(id)]
               : nullptr;
}
} // namespace

NXADSRCurve::NXADSRCurve(int first, int last, NXPluginExtAPI* api_, NXParameterList* list_)
    : MultiParametersAutomationControl(list_, first, last), firstParameter(first), lastParameter(last), api(api_),
      list(list_)
{
    const std::pair<const char*, int> pictures[numHandles] = {
        { BinaryData::EnvHandleStart_png, BinaryData::EnvHandleStart_pngSize },
        { BinaryData::EnvHandleAttack_png, BinaryData::EnvHandleAttack_pngSize },
        { BinaryData::EnvHandleDecay_png, BinaryData::EnvHandleDecay_pngSize },
        { BinaryData::EnvHandleSustain_png, BinaryData::EnvHandleSustain_pngSize },
        { BinaryData::EnvHandleRelease_png, BinaryData::EnvHandleRelease_pngSize },
    };
    for (int i = 0; i < numHandles; ++i)
        handleImages[static_cast<size_t>(i)] = juce::ImageCache::getFromMemory(pictures[i].first, pictures[i].second);
    // Handle 0 counts as hovered during construction, so that its name and value are the ones
    // shown at first. The last line of the constructor sets -1 again.
    hoveredHandle = 0;
    const int w = handleImages[0].isValid() ? handleImages[0].getWidth() : 0;
    // Half the width, rounded up: a picture 15 wide gives 8. The width also serves as frame
    // height, since each picture holds two square frames, one above the other.
    hitRadius = (w + 1) / 2;
    handleSize = w;
    for (auto* key : { NEEDS_TRANS("EnvStart"), NEEDS_TRANS("EnvAtt"), NEEDS_TRANS("EnvDec"), NEEDS_TRANS("EnvSus"),
                       NEEDS_TRANS("EnvRel") })
        handleNames.add(juce::translate(key));

    const float fw = static_cast<float>(w);
    // Distance in pixels from the previous handle at the lowest and the highest value. With
    // pictures 15 wide, the start handle travels 6 to 120 and attack 15 to 120, while sustain sits
    // at a fixed 21 because it moves only vertically.
    handleRanges = { { { w > 0 ? static_cast<float>(w / 2 - 1) : -1.0f, 120.0f },
                       { fw, 120.0f },
                       { fw, 120.0f },
                       { fw + 6.0f, fw + 6.0f },
                       { fw, 120.0f } } };

    // The x values are provisional, as repositionHandles() below replaces them. The heights of the
    // start, attack and release handles stay as set here, because later code moves only decay and
    // sustain vertically.
    const float startX[numHandles] = { 40.0f, 100.0f, 180.0f, fw + 180.0f, 300.0f };
    const float startY[numHandles] = { 0.0f, 90.0f, 30.0f, 30.0f, 0.0f };
    for (int i = 0; i < numHandles; ++i)
    {
        auto& h = handles[static_cast<size_t>(i)];
        h.x = startX[i];
        h.y = startY[i];
        if (auto* p = paramOf(list, firstParameter + i))
        {
            h.min = std::trunc(p->minValue);
            h.max = std::trunc(p->maxValue);
        }
    }
    readValues();

    nameLabel = std::make_unique<juce::Label>();
    addAndMakeVisible(*nameLabel);
    nameLabel->setBorderSize(juce::BorderSize<int>(0));
    nameLabel->setJustificationType(juce::Justification::centredLeft);
    nameLabel->setText(handleNames[hoveredHandle], juce::dontSendNotification);
    nameLabel->setFont(NXLookAndFeelWhite::bodyFont());

    for (int j = 0; j < numHandles; ++j)
    {
        auto& slider = valueSliders[static_cast<size_t>(j)];
        slider = std::make_unique<NXTextSlider>(nullptr, j == sustainHandle ? 0.1 : 1.0, nullptr, 0, list,
                                                firstParameter + j, juce::String(), false);
        slider->setTextValueSuffix(j == sustainHandle ? "db" : "ms");
        slider->addListener(this);
        slider->setTooltip({});
        addChildComponent(*slider);
        // The sliders share one spot, so just one may be visible at a time.
        slider->setVisible(j == hoveredHandle);
    }
    repositionHandles();
    hoveredHandle = -1;
}

NXADSRCurve::~NXADSRCurve()
{
    // Closes a gesture still open if the curve goes away in mid-drag, so the host is not left
    // waiting for its end.
    if (draggedHandle_ >= 0 && api != nullptr)
        ParameterGesture::end(*api, paramOf(list, firstParameter + draggedHandle_), firstParameter + draggedHandle_);
    // The sliders have this object as their listener, so they are destroyed while it is still
    // whole.
    for (auto it = valueSliders.rbegin(); it != valueSliders.rend(); ++it)
        it->reset();
    nameLabel.reset();
}

void NXADSRCurve::readValues()
{
    // Without a start handle its value is held at 0, whatever the parameter says.
    for (int i = 0; i < numHandles; ++i)
        handles[static_cast<size_t>(i)].value =
            (i == startHandle && !hasStartHandle) || list == nullptr ? 0.0f : list->getParameter(firstParameter + i);
}

void NXADSRCurve::update()
{
    readValues();
    repositionHandles();
    repaint();
}

void NXADSRCurve::repositionHandles()
{
    // Each x builds on the one before, so the handles must be laid out from left to right.
    float previousX = 0.0f;
    for (int i = 0; i < numHandles; ++i)
    {
        auto& h = handles[static_cast<size_t>(i)];
        const auto [lowest, highest] = handleRanges[static_cast<size_t>(i)];
        if (i == sustainHandle)
            h.x = previousX + lowest;
        else
        {
            const float span = h.max - h.min;
            const float ratio = span > 0.0f ? juce::jlimit(0.0f, 1.0f, (h.value - h.min) / span) : 0.0f;
            // The fourth root gives short times more room: 62.5 in a range of 0 to 1000 is a ratio
            // of 0.0625, whose root 0.5 puts the handle midway along its travel. mouseDrag()
            // applies the inverse, so the two must change together.
            h.x = previousX + lowest + (highest - lowest) * std::pow(ratio, 0.25f);
        }
        previousX = h.x;
    }
    auto& sustain = handles[sustainHandle];
    // Decibels become a linear height: 0 dB is the full topHeight and -20 dB a tenth of it. The
    // minimum is drawn at exactly 0, which the formula alone would never reach.
    const float height =
        sustain.value == sustain.min
            ? 0.0f
            : static_cast<float>(topHeight * std::pow(10.0, static_cast<double>(sustain.value) / 20.0));
    sustain.y = height;
    // Decay ends at the sustain level, so both handles share one height.
    handles[decayHandle].y = height;
}

juce::Point<int> NXADSRCurve::handleCentre(int i) const
{
    const auto& h = handles[static_cast<size_t>(i)];
    return { static_cast<int>(h.x + originX), static_cast<int>(baselineY - h.y) };
}

void NXADSRCurve::mouseMove(const juce::MouseEvent& e)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    // Mouse positions are turned into the handles' space, measured from the curve's origin with y
    // pointing up.
    const float X = static_cast<float>(e.x - originX);
    const float Y = static_cast<float>(topHeight - (e.y - curveTop));
    for (int i = hasStartHandle ? 0 : 1; i < numHandles; ++i)
    {
        const auto& h = handles[static_cast<size_t>(i)];
        // The hit area is a square around the centre. Where two overlap, the lower index wins
        // because the loop returns at the first match.
        if (std::abs(X - h.x) > static_cast<float>(hitRadius) || std::abs(Y - h.y) > static_cast<float>(hitRadius))
            continue;
        setMouseCursor(juce::MouseCursor::PointingHandCursor);
        hoveredHandle = i;
        // Noted while hovering, not on the press: JUCE sends no mouseMove() during a drag, so the
        // handle and offsets stay fixed until the button is released.
        pressPosition = e.getPosition();
        grabOffsetX = static_cast<int>(X - h.x);
        grabOffsetY = static_cast<int>(Y - h.y);
        nameLabel->setText(handleNames[i], juce::dontSendNotification);
        for (int j = 0; j < numHandles; ++j)
            valueSliders[static_cast<size_t>(j)]->setVisible(j == i);
        repaint();
        return;
    }
    // Off the handles only the highlight goes; the last name and value slider stay visible.
    if (hoveredHandle != -1)
        repaint();
    hoveredHandle = -1;
}

void NXADSRCurve::send(int handle, float value)
{
    if (api == nullptr)
        return;
    const int id = firstParameter + handle;
    auto* param = paramOf(list, id);
    // During a drag of this handle the gesture is already open and must not be nested. A single
    // change, such as a reset, gets its own begin and end around the value.
    const bool ownGesture = draggedHandle_ != handle;
    if (ownGesture)
        ParameterGesture::begin(*api, param, id);
    if (ParameterGesture::passesOn(*api, param))
        api->setParameterFromGUI(id, value);
    if (ownGesture)
        ParameterGesture::end(*api, param, id);
}

void NXADSRCurve::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isCtrlDown())
        return;
    for (int i = 0; i < numHandles; ++i)
    {
        // With a handle under the mouse only that one is reset; with none, every handle is.
        if (hoveredHandle != -1 && hoveredHandle != i)
            continue;
        auto* param = paramOf(list, firstParameter + i);
        const float v = param != nullptr ? param->defaultValue : 0.0f;
        handles[static_cast<size_t>(i)].value = v;
        valueSliders[static_cast<size_t>(i)]->setValue(v, juce::sendNotificationAsync);
        send(i, v);
    }
    repositionHandles();
    repaint();
}

void NXADSRCurve::mouseDrag(const juce::MouseEvent& e)
{
    // Ignores a drag event at the noted position, so a press without movement changes nothing and
    // opens no gesture.
    if (e.getPosition() == pressPosition || hoveredHandle == -1 || (hoveredHandle == startHandle && !hasStartHandle))
        return;
    const int h = hoveredHandle;
    auto& point = handles[static_cast<size_t>(h)];
    float v = 0.0f;
    if (h == sustainHandle)
    {
        // Adding the grab offset keeps the handle from jumping to the pointer. It is added here
        // and subtracted for x because screen y runs downwards.
        const float y = juce::jlimit(0.0f, static_cast<float>(topHeight),
                                     static_cast<float>(topHeight - (e.y + grabOffsetY - curveTop)));
        point.y = y;
        handles[decayHandle].y = y;
        // Inverse of the height formula in repositionHandles(): the full height gives 0 dB, half
        // of it about -6 dB.
        v = juce::jmax(lowestSustainDb, static_cast<float>(20.0 * std::log10(y / static_cast<double>(topHeight))));
    }
    else
    {
        const float p = h == startHandle ? 0.0f : handles[static_cast<size_t>(h - 1)].x;
        const auto [lowest, highest] = handleRanges[static_cast<size_t>(h)];
        float n = static_cast<float>(e.x - grabOffsetX - originX);
        // The two limits keep the handle within its travel, measured from the handle before it.
        n = juce::jmax(n, p + lowest);
        n = juce::jmin(n, p + highest);
        const float d = n - point.x;
        // Later handles shift by the same distance, so their own times keep their values: moving
        // attack from 100 to 110 takes decay from 180 to 190. Sustain is placed at its fixed gap
        // instead, and a shift that would leave a handle's range is skipped.
        for (int j = h; j < numHandles; ++j)
        {
            auto& moved = handles[static_cast<size_t>(j)];
            const float before = j == 0 ? 0.0f : handles[static_cast<size_t>(j - 1)].x;
            const auto [lo, hi] = handleRanges[static_cast<size_t>(j)];
            if (j == sustainHandle)
                moved.x = before + lo;
            else if (const float c = moved.x + d; c >= before + lo && c <= before + hi)
                moved.x = c;
        }
        const float r = highest > lowest ? ((point.x - p) - lowest) / (highest - lowest) : 0.0f;
        // The fourth power undoes the root used for the layout: a tenth of the travel gives 0.0001
        // of the value range.
        v = static_cast<float>(point.min + (point.max - point.min) * std::pow(static_cast<double>(r), 4.0));
    }
    // The gesture opens at the first real movement and once per drag. draggedHandle_ must be set
    // before send(), which would otherwise wrap each value in a gesture of its own.
    if (draggedHandle_ != h)
    {
        if (draggedHandle_ >= 0 && api != nullptr)
            ParameterGesture::end(*api, paramOf(list, firstParameter + draggedHandle_),
                                  firstParameter + draggedHandle_);
        draggedHandle_ = h;
        if (api != nullptr)
            ParameterGesture::begin(*api, paramOf(list, firstParameter + h), firstParameter + h);
    }
    point.value = v;
    // If this changes the slider, sliderValueChanged() runs later and lays the handles out again
    // from the slider's value.
    valueSliders[static_cast<size_t>(h)]->setValue(v, juce::sendNotificationAsync);
    send(h, v);
    repaint();
}

void NXADSRCurve::mouseUp(const juce::MouseEvent&)
{
    // Closes the host gesture a drag opened (hosts that need gestures record only inside one).
    if (draggedHandle_ >= 0 && api != nullptr)
        ParameterGesture::end(*api, paramOf(list, firstParameter + draggedHandle_), firstParameter + draggedHandle_);
    draggedHandle_ = -1;
}

void NXADSRCurve::sliderValueChanged(juce::Slider* slider)
{
    for (int k = 0; k < numHandles; ++k)
    {
        if (slider != valueSliders[static_cast<size_t>(k)].get())
            continue;
        const float v = static_cast<float>(slider->getValue());
        handles[static_cast<size_t>(k)].value = v;
        // Opens no gesture here, since a slider drag is bracketed by sliderDragStarted() and
        // sliderDragEnded().
        if (api != nullptr && ParameterGesture::passesOn(*api, paramOf(list, firstParameter + k)))
            api->setParameterFromGUI(firstParameter + k, v);
        repositionHandles();
        repaint();
        return;
    }
}

void NXADSRCurve::sliderDragStarted(juce::Slider* slider)
{
    if (api != nullptr)
        if (auto* control = dynamic_cast<NXAutomationControl*>(slider))
            ParameterGesture::begin(*api, control);
}

void NXADSRCurve::sliderDragEnded(juce::Slider* slider)
{
    if (api != nullptr)
        if (auto* control = dynamic_cast<NXAutomationControl*>(slider))
            ParameterGesture::end(*api, control);
}

void NXADSRCurve::resized()
{
    nameLabel->setBounds(7, getHeight() - 24, 100, 16);
    for (auto& slider : valueSliders)
        slider->setBounds(95, getHeight() - 25, 57, 16);
}

void NXADSRCurve::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(NXPalette::White::pageOutline));
    g.fillRect(6, 105, 503, 1);

    g.setColour(juce::Colour(NXPalette::curveBlue));
    const auto& x = handles;
    // Segment lengths in pixels, taken from the handles, so the curve passes through the same
    // stretched time scale as they do.
    const double A = x[1].x - x[0].x, D = x[2].x - x[1].x, S = x[3].x - x[2].x, R = x[4].x - x[3].x;
    const double L = std::pow(10.0, x[sustainHandle].value / 20.0);
    const double e = 2.718281828459045;
    // The exponentials run at 100 steps per pixel, and these are the step counts at the segment
    // ends.
    const int nA = static_cast<int>(100 * A), nD = static_cast<int>(100 * D), nAD = static_cast<int>(100 * (A + D)),
              nADR = static_cast<int>(100 * (A + D + R));
    const int iAD = static_cast<int>(A + D), iS = static_cast<int>(S), iR = static_cast<int>(R);
    // Factor per step for a time constant as long as the segment, so over one segment the
    // exponential falls to 1/e.
    const double eA = std::exp(-1.0 / (100 * A)), eD = std::exp(-1.0 / (100 * D)), eR = std::exp(-1.0 / (100 * R));
    // Targets chosen so that each segment arrives on time although its exponential covers only 1 -
    // 1/e of the way. For L = 0.5, C1 is about 0.209, and 0.209 + 0.791 / e = 0.5 at the end of
    // decay. C2 lies below zero so that release reaches 0, and K = 1 / (1 - 1/e) lifts the attack
    // to 1.
    const double C1 = (e * L - 1) / (e - 1), C2 = -L / (e - 1), K = 1.5819767068693265;

    juce::Path path;
    path.startNewSubPath(static_cast<float>(originX), static_cast<float>(baselineY));
    const int x0 = static_cast<int>(x[0].x + originX), y0 = static_cast<int>(baselineY - x[0].y);
    path.lineTo(static_cast<float>(x0), static_cast<float>(y0));
    double v = 0.0;
    for (int i = 0; iAD + iS + iR >= 0 && i <= iAD + iS + iR; ++i)
    {
        if (i <= iAD)
        {
            // Maps the pixel to a step: below nA it is on the attack, from there on the decay.
            const int j = iAD > 0 ? static_cast<int>(static_cast<double>(i) / iAD * (nA + nD)) : 0;
            v = j < nA ? K * (1 - std::pow(eA, j - 1)) : C1 + (1 - C1) * std::pow(eD, j - nA);
        }
        else if (i >= iAD + iS)
        {
            // Steps since the release began, so k = 0 starts at the sustain level L.
            const int k =
                iR > 0 ? static_cast<int>(static_cast<double>(i - (iAD + iS)) / iR * (nADR - nAD) + nAD) - nAD : 0;
            v = std::max(0.0, C2 + (L - C2) * std::pow(eR, k));
        }
        // Between decay and release neither branch runs, so v keeps the last decay level and draws
        // the flat sustain.
        path.lineTo(static_cast<float>(x0 + i), static_cast<float>(y0 - 90.0 * v));
    }
    g.strokePath(path, juce::PathStrokeType(2.0f, juce::PathStrokeType::beveled, juce::PathStrokeType::butt));

    const int r = hitRadius;
    for (int i = hasStartHandle ? 0 : 1; i < numHandles; ++i)
    {
        const auto& h = handles[static_cast<size_t>(i)];
        const auto [lowest, highest] = handleRanges[static_cast<size_t>(i)];
        if (i == hoveredHandle)
        {
            // Outlines the track the hovered handle can move along: vertical for sustain,
            // otherwise horizontal between its lowest and highest distance.
            g.setColour(juce::Colour(NXPalette::White::pageOutline));
            juce::Rectangle<float> travel;
            if (i == sustainHandle)
                travel = { static_cast<float>(static_cast<int>(h.x + originX) - r) + 5.5f, 16.5f, 4.0f, 90.0f };
            else if (i == startHandle)
                travel = { static_cast<float>(r) + 6.5f, baselineY - h.y - static_cast<float>(r) + 5.5f,
                           highest - lowest, 4.0f };
            else
                travel = { handles[static_cast<size_t>(i - 1)].x + originX + lowest + 0.5f,
                           baselineY - h.y - static_cast<float>(r) + 5.5f, highest - lowest, 4.0f };
            g.drawRoundedRectangle(travel, 2.0f, 1.0f);
        }
        const auto& image = handleImages[static_cast<size_t>(i)];
        // A missing picture hides just the handle's image; its track and its place in the curve
        // remain.
        if (!image.isValid() || handleSize <= 0)
            continue;
        // The lower square of the picture is the hovered look.
        const int sourceY = i == hoveredHandle ? handleSize : 0;
        g.drawImage(image, static_cast<int>(h.x + originX - r), static_cast<int>(baselineY - h.y - r), handleSize,
                    handleSize, 0, sourceY, handleSize, handleSize);
    }
}
