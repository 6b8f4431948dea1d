#pragma once
// The EQ's spectrum analyser and output meter. Fed with the signal before and after the EQ, it
// computes about 15 times a second a smoothed magnitude spectrum of each on 501 log-spaced points
// from 20 Hz to 20 kHz (a cubic B-spline through the FFT bins below 5 kHz, where bins are sparse
// on a log axis, fitted in storage sized in advance; the nearest lower bin above) and hands the
// frames to the EQ page through lock-free rings of four; two peak histories meter the EQ's output.

#include "dsp/filters/CubicBSpline.h"
#include "dsp/filters/EnvelopeDetectors.h"
#include "dsp/framework/NXWaveSimple.h"
#include <array>
#include <atomic>
#include <juce_dsp/juce_dsp.h>
#include <memory>
#include <vector>

struct EQHistoryData
{
    float abscissa = 0.0f;
    float magnitude = 0.0f;
};

/** Collects the N samples before each analysis point (one every hop samples). */
class FFTInputBuffer
{
public:
    FFTInputBuffer(float sampleRate, int fftSize);
    /** Takes a block of channel 0; true when an analysis is due. */
    bool capture(const float* samples, int n) noexcept;

    std::vector<float> samples;
    float analysisRate = 15.0f;
    int hop;
    int count = 0;
    int fftSize;
};

/** Single producer (audio thread), single consumer (the page): 4 slots of one frame each. */
class FFTBuffer
{
public:
    FFTBuffer(int numPoints, int numSlots, double initialValue);
    /** Writer: the slot to fill, or nullptr when only one slot is free. */
    std::vector<double>* freeSlot() noexcept;
    void publish() noexcept { writeIndex.store((writeIndex.load() + 1) % numSlots); }
    /** Reader: copies the oldest waiting frame into the magnitudes; false when none waits. */
    bool read(std::vector<EQHistoryData>& out) noexcept;
    /** Reader: drops every waiting frame (the writer's position is never touched). */
    void discard() noexcept { readIndex.store(writeIndex.load()); }

    int numSlots;
    std::atomic<int> readIndex { 0 }, writeIndex { 0 };
    std::vector<std::vector<double>> slots;
    int numPoints;
};

class FFTResultInterpolator
{
public:
    /** N from the rate, the FFT, window, grid and crossover. */
    void reInit();

    float sampleRate = 44100.0f;
    int numPoints = 501;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::unique_ptr<juce::dsp::WindowingFunction<float>> window;
    std::vector<float> pointFrequencies;
    std::vector<int> pointBins;
    int crossoverFrequency = 5000;
    int crossoverBin = 0;
    float binsPerHertz = 0.0f, hertzPerBin = 0.0f;
    int fftSize = 2048;
};

class NXEQHistory
{
public:
    NXEQHistory();

    /** Feeds one block (pre: the EQ's input, else its output). Audio thread. */
    void updateHistory(const float* const* channels, int numChannels, int start, int numSamples, bool pre) noexcept;
    /** The page: the waiting frames into the lists' magnitudes; true when at least one arrived. */
    bool getHistoryData(std::vector<EQHistoryData>& pre, std::vector<EQHistoryData>& post) noexcept;
    /** The page: drops the waiting spectra and levels from the reader's side, safe while the audio
        thread writes. */
    void discardWaiting() noexcept
    {
        preRing->discard();
        postRing->discard();
        leftLevel.discard();
        rightLevel.discard();
    }
    /** A new rate: FFT size, hop and detectors follow. Not while the audio thread feeds it. */
    void setAnalyserSampleRate(float rate);

    float displayRate = 50.0f;
    bool levelsOn = true;
    std::atomic<bool> spectrumOn { true };
    float analysisRate = 15.0f;
    int numPoints = 501;
    std::unique_ptr<FFTInputBuffer> preInput, postInput;
    std::vector<double> preDisplay, postDisplay;
    std::unique_ptr<FFTBuffer> preRing, postRing;
    FFTResultInterpolator interpolator;
    NXWaveHistory leftLevel, rightLevel;
    EnvelopeDetectorV1 attackDetector { 0.01 }, releaseDetector { 0.2 };
    std::vector<double> scratch;

private:
    void analyse(FFTInputBuffer& input, std::vector<double>& display, FFTBuffer& ring) noexcept;
    void updateLevels(const float* const* channels, int numChannels, int start, int n) noexcept;
    std::vector<double> magnitudes;
    CubicBSpline spline;
    int levelCounter = 0;
};
