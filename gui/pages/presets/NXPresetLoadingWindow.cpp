#include "gui/pages/presets/NXPresetLoadingWindow.h"
#include "gui/pages/presets/PresetBrowserKinds.h"
#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "gui/toolkit/NXSimpleComboBox.h"
#include "params/QOMParameterList.h"
#include "base/LocalAppInfo.h"
#include "state/NXPresetManager.h"

#include <BinaryData.h>

namespace
{
NXPresetManager* managerOf(QOMParameterList* list, PresetType type)
{
    return list != nullptr ? list->getPresetManager(type) : nullptr;
}

/** Visible, resizable and sortable; not draggable and not on the header's menu. */
constexpr int columnFlags = 19;

// Keys: the white header draws their translations.
const char* const globalTitles[] = { NEEDS_TRANS("Name"), NEEDS_TRANS("LMTime"), NEEDS_TRANS("Type"),
                                     NEEDS_TRANS("Dist"), NEEDS_TRANS("Lib"),    NEEDS_TRANS("Cat"),
                                     NEEDS_TRANS("Author"), NEEDS_TRANS("Rat") };
const char* const fxTitles[] = { NEEDS_TRANS("Name"), NEEDS_TRANS("LMTime"), NEEDS_TRANS("Author"),
                                 NEEDS_TRANS("Rat"), NEEDS_TRANS("Cat") };
} // namespace

NXPresetLoadingWindow::NXPresetLoadingWindow(juce::ChangeListener* listener, QOMParameterList* list, PresetType type)
    : NXPresetLoadingWindow(listener, list, type, managerOf(list, type))
{
}

NXPresetLoadingWindow::NXPresetLoadingWindow(juce::ChangeListener* listener, QOMParameterList* list, PresetType type,
                                             NXPresetManager* manager)
    : NXWindowWhite("presetWindow")
{
    if (listener != nullptr)
        addChangeListener(listener);

    if (manager != nullptr)
        content = makeBody(this, list, type, *manager);
    if (content != nullptr)
        setContentNonOwned(content.get(), true);

    setAlwaysOnTop(true);
    // The largest size is the display's user area; without a display there is nothing to fit.
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(getScreenBounds());
    if (display == nullptr)
        display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto area = display != nullptr ? display->userArea : juce::Rectangle<int>(0, 0, 8192, 8192);
    setResizeLimits(minimumWidth, minimumHeight, juce::jmax(minimumWidth, area.getWidth()),
                    juce::jmax(minimumHeight, area.getHeight()));
    if (const auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        setCentrePosition(primary->userArea.getCentre());
}

NXPresetLoadingWindow::~NXPresetLoadingWindow()
{
    clearContentComponent();
    content.reset();
}

std::unique_ptr<PresetContent> NXPresetLoadingWindow::makeBody(juce::Component* owner, QOMParameterList* list,
                                                               PresetType type, NXPresetManager& manager)
{
    if (type == PresetGlobal)
        return makeGlobalBody(owner, list, manager);
    if (type == PresetFXComp || type == PresetFXEcho || type == PresetFXEQ || type == PresetFXReverb ||
        type == PresetAmp)
        return makeFXBody(owner, list, type, manager);
    return nullptr;
}

void NXPresetLoadingWindow::addTableAndTree(PresetContent& body, const std::vector<std::array<int, 3>>& columns)
{
    body.table_ = std::make_unique<NXTableListBoxV1>("Presets", &body);
    body.table_->setRowSelectedOnMouseDown(true);
    body.table_->getHeader().setName("CenterLeft");
    const auto* titles = columns.size() == 8 ? globalTitles : fxTitles;
    for (size_t i = 0; i < columns.size(); ++i)
        body.table_->getHeader().addColumn(titles[i], columns[i][0], columns[i][1], columns[i][2], -1, columnFlags);
    body.addAndMakeVisible(*body.table_);

    body.addAndMakeVisible(body.presetTree_);
    body.presetTree_.addChangeListener(&body);
    body.treeConstrainer_.setMinimumWidth(60);
    body.treeResizer_ = std::make_unique<juce::ResizableEdgeComponent>(&body.presetTree_, &body.treeConstrainer_,
                                                                       juce::ResizableEdgeComponent::rightEdge);
    body.addAndMakeVisible(*body.treeResizer_);
    body.title_ = body.manager_.title;
}

std::unique_ptr<PresetContent> NXPresetLoadingWindow::makeGlobalBody(juce::Component* owner, QOMParameterList* list,
                                                                     NXPresetManager& manager)
{
    auto global = std::make_unique<GlobalPresetContent>(owner, list, PresetGlobal, manager);
    auto* body = global.get();

    body->kindIcon_ = std::make_unique<FXImageButton>(nullptr, BinaryData::PresetKindGlobal_png,
                                                      BinaryData::PresetKindGlobal_pngSize);
    body->addAndMakeVisible(*body->kindIcon_);
    addTableAndTree(*body, { { 1, 130, 130 },
                             { 2, 120, 120 },
                             { 3, 80, 80 },
                             { 4, 100, 85 },
                             { 5, 80, 80 },
                             { 6, 100, 40 },
                             { 7, 120, 40 },
                             { 8, 85, 85 } });
    body->columnRatios_ = { 0.18f, 0.15f, 0.15f, 0.11f, 0.11f, 0.10f, 0.10f, 0.10f };

    const auto texts = GlobalPresetContent::filterTexts()();
    const auto makeBox = [body]
    {
        auto box = std::make_unique<NXSimpleComboBox>(body, BinaryData::PresetFilterBox_png,
                                                      BinaryData::PresetFilterBox_pngSize);
        box->addItem("All", 1);
        return box;
    };
    body->typeBox_ = makeBox();
    for (int i = 0; i < texts.types.size(); ++i)
        body->typeBox_->addItem(texts.types[i], i + 2);
    body->distBox_ = makeBox();
    for (int i = 0; i < texts.dists.size(); ++i)
        body->distBox_->addItem(texts.dists[i], i + 2);
    body->libBox_ = makeBox();
    const auto& app = LocalAppInfo::getInstance();
    const auto appName = juce::String(app.getAppName());
    for (int i = 0; i < app.getNumSupportedDB(); ++i)
    {
        const auto key = juce::String(app.getSupportedDBName(i)).substring(appName.length()).toLowerCase();
        const auto shown = texts.sampleSets.find(key);
        if (shown != texts.sampleSets.end())
            body->libBox_->addItem(shown->second, i + 2);
    }
    for (auto* box : { body->typeBox_.get(), body->distBox_.get(), body->libBox_.get() })
    {
        box->setSelectedId(1, juce::dontSendNotification);
        box->setLookAndFeel(&NXLookAndFeelWhite::getDefault());
        body->addAndMakeVisible(*box);
    }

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
        body->kindIcon_ =
            std::make_unique<FXImageButton>(nullptr, BinaryData::PresetKindAmp_png, BinaryData::PresetKindAmp_pngSize);
    else
        body->kindIcon_ =
            std::make_unique<FXImageButton>(nullptr, BinaryData::PresetKindFX_png, BinaryData::PresetKindFX_pngSize);
    body->addAndMakeVisible(*body->kindIcon_);
    addTableAndTree(*body, { { 1, 130, 130 }, { 2, 120, 120 }, { 3, 120, 40 }, { 4, 85, 85 }, { 5, 100, 40 } });
    body->columnRatios_ = { 0.25f, 0.20f, 0.18f, 0.15f, 0.13f };
    body->setSize(820, 420);
    return made;
}
