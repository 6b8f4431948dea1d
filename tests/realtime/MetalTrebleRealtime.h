#pragma once
// The Metal Treble's share of the realtime test: the model runs through an AmpChain while its
// channel, voicings and knobs are posted every few blocks, as the parameter list posts them.
// Returns the number of findings.

long checkMetalTreble();
