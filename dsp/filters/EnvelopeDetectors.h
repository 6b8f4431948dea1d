#pragma once
// One-pole time constants of the compressor and the EQ analyser: a time in milliseconds becomes
// coefficient = 1 − exp(−2200 / (time · rate)), which reaches 90 % of a step after that time.
// Setters run on the parameter thread while the audio thread reads the coefficients sample by
// sample, so every field is an atomic that reads either its old or its new value.

#include <atomic>

class EnvelopeDetectorV1
{
public:
    explicit EnvelopeDetectorV1(double timeMs = 1.0, double rate = 44100.0) noexcept;
    virtual ~EnvelopeDetectorV1() = default;

    virtual void setTc(double timeMs) noexcept;
    virtual double getTc() const noexcept { return time.load(std::memory_order_relaxed); }
    virtual double getCoeff() const noexcept { return coefficient.load(std::memory_order_relaxed); }
    virtual void setTcSamples(int n) noexcept;
    virtual void setSampleRate(double rate) noexcept;
    virtual double getSampleRate() const noexcept { return sampleRate.load(std::memory_order_relaxed); }

private:
    void update() noexcept;

    std::atomic<double> sampleRate;
    std::atomic<double> time;
    std::atomic<double> coefficient { 0.0 };
};

class PeakRelEnvelope : public EnvelopeDetectorV1
{
public:
    using EnvelopeDetectorV1::EnvelopeDetectorV1;
};

class AutoGainEnvelope : public EnvelopeDetectorV1
{
public:
    using EnvelopeDetectorV1::EnvelopeDetectorV1;
};

class AttRelEnvelopeV1
{
public:
    AttRelEnvelopeV1(double attackMs, double releaseMs) noexcept : attack(attackMs), release(releaseMs) {}
    virtual ~AttRelEnvelopeV1() = default;
    virtual void setAttack(double ms) noexcept { attack.setTc(ms); }
    virtual void setRelease(double ms) noexcept { release.setTc(ms); }
    virtual void setSampleRate(double rate) noexcept
    {
        attack.setSampleRate(rate);
        release.setSampleRate(rate);
    }

    EnvelopeDetectorV1 attack, release;
};

/** The gain smoother: its attack runs four times and its release 2.5 times the time it is given. */
class CfAttRelEnvelope : public AttRelEnvelopeV1
{
public:
    using AttRelEnvelopeV1::AttRelEnvelopeV1;
    void setAttack(double ms) noexcept override { attack.setTc(4.0 * ms); }
    void setRelease(double ms) noexcept override { release.setTc(2.5 * ms); }
};

class PeakAttRelEnvelope
{
public:
    PeakAttRelEnvelope(double attackMs, double releaseMs) noexcept : attack(attackMs), release(releaseMs) {}
    virtual ~PeakAttRelEnvelope() = default;
    virtual void setAttack(double ms) noexcept { attack.setTc(ms); }
    virtual void setRelease(double ms) noexcept { release.setTc(ms); }
    virtual void setSampleRate(double rate) noexcept
    {
        attack.setSampleRate(rate);
        release.setSampleRate(rate);
    }

    EnvelopeDetectorV1 attack;
    PeakRelEnvelope release;
};
