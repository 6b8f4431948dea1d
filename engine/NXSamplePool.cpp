#include "engine/NXSamplePool.h"

bool NXSamplePool::purgeAtStart_ = false;

NXSamplePool* NXSamplePool::getInstance()
{
    static NXSamplePool pool;
    return &pool;
}
