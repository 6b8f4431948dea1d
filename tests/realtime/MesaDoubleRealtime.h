#pragma once
// The Mesa Double's share of the realtime test: the model runs through an AmpChain while knobs,
// modes and the channel selection are posted every block. Returns the number of findings.

long checkMesaDouble();
