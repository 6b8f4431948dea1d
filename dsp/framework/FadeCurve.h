#pragma once
// One precomputed fade curve, linear or evenly spaced in decibels (-180 dB to 0 dB), rising from
// silence or falling to it. An instance holds dozens of fades (switches, crossfades, bypasses) whose
// curves are alike at the host's rate: every fade of the process with the same length, shape and
// direction reads the same one (SharedTable).
//
// Threads: made where fades are prepared (never the audio thread); the values are only read.

#include <cstddef>
#include <memory>
#include <vector>

enum FadeType
{
    linearFade = 0,
    decibelFade = 1
};

class FadeCurve
{
public:
    /** The curve of length samples (at least 2). */
    static FadeCurve rising(int length, FadeType type);
    static FadeCurve falling(int length, FadeType type);

    const float* data() const noexcept { return values->data(); }
    size_t size() const noexcept { return values->size(); }
    float operator[](size_t i) const noexcept { return (*values)[i]; }
    float front() const noexcept { return values->front(); }
    float back() const noexcept { return values->back(); }

private:
    struct Key
    {
        int length;
        FadeType type;
        bool rises;
        bool operator<(const Key& other) const noexcept;
    };
    static FadeCurve obtain(const Key& key);
    static std::unique_ptr<std::vector<float>> build(const Key& key);

    std::shared_ptr<const std::vector<float>> values = std::make_shared<const std::vector<float>>();
};
