#pragma once
// The assembled guitar amp's share of the realtime test: the parameter list drives every amp
// parameter on the audio thread, and a host automates the amp type every block. Returns the number
// of findings (allocations, frees, locks, and a click beyond what the heads make on their own).

long checkGuitarAmp();
