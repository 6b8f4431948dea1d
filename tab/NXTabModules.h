#pragma once
// The small clocks that play what a tab note does after the instant of its beat: a delayed note-on
// or note-off, a trill, tremolo picking, a bend or tremolo-bar curve, vibrato. The tab player starts
// them while it plays a beat, ticks them before its own clock and retires them.
//
// Threads: audio thread only. Modules are not made on the fly: the player owns a fixed pool of each
// kind (NXTabModulePool), and a module's note copy keeps room for a whole bend curve, so starting
// one never allocates.

#include "music/NXClock.h"
#include "tab/NXTabSong.h"
#include <array>

class NXTabPlayer;

class NXTabModule : public NXClock
{
public:
    /** Bend and tremolo-bar curves longer than this are not played (no file comes near it). */
    static constexpr size_t maxCurvePoints = 64;

    NXTabModule();

    /** Copies a note into the module without allocating; false when its curve does not fit. */
    bool takeNote(const NXTabNote& source) noexcept;

    /** The note the module plays, with its own copy of the bend points. */
    NXTabNote note;
    /** The beat whose playback started the module; only compared, never read. */
    const NXTabBeat* ownerBeat = nullptr;
    NXTabPlayer* player = nullptr;
    /** Taken from the pool: the player's list holds it. */
    bool inUse = false;
};

/** One delayed note-on (a slide landing, a grace note's main note) or note-off (staccato, a slide's end). */
class NXTabNoteModule : public NXTabModule
{
public:
    bool onHit() override;
    bool noteOn = true;
};

/** Alternates the trill fret and the note's own fret, as hammer-ons and pull-offs. */
class NXTabTrillModule : public NXTabModule
{
public:
    bool onHit() override;
    bool onTrillFret = false;
    bool rising = false;
};

/** Re-picks the note with a fixed run of velocities. */
class NXTabTremoloPickingModule : public NXTabModule
{
public:
    static constexpr std::array<int, 16> VELOCITIES { 60, 50, 40, 50, 30, 20, 10, 20, 50, 40, 50, 60, 70, 80, 90, 80 };
    bool onHit() override;
};

/** Follows the note's bend curve (or a beat's tremolo bar) on the pitch-bend parameter. */
class NXTabBendModule : public NXTabModule
{
public:
    bool onHit() override;
    /** Normalised pitch-bend value at a hit count; below 0 when the curve has ended or not begun. */
    static bool curveValue(const std::vector<NXTabBendPoint>& points, double hit, double& normalised, bool& finished);
};

/** A triangle on the vibrato parameter, one period every 200 hits. */
class NXTabVibratoModule : public NXTabModule
{
public:
    bool onHit() override;
    /** The vibrato value written at a hit, or a negative value for a hit that writes nothing. */
    static double valueAt(int hit, bool beatLevel) noexcept;
    bool beatLevel = false;
};

/** Every module the player can run at once, made with it. */
struct NXTabModulePool
{
    static constexpr size_t perKind = 24;
    static constexpr size_t total = 5 * perKind;

    std::array<NXTabNoteModule, perKind> noteModules;
    std::array<NXTabTrillModule, perKind> trills;
    std::array<NXTabTremoloPickingModule, perKind> tremoloPickings;
    std::array<NXTabBendModule, perKind> bends;
    std::array<NXTabVibratoModule, perKind> vibratos;

    /** A free module of a kind, marked in use; null when all of them run. */
    template <typename Module> static Module* take(std::array<Module, perKind>& modules) noexcept
    {
        for (auto& module : modules)
            if (!module.inUse)
            {
                module.inUse = true;
                return &module;
            }
        return nullptr;
    }
};
