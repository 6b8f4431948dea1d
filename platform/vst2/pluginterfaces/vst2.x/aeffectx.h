// The VST2 interface, from Debian's fst headers.
#include <pluginterfaces/fst/fst.h>
