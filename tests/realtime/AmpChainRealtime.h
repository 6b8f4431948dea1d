#pragma once
// The amp DSP framework's share of the realtime test: a tree of every processor kind runs through
// an AmpChain while knobs, switches and selections are posted every block and a parameter thread
// rebuilds a clipper's curve table meanwhile. Returns the number of findings.

long checkAmpChains();
/** The pedal module and the classic amp heads under posted changes of every kind. */
long checkAmpModels();
