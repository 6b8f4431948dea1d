/*
 * Draws and measures menus, combo boxes, labels, scroll bars and sliders for a second colour
 * scheme. The constructor fills the colour table and loads the tick image, which the later draw
 * calls read. Menu items get their size from getIdealPopupMenuItemSize, and drawPopupMenuItem then
 * divides that area with layoutPopupMenuItem, so margins and widths in the two must agree. One
 * shared font serves nearly all the text. Some widgets are told apart by class name or component
 * name, so renaming them changes how they look.
 */
#include "gui/toolkit/NXLookAndFeelV1.h"
#include "gui/toolkit/NXDefaultLookAndFeel.h"
#include "gui/toolkit/NXPalette.h"

#include <BinaryData.h>
#include <typeinfo>

namespace
{
/** Run-time class test by name, for widget classes this skin must recognise without depending on them. */
bool isClassNamed(const juce::Component* component, const char* name)
{
    // typeid gives the dynamic class, and contains is used because some compilers decorate the
    // name. It also matches longer names holding the same text, but not a subclass with an
    // unrelated name. A null component yields false, so a label without a parent can be tested
    // directly.
    return component != nullptr && juce::String(typeid(*component).name()).contains(name);
}
} // namespace

NXLookAndFeelV1::NXLookAndFeelV1()
{
    // The pages' fonts name families that only the embedded faces provide.
    NXDefaultLookAndFeel::install();
    menuTickImage = juce::ImageCache::getFromMemory(BinaryData::PopupMenuTick_png, BinaryData::PopupMenuTick_pngSize);

    static const std::pair<int, juce::uint32> scheme[] = {
        { juce::TooltipWindow::backgroundColourId, NXPalette::Image::tooltip },
        { juce::TooltipWindow::outlineColourId, NXPalette::Image::tooltipOutline },
        { juce::TooltipWindow::textColourId, NXPalette::Image::ink },
        { juce::PopupMenu::backgroundColourId, NXPalette::Image::menu },
        { juce::PopupMenu::highlightedBackgroundColourId, NXPalette::Image::menuHighlight },
        { juce::PopupMenu::textColourId, NXPalette::Image::ink },
        { juce::ComboBox::textColourId, NXPalette::Image::widgetText },
        { juce::ComboBox::outlineColourId, NXPalette::Image::tooltipOutline },
        { juce::ComboBox::backgroundColourId, NXPalette::Image::tooltip },
        { juce::Label::textColourId, NXPalette::Image::widgetText },
        { juce::TextEditor::textColourId, NXPalette::Image::text },
        { juce::TextEditor::backgroundColourId, NXPalette::transparentBlack },
        { juce::TextEditor::highlightColourId, NXPalette::Image::editorHighlight },
        { juce::TextEditor::highlightedTextColourId, NXPalette::Image::text },
        { juce::TextEditor::outlineColourId, NXPalette::transparentWhite },
        { juce::TextEditor::focusedOutlineColourId, NXPalette::transparentBlack },
        { juce::Slider::textBoxTextColourId, NXPalette::Image::text },
        { juce::TextButton::textColourOnId, NXPalette::Image::widgetText },
        { juce::ScrollBar::thumbColourId, NXPalette::Image::scrollThumb },
    };
    for (auto [id, argb] : scheme)
        setColour(id, juce::Colour(argb));
}

NXLookAndFeelV1& NXLookAndFeelV1::getDefault()
{
    static NXLookAndFeelV1 singleton;
    return singleton;
}

const NXFontInfo& NXLookAndFeelV1::widgetFontInfo()
{
    // Menus, combo boxes, labels and text sliders all take this font, and menu widths are measured
    // with it, so a change here also resizes menus.
    static const NXFontInfo info("DINPro", "Regular", 16.0f);
    return info;
}

const NXFontInfo& NXLookAndFeelV1::tabFontInfo()
{
    static const NXFontInfo info("NorvoxTab", "Regular", 16.0f);
    return info;
}

// Returns a bar 5 thick, set 5 in from the component's edge: a vertical thumb at 30 of size 60
// gives (5, 30, 5, 60). The bar must be at least 10 thick to show it whole.
juce::Rectangle<int> NXLookAndFeelV1::scrollbarThumb(bool vertical, int thumbStart, int thumbSize)
{
    return vertical ? juce::Rectangle<int>(5, thumbStart, 5, thumbSize)
                    : juce::Rectangle<int>(thumbStart, 5, thumbSize, 5);
}

