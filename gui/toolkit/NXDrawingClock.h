#pragma once
// The CPU time that drawing an OpenGL page takes: the render thread's own, and on Linux that of Mesa's
// software rasteriser, whose helper threads ("llvmpipe-N") fill the pixels of every frame while the
// render thread waits in the buffer swap. A hardware driver's threads are not counted: their frames
// cost the CPU next to nothing. Elsewhere than on Linux the clock reads zero.
//
// Threads: attachToRenderThread and cpuSeconds on the render thread.

#include <vector>

class NXDrawingClock
{
public:
    /** Render thread, with the context current (the rasteriser's threads exist by then): finds the
        threads to count. Reads the process's thread list; once per context. */
    void attachToRenderThread();
    /** Render thread: the CPU seconds those threads have used so far. No lock, no allocation. */
    double cpuSeconds() const noexcept;

private:
    std::vector<int> threadClocks;
};
