#pragma once
// Access to the internal parameters by id. (Least form: every id exists and stores a value.)

#include "params/NXHostTiming.h"
#include "params/NXParam.h"
#include <memory>
#include <vector>

class NXParameterList
{
public:
    static constexpr int numParameters = 462;
    static constexpr int numHostParameters = 325;

    virtual ~NXParameterList() = default;

    /** The current real value of an id; 0 outside 0..461. */
    float getParameter(int id) const noexcept;
    bool setParameter(int id, float value) noexcept;
    bool isOn(int id) const noexcept;

    double sampleRate = 44100.0;
    double sampleRateReciprocal = 1.0 / 44100.0;
    int firstPreparation = 0;
    bool hostPlaying = false;
    double hostPosition = 0.0;
    bool midiOut = false;
    NXHostTiming timing;

    std::vector<std::unique_ptr<NXParam>> params;
};
