#pragma once
// The product's own answers: one object per process, shared by every plug-in instance.
//
// On Linux the maker folder is $XDG_DATA_HOME/Norvox (default ~/.local/share/Norvox), the product
// folder is its "ZORV" subfolder. Nothing is created here: callers create what they need.

#include "base/NXAppInfo.h"

class LocalAppInfo : public NXAppInfo
{
public:
    static LocalAppInfo& getInstance();

    std::string getAppName() const override { return "ZORV"; }
    int getInstNumChnls() const override { return 1; }
    std::string getDefaultDBName() const override { return getSupportedDBName(0); }
    int getNumSupportedDB() const override { return 3; }
    std::string getCommonDBName() const override { return getAppName() + "Cm"; }
    std::string getSupportedDBName(int index) const override;
    juce::String getPresetsPath() const override { return rootPath + "/Presets"; }
    juce::String getTunePath() const override { return rootPath + "/Tune"; }
    juce::String getLocalisationPath() const override { return rootPath + "/Localisation"; }
    juce::String getRootPath() const override { return rootPath; }
    juce::String getRiffPath() const override { return makerPath + "/Riffs/Guitar"; }
    juce::String getPatternPath() const override { return makerPath + "/Strum Patterns"; }
    juce::String getChordPath() const override { return makerPath + "/Chord Banks"; }
    juce::String getTabPath() const override { return makerPath + "/Tabs/Guitar"; }
    juce::String getNXPath() const override { return makerPath; }
    std::vector<int> getExtIndices() const override { return {}; }

    /** The maker folder of this platform, read from the environment each time. */
    static juce::String platformMakerPath();

private:
    LocalAppInfo();

    juce::String makerPath;
    juce::String rootPath;
};
