/*
 * Loads a widget's shared picture, skipping null data and non-positive sizes.
 */
#include "gui/toolkit/NXImageControl.h"

NXImageControl::NXImageControl(const char* data, int size)
{
    if (data != nullptr && size > 0)
        image_ = juce::ImageCache::getFromMemory(data, size);
}
