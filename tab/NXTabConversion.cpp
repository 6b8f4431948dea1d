#include "tab/NXTabConversion.h"
#include "guitar/QOMParamIds.h"
#include "music/NXSequencer.h"
#include "params/QOMParameterList.h"
#include "shell/NXPluginExtAPI.h"
#include "tab/NXTabPlayer.h"
#include <algorithm>
#include <mutex>

namespace
{
constexpr int stepTicks = 240;
constexpr int patternTicks = 16 * stepTicks;
/** Rows of the strum grid. */
constexpr int upStroke = 76, downStroke = 72, upStrokeMuted = 83, downStrokeMuted = 79;
constexpr int restRow = 78, deadRow = 77;
constexpr int stringRows[6] = { 71, 69, 67, 65, 64, 62 };
} // namespace

std::vector<NXSEQNote> NXTabConversion::measureToPatternEvents(const NXTabMeasure& measure)
{
    std::vector<NXSEQNote> events;
    int t = 0;
    for (size_t i = 0; i < measure.beats.size(); ++i)
    {
        const auto& beat = measure.beats[i];
        const int d = beat.firstVoice().duration.isTimeable() ? beat.firstVoice().duration.ticks() : 0;
        const int e = t + d;
        const int first = t / stepTicks;
        const int last = std::min(e, patternTicks) / stepTicks - 1;
        const auto& notes = beat.firstVoice().notes;
        if (beat.hasTiedNote == 0 && d >= stepTicks)
        {
            int sum = 0;
            for (const auto& n : notes)
                sum += NXTabPlayer::mapVelocity(n.velocity);
            const bool allDead =
                std::all_of(notes.begin(), notes.end(), [](const NXTabNote& n) { return n.effect.deadNote; });
            if (notes.empty())
            {
                if (i > 0)
                    events.push_back({ restRow, 30, first, last });
            }
            else if (allDead)
                events.push_back({ deadRow, sum / static_cast<int>(notes.size()), first, last });
            else if (beat.effect.strokeDirection != 0)
            {
                const bool down = beat.effect.strokeDirection == 2;
                const int row = beat.palmMute ? (down ? downStrokeMuted : upStrokeMuted) : (down ? downStroke : upStroke);
                events.push_back({ row, sum / static_cast<int>(notes.size()), first, last });
            }
            else
                for (const auto& n : notes)
                    // A string beyond the six has no row of the grid.
                    if (!n.effect.deadNote && n.string >= 1 && n.string <= 6)
                        events.push_back(
                            { stringRows[n.string - 1], NXTabPlayer::mapVelocity(n.velocity), first, last });
        }
        if (e >= patternTicks)
            break;
        t = std::min(e, patternTicks);
    }
    return events;
}

bool NXTabConversion::convertCurrentMeasureToPattern(NXTabPlayer& player, QOMParameterList& params, int menuItem)
{
    int trackNumber = -1;
    const auto song = player.shareSong(&trackNumber);
    if (menuItem < 1 || menuItem > static_cast<int>(params.patterns.size()) || song == nullptr || trackNumber < 0)
        return false;
    const int slot = menuItem - 1;
    const auto& measures = song->tracks[static_cast<size_t>(trackNumber)].measures;
    const int measure = std::clamp(player.shownMeasure(), 0, static_cast<int>(measures.size()) - 1);
    auto events = measureToPatternEvents(measures[static_cast<size_t>(measure)]);
    auto& pattern = params.patterns[static_cast<size_t>(slot)];
    {
        // The sequencer may be playing this slot: it never sees a half-made list; the old events are
        // freed after the lock is let go.
        std::unique_lock<NXRecursiveMutex> playing;
        if (params.sequencer != nullptr)
            playing = std::unique_lock<NXRecursiveMutex>(params.sequencer->lock);
        std::swap(pattern.notes, events);
        pattern.saved = false;
    }
    params.pluginApi->setParameterFromAudio(QOMParamId::patternIndex, static_cast<float>(slot));
    return true;
}
