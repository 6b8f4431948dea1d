#pragma once
// The cabinet of a microphone channel: 7 cabinets × 8 microphones, entry cabinet · 8 + microphone.

#include "dsp/stage/CabinetBody.h"

class AmpCabinet : public CabinetBody
{
public:
    static constexpr int numCabinets = 7;
    static constexpr int numMicrophones = 8;
    static const juce::StringArray cabTypeStrings_;
    static const juce::StringArray micTypeStrings_;

    /** The 56 embedded responses with their levels, in table order. */
    static std::vector<Entry> cabinetTable();

    AmpCabinet(int cabinet, int microphone, Build build = Build::now);

    void setCabType(int c) override;
    void setMicType(int m) override;
    void setCabMicType(int c, int m) override;

    int getCabType() const noexcept { return cabType; }
    int getMicType() const noexcept { return micType; }

private:
    void loadSelection();

    int cabType = 0;
    int micType = 0;
};