void NXLookAndFeelV1::drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                    bool vertical, int thumbStart, int thumbSize, bool mouseOver, bool)
{
    g.setColour(bar.findColour(juce::ScrollBar::backgroundColourId));
    g.fillRect(x, y, width, height);
    auto thumb = bar.findColour(juce::ScrollBar::thumbColourId);
    if (mouseOver)
        thumb = thumb.brighter(0.25f);
    g.setColour(thumb);
    // JUCE limits the corner to half the thickness, so a thumb 5 thick gets fully round ends.
    g.fillRoundedRectangle(scrollbarThumb(vertical, thumbStart, thumbSize).toFloat(), 4.0f);
}

void NXLookAndFeelV1::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
    g.setColour(juce::Colour(NXPalette::Image::menuOutline));
    g.drawRect(0, 0, width, height, 1);
}

// Splits an item into a left margin for tick or icon, the text, and an arrow column for submenus.
// An area of 200 by 24 at the origin gives an inner box (1, 1, 198, 22) and a margin of 27. With a
// submenu the arrow starts at x = 168 and the text covers x = 28 to 168; without one the text is
// 171 wide. arrowX and arrowY are set only for a submenu.
NXLookAndFeelV1::MenuItemLayout NXLookAndFeelV1::layoutPopupMenuItem(juce::Rectangle<int> area, bool hasSubMenu)
{
    MenuItemLayout layout;
    auto& r = layout.inner;
    r = area.reduced(1);
    // Both jmin calls keep the text width from going negative in a very narrow item.
    const int margin = juce::jmin(r.getHeight() * 5 / 4, r.getWidth());
    int textWidth = r.getWidth() - margin;
    if (hasSubMenu)
    {
        const int arrowWidth = juce::jmin(textWidth, 31);
        layout.arrowX = r.getX() + r.getWidth() - arrowWidth;
        layout.arrowY = area.getY() + r.getHeight() / 2 - 10;
        textWidth -= arrowWidth;
    }
    layout.text = { r.getX() + margin, r.getY(), textWidth, r.getHeight() };
    return layout;
}

juce::Font NXLookAndFeelV1::popupMenuFontFor(int areaHeight)
{
    auto font = getPopupMenuFont();
    // Keeps the font within the item height: an item 24 high allows up to about 18.5, one 13 high
    // only 10.
    const float limit = static_cast<float>(areaHeight) / 1.3f;
    if (font.getHeight() > limit)
        font.setHeight(limit);
    return font;
}

void NXLookAndFeelV1::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                        bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                        const juce::String& text, const juce::String&, const juce::Drawable* icon,
                                        const juce::Colour*)
{
    // A separator draws nothing and appears as an empty gap of the item's height.
    if (isSeparator)
        return;
    const auto layout = layoutPopupMenuItem(area, hasSubMenu);
    const auto& r = layout.inner;
    if (isHighlighted)
    {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(r);
    }
    auto colour = findColour(juce::PopupMenu::textColourId);
    // JUCE also draws images with the current colour's alpha, so the tick and the arrow of an
    // inactive item fade along with its text.
    g.setColour(isActive ? colour : colour.withMultipliedAlpha(0.3f));
    g.setFont(popupMenuFontFor(area.getHeight()));

    if (icon != nullptr)
    {
        // Item icons are two-frame strips like the tick box: the ticked frame is the lower one.
        juce::Graphics::ScopedSaveState saved(g);
        // The whole strip is drawn and the clip hides the other frame. For an item 24 high each
        // frame must be at least 25 high: a 50-high strip starts at -1 unticked and at -26 ticked,
        // which brings its lower half to -1.
        g.reduceClipRegion(area);
        const float shift = isTicked ? icon->getHeight() / 2.0f : 0.0f;
        icon->drawAt(g, static_cast<float>(area.getX() + 1), static_cast<float>(area.getY() - 1) - shift, 1.0f);
    }
    else if (isTicked && menuTickImage.isValid())
    {
        // Only a chosen option carries the box: an empty one beside an action reads as an option off.
        const int frame = menuTickImage.getHeight() / 2;
        // A quarter of the strip is half a frame, which centres the box: with a 32-high strip and
        // an inner box at y = 1 of height 22, it is drawn at y = 4 from source row 16.
        g.drawImage(menuTickImage, area.getX() + 2, r.getY() + r.getHeight() / 2 - menuTickImage.getHeight() / 4,
                    menuTickImage.getWidth(), frame, 0, frame, menuTickImage.getWidth(), frame);
    }

    if (hasSubMenu)
    {
        // The cache keeps the decoded image, so asking for it on each paint does not normally
        // decode it again.
        const auto arrow =
            juce::ImageCache::getFromMemory(BinaryData::PopupMenuSubArrow_png, BinaryData::PopupMenuSubArrow_pngSize);
        g.drawImageAt(arrow, layout.arrowX, layout.arrowY);
    }
    g.drawFittedText(text, layout.text, juce::Justification::centredLeft, 1);
}

