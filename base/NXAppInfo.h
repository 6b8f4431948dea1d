/*
 * Lets code ask for the product's identity, sample sets and folders without depending on one
 * product. LocalAppInfo implements it here; the settings code, for one, takes its base folder from
 * getNXPath.
 */
#pragma once
// What every part of the system asks about the product: its name, sample sets and folders.

#include <juce_core/juce_core.h>
#include <string>
#include <vector>

class NXAppInfo
{
public:
    virtual std::string getAppName() const = 0;
    virtual int getInstNumChnls() const = 0;
    virtual std::string getDefaultDBName() const = 0;
    virtual int getNumSupportedDB() const = 0;
    virtual std::string getCommonDBName() const = 0;
    // Indices run from 0 to getNumSupportedDB() - 1; LocalAppInfo answers "Error" for any other.
    virtual std::string getSupportedDBName(int index) const = 0;
    virtual ~NXAppInfo() = default;
    virtual juce::String getPresetsPath() const = 0;
    virtual juce::String getTunePath() const = 0;
    virtual juce::String getLocalisationPath() const = 0;
    virtual juce::String getRootPath() const = 0;
    virtual juce::String getRiffPath() const = 0;
    virtual juce::String getPatternPath() const = 0;
    virtual juce::String getChordPath() const = 0;
    virtual juce::String getTabPath() const = 0;
    virtual juce::String getNXPath() const = 0;
    virtual std::vector<int> getExtIndices() const = 0;
};
