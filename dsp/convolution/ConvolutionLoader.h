#pragma once
// The one thread of the process that builds the convolution processors' requested engines and
// frees the ones they let go. It sleeps until something asks (a request, an engine handed back,
// an offline render waiting) and then looks at every processor once, so an idle process costs
// it nothing; it runs while at least one processor is served, and ends with the last.

#include <vector>

class ConvolutionProcessor;

class ConvolutionLoader
{
public:
    /** Serves the processor from now on. Not the audio thread. */
    static void add(ConvolutionProcessor& processor);
    /** Serves it no more: returns once no pass touches it. Not the audio thread. */
    static void remove(ConvolutionProcessor& processor);
    /** Asks for a pass soon. Any thread: no lock, no allocation; a pass already asked for costs
        no system call. */
    static void wake() noexcept;

private:
    static void run();
};
