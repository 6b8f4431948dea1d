#pragma once
// A stereo convolution without latency for long responses, cheap at every block length and even
// in its cost from block to block.
//
// The response is cut into a direct head and partitions that grow along the response:
//
//   response: [head][P x 7][4P x 6][16P x 6] ... [Pmax Pmax Pmax ... Pmax]    (growth 4)
//              FIR   `--------- one level per size, run in the frequency domain ---------'
//
// The head (P samples) is a direct filter, so a one-sample block costs P multiplies, never a
// transform. Each level collects P input samples, transforms the last 2P of them (overlap-save),
// multiplies them with its partitions' spectra and transforms back. A level whose partitions start
// 2P into the response has P samples of slack before its output is due: its work is cut into small
// steps (slices of transform passes, short runs of values taken through all the passes that stay
// within them, ranges of bins) and run a little in every block, in proportion to the time that
// passed, so that no block pays for a whole large transform. Left and right travel together as the
// real and imaginary parts of one complex transform.
//
// Once the input has been exactly silent for longer than anything of it can still be in flight
// (the pre-delay, the response, the input ring and a job of the largest partition), every buffer
// holds zeros and the output is zeros: the engine only keeps time until a sample that is not 0
// arrives, and then goes on as if it had convolved the silence. Output and state are those of
// the full work, to the bit; an idle instance stops paying for its reverb and cabinets.
//
// The partitions' spectra and the transforms are only read once made: every engine of the process
// that loads the same response shares them (ConvolutionSpectra); an engine's own memory is the
// input it heard, about as large again.
//
// Threads: load allocates and must not run beside process (the reverb loads the engine it is not
// playing); reset and process run on the audio thread and neither allocate nor lock.

#include "dsp/convolution/ConvolutionSpectra.h"
#include <cstdint>
#include <juce_audio_basics/juce_audio_basics.h>
#include <memory>
#include <vector>

class PartitionedConvolution
{
public:
    /** headSize: the direct head and the smallest partition; growth: the factor from one size
        to the next; largestPartition: where sizes stop growing. All powers of two. */
    explicit PartitionedConvolution(int headSize = 64, int largestPartition = 16384, int growth = 4);

    /** Takes a response of one or two channels (one feeds both sides) at the processing rate and
        clears the state. Allocates: not on the audio thread, never beside process. */
    void load(const juce::AudioBuffer<float>& response);
    /** Forgets the input heard so far. */
    void reset() noexcept;
    /** Convolves 1 or 2 channels; output may be the input. */
    void process(const float* const* input, float* const* output, int numChannels, int numSamples) noexcept;

    int getResponseLength() const noexcept { return responseLength; }

    /** A response as the engine plays it: at most two channels, resampled to the processing rate,
        scaled so that its louder channel has an energy of 1/64 at 44.1 to 48 kHz (the level the
        effects' gains were set for); at other rates it keeps the pass-band gain it has at the nearer
        of the two, so that it sounds as loud at every rate. Allocates. */
    static juce::AudioBuffer<float> playableResponse(const juce::AudioBuffer<float>& response, double responseRate,
                                                     double rate);

private:
    struct Step
    {
        enum Kind : std::uint8_t
        {
            gather,
            forwardSlice,
            forwardRun,
            split,
            multiply,
            merge,
            inverseRun,
            inverseSlice,
            scatter
        };
        Kind kind;
        int a, b, c;
        /** Estimated work of this and all earlier steps of the job. */
        float costUntilEnd;
    };

    /** All partitions of one size: their spectra, the input spectra they meet, the job in flight.
        A spectrum is four runs of `bins` values, each `stride` values from the last: the runs that one
        multiply sweep reads together then start in different cache sets, instead of all in one set
        when they lie about a multiple of 4 KiB apart. */
    struct Level
    {
        int size = 0, count = 0, start = 0, bins = 0, stride = 0;
        /** Samples between a job's start and the first output it owes: 0 or size. */
        int slack = 0;
        const StagedFft* fft = nullptr;
        /** The partitions' spectra, shared: count slots of 4 strides each. */
        const float* response = nullptr;
        std::vector<float> history, sum, out;
        /** The transform's real and imaginary parts, a cache line apart from a multiple of 4 KiB. */
        std::vector<float> window;
        std::vector<Step> steps;
        std::int64_t jobStart = -1, jobIndex = 0;
        size_t nextStep = 0;

        float* spectrum(std::vector<float>& v, int slot) noexcept { return v.data() + 4 * stride * slot; }
        const float* partition(int slot) const noexcept { return response + 4 * stride * slot; }
        float* re() noexcept { return window.data(); }
        float* im() noexcept { return window.data() + imaginaryOffset(size); }
        static int imaginaryOffset(int size) noexcept { return 2 * size + 16; }
    };

    void allocateLevel(Level& level);
    std::unique_ptr<ConvolutionSpectra> buildSpectra(const juce::AudioBuffer<float>& response);
    ConvolutionSpectra::Key keyOf(const juce::AudioBuffer<float>& response) const noexcept;
    void buildSteps(Level& level);
    void runStep(Level& level, const Step& step) noexcept;
    void advance(Level& level, std::int64_t until) noexcept;
    void split(Level& level, float* spectrum) noexcept;
    void merge(Level& level) noexcept;
    void multiply(Level& level, int partition, int first, int last) noexcept;
    void writeInput(const float* const* input, int numChannels, int offset, int n) noexcept;
    void addHead(float* const* output, int numChannels, int offset, int n) noexcept;
    void addLevels(float* const* output, int numChannels, int offset, int n) noexcept;
    /** Where a time's input sample lies in a channel's ring. */
    int ringIndex(std::int64_t time) const noexcept;
    const float* ringAt(int channel, std::int64_t time) const noexcept;
    /** True when this block's input and all that came before it within quietAfter are zeros. */
    bool staysQuiet(const float* const* input, int numChannels, int numSamples) noexcept;

    const int headSize, largestPartition, growth;
    int responseLength = 0;
    /** Zero samples in front of the response, played as a delay of the input. */
    int silence = 0;
    /** The head reversed, per channel, so each output sample is one forward dot product. */
    std::vector<float> head[2];
    std::vector<Level> levels;
    std::shared_ptr<const ConvolutionSpectra> spectra;
    /** Input history of ringSize samples; its first two heads are written again behind its end,
        so that every window the head reads is contiguous (the transforms' windows are copied in
        two parts where they wrap). */
    std::vector<float> ring[2];
    int ringSize = 0;
    std::int64_t now = 0;
    /** Zero input samples in a row, and how many make the whole state zeros. */
    std::int64_t silentRun = 0, quietAfter = 0;
};
