/*
 * Draws a combo box as a picture strip, and runs a picture button whose press opens a ticked
 * pop-up menu. The combo box derives its frame count from its own height and picks the frame by
 * pointer and list state at each paint. The button rebuilds its menu on the press and gets the
 * answer later through NXPrompter, so control passes from mouseDown to menuCallback_ and then to
 * choose. Both the drawing and the ticks follow index_, which counts from 0, while menu ids count
 * from 1.
 */
#include "gui/toolkit/NXSimpleComboBox.h"
#include "gui/toolkit/NXLookAndFeelV1.h"
#include "gui/toolkit/NXPointer.h"
#include "gui/toolkit/NXPrompter.h"

#include <BinaryData.h>

NXSimpleComboBox::NXSimpleComboBox(juce::ComboBox::Listener* listener, const char* data, int size)
    : juce::ComboBox(juce::String())
{
    // Without data image_ stays invalid; paint then counts 0 frames and draws no picture.
    if (data != nullptr && size > 0)
        image_ = juce::ImageCache::getFromMemory(data, size);
    if (listener != nullptr)
        addListener(listener);
    setLookAndFeel(&NXLookAndFeelV1::getDefault());
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    setJustificationType(juce::Justification::centred);
}

void NXSimpleComboBox::mouseEnter(const juce::MouseEvent&)
{
    hovered_ = true;
    repaint();
}

void NXSimpleComboBox::mouseExit(const juce::MouseEvent&)
{
    hovered_ = false;
    repaint();
}

// With three frames the rest state has its own picture, and the open one shows only while the
// pointer is inside. A two-frame picture has no rest frame: unhovered it gives -1, so nothing is
// drawn. For example, frameFor(3, true, true) is 2, but frameFor(2, true, true) is 1.
int NXSimpleComboBox::frameFor(int frames, bool hovered, bool listOpen) noexcept
{
    if (frames == 3)
        return !hovered ? 0 : listOpen ? 2 : 1;
    if (frames == 2 && hovered)
        return listOpen ? 1 : 0;
    return -1;
}

void NXSimpleComboBox::paint(juce::Graphics& g)
{
    // The pointer's real position replaces whatever mouseEnter and mouseExit last stored.
    hovered_ = NXPointer::isInside(*this);
    const int h = getHeight();
    // The box must be as high as one frame for this count to work: a 60 pixel picture in a 20
    // pixel box has 3 frames, but in a 25 pixel box it counts as 2. The height test also prevents
    // a division by zero.
    const int frames = image_.isValid() && h > 0 ? image_.getHeight() / h : 0;
    if (const int frame = frameFor(frames, hovered_, listShowing()); frame >= 0)
        g.drawImage(image_, 0, 0, image_.getWidth(), h, 0, frame * h, image_.getWidth(), h);
    // The selected item's text is the box's own label child, which paints itself.
}

NXPopupImageIndexButton::CustomTextComponent::CustomTextComponent(const juce::String& text, bool ticked,
                                                                  const juce::Image& tick, int width)
    : juce::PopupMenu::CustomComponent(true), text_(text), ticked_(ticked), tickImage_(tick), width_(width)
{
}

void NXPopupImageIndexButton::CustomTextComponent::getIdealSize(int& width, int& height)
{
    width = width_;
    // The tick picture holds two frames stacked, so a row is as high as one of them.
    height = tickImage_.getHeight() / 2;
}

void NXPopupImageIndexButton::CustomTextComponent::paint(juce::Graphics& g)
{
    auto& lf = getLookAndFeel();
    const bool lit = isItemHighlighted();
    g.setColour(
        lf.findColour(lit ? juce::PopupMenu::highlightedBackgroundColourId : juce::PopupMenu::backgroundColourId));
    g.fillRect(g.getClipBounds());
    g.setColour(lf.findColour(lit ? juce::PopupMenu::highlightedTextColourId : juce::PopupMenu::textColourId));
    const int frameW = tickImage_.getWidth(), frameH = tickImage_.getHeight() / 2;
    // The upper frame is the unticked look, the lower one the ticked look.
    if (tickImage_.isValid())
        g.drawImage(tickImage_, 0, (getHeight() - frameH) / 2, frameW, frameH, 0, ticked_ ? frameH : 0, frameW, frameH);
    g.setFont(lf.getPopupMenuFont());
    g.drawText(text_, frameW + 6, 0, getWidth() - frameW - 6, getHeight(), juce::Justification::centredLeft, true);
}

