#include "platform/NXRegistryStore.h"

// Other systems have no registry: the product keeps its library folder in its own settings only.
NXRegistryStore* NXRegistryStore::forThisPlatform()
{
    return nullptr;
}
