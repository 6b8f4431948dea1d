/*
 * Builds the browser body that fits a preset kind and hands it to the window that shows it. The
 * public constructor without a manager looks one up in the parameter list and delegates to the
 * other, which calls makeBody. That picks the global or the effect builder, and each creates its
 * content object, furnishes it with columns and an icon, and sizes it. The global builder also
 * fills three filter boxes and runs a first filter pass.
 */
#include "gui/pages/presets/NXPresetLoadingWindow.h"
#include "base/LocalAppInfo.h"
#include "gui/pages/presets/PresetBrowserKinds.h"
#include "gui/toolkit/NXSimpleComboBox.h"
#include "params/QOMParameterList.h"
#include "state/NXPresetManager.h"

#include <BinaryData.h>

namespace
{
// A null list gives a null manager, so the delegating constructor can be used without a parameter
// list.
NXPresetManager* managerOf(QOMParameterList* list, PresetType type)
{
    return list != nullptr ? list->getPresetManager(type) : nullptr;
}

// Titles are keys: the white header draws their translations.
const std::vector<PresetColumn> globalColumns = {
    { NEEDS_TRANS("Name"), PresetColumn::name, 130, 130, 0.18f },
    { NEEDS_TRANS("LMTime"), PresetColumn::time, 120, 120, 0.15f },
    { NEEDS_TRANS("Type"), PresetColumn::type, 80, 80, 0.15f },
    { NEEDS_TRANS("Dist"), PresetColumn::dist, 100, 85, 0.11f },
    { NEEDS_TRANS("Lib"), PresetColumn::lib, 80, 80, 0.11f },
    { NEEDS_TRANS("Cat"), PresetColumn::category, 100, 40, 0.10f, true },
    { NEEDS_TRANS("Author"), PresetColumn::author, 120, 40, 0.10f },
    { NEEDS_TRANS("Rat"), PresetColumn::rating, 85, 85, 0.10f },
};
// Type, Dist and Lib are absent here, as are their filter boxes, which makeGlobalBody alone
// creates.
const std::vector<PresetColumn> fxColumns = {
    { NEEDS_TRANS("Name"), PresetColumn::name, 130, 130, 0.25f },
    { NEEDS_TRANS("LMTime"), PresetColumn::time, 120, 120, 0.20f },
    { NEEDS_TRANS("Author"), PresetColumn::author, 120, 40, 0.18f },
    { NEEDS_TRANS("Rat"), PresetColumn::rating, 85, 85, 0.15f },
    { NEEDS_TRANS("Cat"), PresetColumn::category, 100, 40, 0.13f, true },
};
} // namespace

NXPresetLoadingWindow::NXPresetLoadingWindow(juce::ChangeListener* listener, QOMParameterList* list, PresetType type)
    : NXPresetLoadingWindow(listener, list, type, managerOf(list, type))
{
}

NXPresetLoadingWindow::NXPresetLoadingWindow(juce::ChangeListener* listener, QOMParameterList* list, PresetType type,
                                             NXPresetManager* manager)
    : PresetBrowserWindow(listener)
{
    // makeBody takes the manager by reference, so a null one has to be caught before the call.
    hold(manager != nullptr ? makeBody(this, list, type, *manager) : nullptr, minimumWidth, minimumHeight);
}

std::unique_ptr<PresetContent> NXPresetLoadingWindow::makeBody(juce::Component* owner, QOMParameterList* list,
                                                               PresetType type, NXPresetManager& manager)
{
    if (type == PresetGlobal)
        return makeGlobalBody(owner, list, manager);
    if (type == PresetFXComp || type == PresetFXEcho || type == PresetFXEQ || type == PresetFXReverb ||
        type == PresetAmp)
        return makeFXBody(owner, list, type, manager);
    // PresetTune, for one, ends here, so callers must be ready for null.
    return nullptr;
}

std::unique_ptr<PresetContent> NXPresetLoadingWindow::makeGlobalBody(juce::Component* owner, QOMParameterList* list,
                                                                     NXPresetManager& manager)
{
    auto global = std::make_unique<GlobalPresetContent>(owner, list, PresetGlobal, manager);
    // The plain pointer stays valid after the return, because moving the unique_ptr does not move
    // the object.
    auto* body = global.get();

    body->furnish(globalColumns, BinaryData::PresetKindGlobal_png, BinaryData::PresetKindGlobal_pngSize);

    const auto texts = GlobalPresetContent::filterTexts()();
    body->typeBox_ = body->makeFilterBox(texts.types);
    body->distBox_ = body->makeFilterBox(texts.dists);
    body->libBox_ = body->makeFilterBox({});
    const auto& app = LocalAppInfo::getInstance();
    const auto appName = juce::String(app.getAppName());
    for (int i = 0; i < app.getNumSupportedDB(); ++i)
    {
        // Cuts as many characters as the app name has: with an app named "Abc", "AbcDrums" gives
        // the key "drums". The map's keys must therefore be lower case.
        const auto key = juce::String(app.getSupportedDBName(i)).substring(appName.length()).toLowerCase();
        const auto shown = texts.sampleSets.find(key);
        // A set without a text is skipped, but ids still follow the index: if the second of three
        // sets is unknown, the others get 2 and 4.
        if (shown != texts.sampleSets.end())
            body->libBox_->addItem(shown->second, i + 2);
    }

    // Sizing comes after the boxes are made, because GlobalPresetContent::resized places nothing
    // of its own while one is missing.
    body->setSize(1320, 420);
    body->filterList(manager.getPresets(body->presetTree_.selectedFolder));
    return global;
}

std::unique_ptr<PresetContent> NXPresetLoadingWindow::makeFXBody(juce::Component* owner, QOMParameterList* list,
                                                                 PresetType type, NXPresetManager& manager)
{
    auto made = std::make_unique<FXPresetContent>(owner, list, type, manager);
    auto* body = made.get();
    if (type == PresetAmp)
        body->furnish(fxColumns, BinaryData::PresetKindAmp_png, BinaryData::PresetKindAmp_pngSize);
    else
        body->furnish(fxColumns, BinaryData::PresetKindFX_png, BinaryData::PresetKindFX_pngSize);
    body->setSize(820, 420);
    return made;
}