juce::Font NXLookAndFeelV1::getPopupMenuFont()
{
    return widgetFontInfo().getFont();
}

void NXLookAndFeelV1::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int, int& idealWidth,
                                                int& idealHeight)
{
    idealHeight = 24;
    // The 44 must cover the margins of layoutPopupMenuItem: text 100 wide gives an item of 144,
    // whose text area is 115.
    idealWidth = isSeparator ? 150 : static_cast<int>(std::ceil(getPopupMenuFont().getStringWidthFloat(text))) + 44;
}

juce::Font NXLookAndFeelV1::getComboBoxFont(juce::ComboBox&)
{
    return widgetFontInfo().getFont();
}

void NXLookAndFeelV1::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    if (isClassNamed(&box, "NXComboBoxV1"))
        label.setBounds(0, 0, 0, 0); // that box draws its own text
    else
        label.setBounds(0, 0, box.getWidth() < 60 ? box.getWidth() : box.getWidth() - 20, box.getHeight());
    auto font = getComboBoxFont(box);
    if (box.getName() == "seqQuantizeBox" || box.getName() == "seqTimeSignatureBox")
        font.setHeight(14.0f);
    label.setFont(font);
}

void NXLookAndFeelV1::drawLabel(juce::Graphics& g, juce::Label& label)
{
    // Nothing is drawn for this parent, neither text nor outline.
    if (isClassNamed(label.getParentComponent(), "NXImageIndexComboBox"))
        return;
    const float alpha = label.isEnabled() ? 1.0f : 0.5f;
    auto outline = label.findColour(juce::Label::outlineColourId).withMultipliedAlpha(alpha);
    // While the editor is open it shows the text itself, so only the outline is drawn.
    if (!label.isBeingEdited())
    {
        const auto font = label.getFont();
        const auto area = label.getBorderSize().subtractedFrom(label.getLocalBounds());
        g.setColour(label.findColour(juce::Label::textColourId).withMultipliedAlpha(alpha));
        g.setFont(font);
        // Allows as many lines as fit whole, so 40 pixels at a font height of 16 give 2, and at
        // least one when the area is lower than the font.
        g.drawFittedText(label.getText(), area, label.getJustificationType(),
                         juce::jmax(1, static_cast<int>(static_cast<float>(area.getHeight()) / font.getHeight())),
                         label.getMinimumHorizontalScale());
    }
    g.setColour(outline);
    g.drawRect(label.getLocalBounds());
}

juce::Font NXLookAndFeelV1::getLabelFont(juce::Label&)
{
    // drawLabel uses the label's own font, so this one applies where JUCE asks the skin, as for
    // the in-place editor.
    return widgetFontInfo().getFont();
}

juce::Slider::SliderLayout NXLookAndFeelV1::getSliderLayout(juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    // Other styles keep empty slider bounds. The text box bounds stay empty for every style, which
    // leaves no room for JUCE's own text box.
    if (slider.getSliderStyle() == juce::Slider::LinearVertical)
        layout.sliderBounds = slider.getLocalBounds();
    return layout;
}

juce::Font NXLookAndFeelV1::getTextSliderFont()
{
    return widgetFontInfo().getFont();
}

juce::Colour NXLookAndFeelV1::getTextSliderColour()
{
    // Read straight from the palette, so a setColour on the skin does not change it.
    return juce::Colour(NXPalette::Image::widgetText);
}
