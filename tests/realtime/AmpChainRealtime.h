#pragma once
// The amp DSP framework's share of the realtime test: a tree of every processor kind runs through
// an AmpChain while knobs, switches and selections are posted every block and a parameter thread
// rebuilds a clipper's curve table meanwhile. Returns the number of findings.

#include "AudioThreadCounter.h"
#include "RealtimeSweep.h"

class AmpChain;

long checkAmpChains();

/** Processes one block inside a counting scope and adds its findings to total. */
void countBlock(AmpChain& chain, int n, float* const* channels, int numChannels, AudioThreadCounts& total);
/** Prints a run's row (and the stacks of its findings); returns its number of findings. */
long reportRun(double rate, int blockSize, int blocks, const AudioThreadCounts& total, const char* what);
/** The pedal module and the classic amp heads under posted changes of every kind. */
long checkAmpModels();
