/*
 * Plays the parts of a note that unfold over time, as modules that act on the player at each hit.
 * A module works on its own copy of a note, filled by takeNote, and most of them count their hits
 * in eventIndex to find their place in a pattern or curve. onHit returns true when the module has
 * finished: a plain note does so at once, a bend at the end of its curve, while trill, tremolo
 * picking and vibrato never end themselves.
 */
#include "tab/NXTabModules.h"
#include "base/NXCtrlMsg.h"
#include "params/QOMParamIds.h"
#include "tab/NXTabPlayer.h"
#include <algorithm>
#include <cmath>

namespace
{
/** Sample groups by string, added to the string number. */
constexpr int hammerGroup = 6, pullOffGroup = 30, slideDownGroup = 52, slideUpGroup = 76;
constexpr int slideInOutKey = 27;
/** Bend and vibrato write their parameter every this many hits. */
constexpr int writeEvery = 8;

int slotOf(const NXTabNote& note) noexcept
{
    return 6 - note.string;
}

double logScale(double v) noexcept
{
    return v == 0.0 ? 0.0 : std::copysign(std::log(std::abs(v) + 1.0), v);
}

double unLogScale(double y) noexcept
{
    return y == 0.0 ? 0.0 : std::copysign(std::exp(std::abs(y)) - 1.0, y);
}
} // namespace

NXTabModule::NXTabModule()
{
    // Room for the longest accepted curve is set aside here, so that takeNote can copy without
    // allocating.
    note.effect.bendPoints.reserve(maxCurvePoints);
    autoDelete = true;
}

bool NXTabModule::takeNote(const NXTabNote& source) noexcept
{
    // A longer curve would make the copy allocate inside a noexcept method, so it is refused and
    // the held note stays unchanged.
    if (source.effect.bendPoints.size() > note.effect.bendPoints.capacity())
        return false;
    // Copy-assigning a vector into one with room reuses its storage.
    note = source;
    return true;
}

bool NXTabNoteModule::onHit()
{
    const int capo = player->capo();
    if (noteOn && note.effect.slideType == 2)
        player->sendKey(slideInOutKey, player->humanisedVelocity(note.velocity), true);
    else if (noteOn)
    {
        // -1 means no special sample group. On string 3, slide type 3 gives 79 and type 5 gives
        // 55; a grace note overrides either with 79 or 9.
        int group = -1;
        if (note.effect.slideType == 3)
            group = note.string + slideUpGroup;
        else if (note.effect.slideType == 5)
            group = note.string + slideDownGroup;
        if (note.effect.grace)
            group = note.string + (note.effect.graceTransition == 1 ? slideUpGroup : hammerGroup);
        player->sendNote(NXCtrlMsg::NoteOn, slotOf(note), capo + note.value, player->humanisedVelocity(note.velocity),
                         group);
    }
    else
        player->sendNote(NXCtrlMsg::NoteOff, slotOf(note), capo + note.value);
    return true;
}

bool NXTabTrillModule::onHit()
{
    onTrillFret = !onTrillFret;
    const int fret = onTrillFret ? note.effect.trillFret : note.value;
    // Hammer samples go with the upward move. When rising is set that is the hit on the trill
    // fret, otherwise the one back on the note's own fret. String 2 uses groups 8 and 32.
    const int group = note.string + (onTrillFret == rising ? hammerGroup : pullOffGroup);
    player->sendNote(NXCtrlMsg::NoteOn, slotOf(note), player->capo() + fret, player->humanisedVelocity(note.velocity),
                     group);
    eventIndex += 1.0;
    return false;
}

bool NXTabTremoloPickingModule::onHit()
{
    const auto hit = static_cast<int64_t>(eventIndex);
    // The double modulo keeps the index in 0..15: hit 1 reads entry 0, and hit 0, where % alone
    // gives -1, reads entry 15.
    note.velocity = VELOCITIES[static_cast<size_t>(((hit - 1) % 16 + 16) % 16)];
    player->simpleNoteOn(note);
    eventIndex += 1.0;
    return false;
}

// The return value says whether to write normalised; finished says whether the curve is over. They
// differ between writes, where the bend goes on with nothing to send. An empty curve finishes
// without a value.
bool NXTabBendModule::curveValue(const std::vector<NXTabBendPoint>& points, double hit, double& normalised,
                                 bool& finished)
{
    finished = true;
    for (size_t i = 0; i < points.size(); ++i)
    {
        if (hit < points[i].position)
            continue;
        if (i + 1 == points.size())
        {
            // The last point is written on whichever hit reaches it. A value of 0 maps to the
            // centre 0.5, and 24 to 1.0.
            normalised = points[i].value / 48.0 + 0.5;
            return true;
        }
        if (hit < points[i + 1].position)
        {
            finished = false;
            if (static_cast<int64_t>(hit) % writeEvery != 0)
                return false;
            const double t = (hit - points[i].position) / (points[i + 1].position - points[i].position);
            const double y =
                logScale(points[i].value) + t * (logScale(points[i + 1].value) - logScale(points[i].value));
            normalised = unLogScale(y) / 48.0 + 0.5;
            return true;
        }
    }
    return false;
}

bool NXTabBendModule::onHit()
{
    double value = 0.5;
    bool finished = true;
    if (curveValue(note.effect.bendPoints, eventIndex, value, finished))
        // A curve beyond the bend range stops at its end rather than wrapping the parameter.
        player->setParameter(QOMParamId::pitchBend, static_cast<float>(std::clamp(value, 0.0, 1.0)));
    if (finished)
        return true;
    eventIndex += 1.0;
    return false;
}

double NXTabVibratoModule::valueAt(int hit, bool beatLevel) noexcept
{
    // -1 marks a hit without a write, since 0 is a real value at the foot of the triangle. Written
    // hits are multiples of 8, so d peaks at 96: 0.96 for a beat, about 0.71 for a note.
    if (hit % writeEvery != 0)
        return -1.0;
    const int r = hit % 200;
    const int d = r <= 100 ? r : 200 - r;
    return d * (beatLevel ? 0.01 : 0.0074);
}

bool NXTabVibratoModule::onHit()
{
    const double value = valueAt(static_cast<int>(eventIndex), beatLevel);
    if (value >= 0.0)
        player->setParameter(QOMParamId::vibrato, static_cast<float>(value));
    eventIndex += 1.0;
    return false;
}
