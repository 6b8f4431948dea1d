/*
 * Turns a stream of audio samples into a slow series of dB values held in a small ring.
 * checkAndInsert tells the writer at which samples a value is due, and an insert converts the
 * running value, stores it and then publishes the slot. The reader pops through nextToRead, and
 * each side stores only its own index.
 */
#include "dsp/framework/NXWaveSimple.h"
#include "dsp/framework/GainHelperV2.h"

NXWaveSimple::NXWaveSimple(float rate, float empty)
    : samplesPerValue(static_cast<int>(44100.0f / rate)), emptyValue(empty), valuesPerSecond(rate),
      values(static_cast<size_t>(capacity), empty)
{
}

int NXWaveSimple::getSize() const noexcept
{
    // The difference goes negative once the writer has wrapped: write 1 and read 3 give -2 + 4 = 2
    // values.
    const int ready = writeIndex.load() - readIndex.load();
    return ready < 0 ? ready + capacity : ready;
}

int NXWaveSimple::nextToRead() noexcept
{
    if (getSize() == 0)
        return -1;
    return readIndex.load();
}

float NXWaveSimple::getValue() noexcept
{
    const int r = nextToRead();
    if (r < 0)
        return emptyValue;
    const float v = values[static_cast<size_t>(r)];
    // Advanced only after the copy, so the writer cannot refill the slot while it is being read.
    readIndex.store((r + 1) % capacity);
    return v;
}

int NXWaveSimple::freeSlot() const noexcept
{
    const int w = writeIndex.load();
    int free = readIndex.load() - w;
    if (free <= 0)
        free += capacity;
    // One slot stays empty so that equal indices always mean an empty queue; at most three values
    // wait. With read 0 and write 3, free is 1 and the result is -1.
    return free - 1 > 0 ? w : -1;
}

void NXWaveSimple::checkAndInsert(int numSamples, std::vector<int>& points) noexcept
{
    points.clear();
    // counter holds the samples seen since the last point. At 882 samples per value and blocks of
    // 512, the first block has no point, the second has one at 882 - 512 - 1 = 369, and counter
    // becomes 142.
    const int first = samplesPerValue - counter - 1;
    if (first >= numSamples)
    {
        counter += numSamples;
        return;
    }
    int last = first;
    for (int p = first; p < numSamples; p += samplesPerValue)
    {
        points.push_back(p); // the caller reserves room for a block's worth of points
        last = p;
    }
    counter = numSamples - last - 1;
}

NXWaveHistory::NXWaveHistory(float rate, float empty, float reset)
    : NXWaveSimple(rate, empty), resetValue(reset), runningPeak(reset)
{
}

void NXWaveHistory::insert() noexcept
{
    const int slot = freeSlot();
    if (slot < 0)
        return;
    values[static_cast<size_t>(slot)] = gainToDecibels(runningPeak);
    publish(slot);
    runningPeak = resetValue;
}

NXGRHistory::NXGRHistory(float rate, float empty) : NXWaveSimple(rate, empty) {}

void NXGRHistory::insert() noexcept
{
    const int slot = freeSlot();
    if (slot < 0)
        return;
    values[static_cast<size_t>(slot)] = gainToDecibels(runningMinimum);
    publish(slot);
    runningMinimum = 1.0f;
}

NXWaveSend::NXWaveSend() : NXWaveSimple(50.0f, -200.0f), pairs(static_cast<size_t>(capacity), { -200.0f, -200.0f }) {}

void NXWaveSend::insert() noexcept
{
    const int slot = freeSlot();
    if (slot < 0)
        return;
    // Peak and gain share one slot, so the reader gets them as a matching pair; the inherited
    // values are not written here.
    pairs[static_cast<size_t>(slot)] = { gainToDecibels(runningPeak), gainToDecibels(gainAtPeak) };
    publish(slot);
    runningPeak = resetValue;
    gainAtPeak = 1.0f;
}

void NXWaveSend::getValue(std::pair<float, float>& out) noexcept
{
    const int r = nextToRead();
    if (r < 0)
    {
        out = { emptyLevel, emptyLevel };
        return;
    }
    out = pairs[static_cast<size_t>(r)];
    readIndex.store((r + 1) % capacity);
}
