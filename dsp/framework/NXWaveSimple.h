#pragma once
// Level readings from the audio thread to the effects page: the audio thread folds samples into a
// running value and, every fixed number of samples, pushes one value in dB into a four-slot queue;
// the page's timer pops one value per tick. One writer, one reader, no lock: a slot is written
// before its index is published. A full queue drops the value (the running value keeps folding).

#include <atomic>
#include <cstddef>
#include <utility>
#include <vector>

class NXWaveSimple
{
public:
    static constexpr int capacity = 4;

    NXWaveSimple(float valuesPerSecond, float emptyValue);
    virtual ~NXWaveSimple() = default;

    /** Values ready to read. */
    virtual int getSize() const noexcept;
    /** Reader: the next value, or the empty value when none is ready. */
    float getValue() noexcept;
    /** Reader: drops everything queued. */
    void discard() noexcept { readIndex.store(writeIndex.load()); }

    /** Writer: the block's sample indices at which a value is due (one every samples-per-value). */
    void checkAndInsert(int numSamples, std::vector<int>& points) noexcept;

    int getSamplesPerValue() const noexcept { return samplesPerValue; }

protected:
    /** Writer: the free slot to fill, or -1 when the queue is full. */
    int freeSlot() const noexcept;
    void publish(int slot) noexcept { writeIndex.store((slot + 1) % capacity); }
    int nextToRead() noexcept;

    int counter = 0;
    int samplesPerValue;
    float sampleRate = 44100.0f;
    float emptyValue;
    float valuesPerSecond;
    std::atomic<int> readIndex { 0 };
    std::atomic<int> writeIndex { 0 };
    std::vector<float> values;
};

class NXWaveHistory : public NXWaveSimple
{
public:
    NXWaveHistory(float valuesPerSecond, float emptyValue, float resetValue);
    /** Pushes the running peak in dB and restarts it. */
    void insert() noexcept;

    float resetValue;
    float runningPeak;
};

class NXGRHistory : public NXWaveSimple
{
public:
    NXGRHistory(float valuesPerSecond, float emptyValue);
    /** Pushes the running minimum in dB and restarts it at 1.0. */
    void insert() noexcept;

    float runningMinimum = 1.0f;
};

class NXWaveSend : public NXWaveSimple
{
public:
    /** Fixed settings: 50 values per second, empty level -200 dB. */
    NXWaveSend();
    void insert() noexcept;
    /** Reader: (peak dB, gain-at-peak dB), or (empty level, empty level). */
    void getValue(std::pair<float, float>& out) noexcept;

    float emptyLevel = -200.0f;
    float resetValue = 0.0f;
    float runningPeak = 0.0f;
    float gainAtPeak = 1.0f;

private:
    std::vector<std::pair<float, float>> pairs;
};