NXPopupImageIndexButton::NXPopupImageIndexButton(juce::Button::Listener* listener,
                                                 const std::vector<std::pair<juce::String, juce::Image>>& items)
    : juce::Button("PopupImageIndexButton"), listener_(listener)
{
    // Both lists are filled in step, because one index_ selects from the two of them.
    for (const auto& [text, image] : items)
    {
        images_.push_back(image);
        texts_.push_back(text);
    }
    menuCallback_ = [this](int id) { choose(id); };
}

NXPopupImageIndexButton::~NXPopupImageIndexButton()
{
    menuCallback_ = nullptr;
    menu_.clear();
}

void NXPopupImageIndexButton::mouseEnter(const juce::MouseEvent&)
{
    repaint();
}

void NXPopupImageIndexButton::mouseExit(const juce::MouseEvent&)
{
    repaint();
}

void NXPopupImageIndexButton::paintButton(juce::Graphics& g, bool mouseOver, bool)
{
    // index_ starts at -1, so nothing is drawn until an item has been set or chosen.
    if (index_ < 0 || index_ >= static_cast<int>(images_.size()))
        return;
    const auto& image = images_[static_cast<size_t>(index_)];
    const int frameH = image.getHeight() / 2;
    g.drawImage(image, 0, 0, image.getWidth(), frameH, 0, mouseOver ? frameH : 0, image.getWidth(), frameH);
}

void NXPopupImageIndexButton::mouseDown(const juce::MouseEvent&)
{
    // The press opens the menu instead of pressing the button: no pressed look, no click.
    menu_.clear();
    // The menu is built afresh on each press, so its ticks match index_ even if that was set from
    // outside.
    const auto tick = juce::ImageCache::getFromMemory(BinaryData::PopupMenuTick_png, BinaryData::PopupMenuTick_pngSize);
    for (int i = 0; i < static_cast<int>(texts_.size()); ++i)
        menu_.addCustomItem(
            i + 1, std::make_unique<CustomTextComponent>(texts_[static_cast<size_t>(i)], i == index_, tick, itemWidth_),
            nullptr);
    const auto corner = getScreenPosition();
    const auto options =
        juce::PopupMenu::Options()
            .withMinimumWidth(itemWidth_)
            .withTargetScreenArea({ corner.x, corner.y, itemWidth_, 30 * static_cast<int>(texts_.size()) })
            .withTargetComponent(this);
    // The button may be gone when the menu closes (hosts close editors at any time).
    NXPrompter::get().showMenu(menu_, options,
                               NXPrompter::whileAlive(this,
                                                      [this](int id)
                                                      {
                                                          // Calling an empty std::function would throw, hence
                                                          // the test.
                                                          if (menuCallback_)
                                                              menuCallback_(id);
                                                      }));
}

// Turns a menu id into an index: id 3 makes index_ 2. An id below 1 means that the menu was
// dismissed and changes nothing.
void NXPopupImageIndexButton::choose(int id)
{
    juce::PopupMenu::dismissAllActiveMenus();
    if (id < 1)
        return;
    if (id != index_ + 1)
    {
        index_ = id - 1;
        for (juce::PopupMenu::MenuItemIterator it(menu_); it.next();)
            if (auto* item = dynamic_cast<CustomTextComponent*>(it.getItem().customComponent.get()))
                item->ticked_ = it.getItem().itemID == id;
        repaint();
    }
    // Also reached when the current item is picked again, so the listener can't take a call as
    // proof of a change.
    if (listener_ != nullptr)
        listener_->buttonClicked(this);
}
