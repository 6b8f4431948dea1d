/*
 * Paints and measures stock JUCE widgets in one dark colour scheme. The constructor loads the
 * scheme into the look-and-feel's colour table, and JUCE then calls the draw and layout overrides,
 * most of which read their colours back with findColour. Where the lookup goes through the widget,
 * a colour set on that widget wins over the scheme. A few details are taken straight from the
 * palette and do not follow later setColour calls.
 */
#include "gui/toolkit/NXLookAndFeel.h"
#include "gui/toolkit/NXClickButton.h"
#include "gui/toolkit/NXDefaultLookAndFeel.h"
#include "gui/toolkit/NXPalette.h"

#include <BinaryData.h>

NXLookAndFeel::NXLookAndFeel()
{
    NXDefaultLookAndFeel::install(); // "Helvetica" and "Verdana" are embedded faces on every system
    static const std::pair<int, juce::uint32> scheme[] = {
        { juce::PopupMenu::textColourId, NXPalette::Dark::ink },
        { juce::PopupMenu::backgroundColourId, NXPalette::Dark::menu },
        { juce::PopupMenu::highlightedTextColourId, NXPalette::Dark::ink },
        { juce::PopupMenu::highlightedBackgroundColourId, NXPalette::Dark::menuHighlight },
        { juce::TooltipWindow::backgroundColourId, NXPalette::Dark::deepBlue },
        { juce::TooltipWindow::outlineColourId, NXPalette::accentBlue },
        { juce::TooltipWindow::textColourId, NXPalette::Dark::paleText },
        { juce::ScrollBar::thumbColourId, NXPalette::Dark::deepBlue },
        { juce::ScrollBar::trackColourId, NXPalette::Dark::ground },
        { juce::ScrollBar::backgroundColourId, NXPalette::Dark::ground },
        { juce::Label::textColourId, NXPalette::Dark::text },
        { juce::TextButton::textColourOnId, NXPalette::Dark::paleText },
        { juce::TextButton::textColourOffId, NXPalette::Dark::paleText },
        { juce::TextButton::buttonColourId, NXPalette::Dark::button },
        { juce::TextButton::buttonOnColourId, NXPalette::Dark::button },
        { juce::TextEditor::backgroundColourId, NXPalette::Dark::fieldTint },
        { juce::TextEditor::highlightColourId, NXPalette::selectionBlue },
        { juce::TextEditor::highlightedTextColourId, NXPalette::Dark::text },
        { juce::TextEditor::outlineColourId, NXPalette::accentBlue },
        { juce::ComboBox::outlineColourId, NXPalette::Dark::goldAccent },
        { juce::ComboBox::buttonColourId, NXPalette::Dark::fieldTint },
        { juce::ComboBox::backgroundColourId, NXPalette::Dark::fieldTint },
        { juce::ComboBox::textColourId, NXPalette::Dark::text },
        { juce::ComboBox::arrowColourId, NXPalette::Dark::goldAccent },
        { juce::ListBox::outlineColourId, NXPalette::Dark::listOutline },
        { juce::ListBox::backgroundColourId, NXPalette::transparentBlack },
    };
    // Each entry becomes a specified colour of this skin, which is what the isColourSpecified test
    // in drawScrollbar relies on.
    for (const auto& [id, argb] : scheme)
        setColour(id, juce::Colour(argb));
}

NXLookAndFeel& NXLookAndFeel::getDefault()
{
    // Built on the first call and shared by its users, so a setColour on the returned object
    // reaches every component that wears it.
    static NXLookAndFeel singleton;
    return singleton;
}

// Stock V3 hides these buttons. This class makes them visible in its header, so the V2 drawing is
// called for them by name.
void NXLookAndFeel::drawScrollbarButton(juce::Graphics& g, juce::ScrollBar& bar, int width, int height, int direction,
                                        bool vertical, bool mouseOver, bool down)
{
    juce::LookAndFeel_V2::drawScrollbarButton(g, bar, width, height, direction, vertical, mouseOver, down);
}

// Paints in layers: background, slot, a shade along the slot's far side, thumb, then the outline.
// Both shapes are pills, since the corner radius is half their thickness. A thumbSize of zero
// leaves the thumb path empty, and the later fills and stroke then draw nothing.
void NXLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                  bool vertical, int thumbStart, int thumbSize, bool, bool)
{
    g.fillAll(bar.findColour(juce::ScrollBar::backgroundColourId));
    // At the default width of 12 the slot has no indent and the thumb has 1, giving a slot 12 wide
    // and a thumb 10 wide. A bar 16 or wider gets indents of 1 and 2.
    const float slotIndent = juce::jmin(width, height) > 15 ? 1.0f : 0.0f;
    const float thumbIndent = slotIndent + 1.0f;
    const auto fx = static_cast<float>(x), fy = static_cast<float>(y), fw = static_cast<float>(width),
               fh = static_cast<float>(height);
    const auto start = static_cast<float>(thumbStart), size = static_cast<float>(thumbSize);
    juce::Path slot, thumb;
    // Only the pair across the bar is set below. The other pair stays 0, so the gradient runs
    // straight across the thickness and not along the length.
    float gx1 = 0, gy1 = 0, gx2 = 0, gy2 = 0;
    if (vertical)
    {
        slot.addRoundedRectangle(fx + slotIndent, fy + slotIndent, fw - 2 * slotIndent, fh - 2 * slotIndent,
                                 (fw - 2 * slotIndent) * 0.5f);
        if (thumbSize > 0)
            thumb.addRoundedRectangle(fx + thumbIndent, start + thumbIndent, fw - 2 * thumbIndent,
                                      size - 2 * thumbIndent, (fw - 2 * thumbIndent) * 0.5f);
        gx1 = fx;
        gx2 = fx + fw * 0.7f;
    }
    else
    {
        slot.addRoundedRectangle(fx + slotIndent, fy + slotIndent, fw - 2 * slotIndent, fh - 2 * slotIndent,
                                 (fh - 2 * slotIndent) * 0.5f);
        if (thumbSize > 0)
            thumb.addRoundedRectangle(start + thumbIndent, fy + thumbIndent, size - 2 * thumbIndent,
                                      fh - 2 * thumbIndent, (fh - 2 * thumbIndent) * 0.5f);
        gy1 = fy;
        gy2 = fy + fh * 0.7f;
    }
    const auto thumbColour = bar.findColour(juce::ScrollBar::thumbColourId);
    juce::Colour track1, track2;
    // The constructor sets a track colour, so both gradient stops are equal and the slot is a flat
    // fill. findColour on the bar lets its own track colour come first.
    if (bar.isColourSpecified(juce::ScrollBar::trackColourId) || isColourSpecified(juce::ScrollBar::trackColourId))
        track1 = track2 = bar.findColour(juce::ScrollBar::trackColourId);
    else
    {
        track1 = thumbColour.overlaidWith(juce::Colour(NXPalette::Dark::slotShadow));
        track2 = thumbColour.overlaidWith(juce::Colour(NXPalette::Dark::slotShade));
    }
    g.setGradientFill(juce::ColourGradient(track1, gx1, gy1, track2, gx2, gy2, false));
    g.fillPath(slot);
    if (vertical)
    {
        // The shade covers the last 40 percent of the thickness: on a bar 12 wide it grows from
        // 7.2 to 12, and the part before that keeps the transparent first stop.
        gx1 = fx + fw * 0.6f;
        gx2 = fx + fw;
    }
    else
    {
        gy1 = fy + fh * 0.6f;
        gy2 = fy + fh;
    }
    g.setGradientFill(juce::ColourGradient(juce::Colour(NXPalette::transparentBlack), gx1, gy1,
                                           juce::Colour(NXPalette::Dark::slotShade), gx2, gy2, false));
    g.fillPath(slot);
    g.setColour(thumbColour);
    g.fillPath(thumb);
    {
        // Where the stock bar lays a sheen, this skin keeps the thumb plain.
        juce::Graphics::ScopedSaveState saved(g);
        if (vertical)
            g.reduceClipRegion(x + width / 2, y, width, height);
        else
            g.reduceClipRegion(x, y + height / 2, width, height);
        g.fillPath(thumb);
    }
    // The half-width clip ended with the saved state above, so the outline runs round the whole
    // thumb.
    g.setColour(juce::Colour(NXPalette::Dark::thumbOutline));
    g.strokePath(thumb, juce::PathStrokeType(0.4f));
}

void NXLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                         bool mouseOver, bool down)
{
    // A press wins over hovering. withAlpha replaces the alpha instead of scaling it: 0xbf is 191
    // of 255, about 75 percent, whatever the alpha of the background was.
    const auto colour = down        ? background.contrasting(0.2f)
                        : mouseOver ? background.withAlpha(static_cast<juce::uint8>(0xbf))
                                    : background;
    g.setColour(colour);
    g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(button.getWidth()), static_cast<float>(button.getHeight()),
                           1.0f);
}

juce::Font NXLookAndFeel::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    // The size has two steps and does not scale: a button 16 high gets 12, and one 17 or 40 high
    // gets 15.
    return juce::Font("Verdana", buttonHeight <= 16 ? 12.0f : 15.0f, juce::Font::plain);
}

void NXLookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (!editor.isEnabled())
        return;
    // A read-only editor can hold the keyboard focus but keeps the unfocused outline, as it takes
    // no typing.
    const bool focused = editor.hasKeyboardFocus(true) && !editor.isReadOnly();
    g.setColour(
        editor.findColour(focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    g.drawRect(0, 0, width, height, 1);
    g.setOpacity(1.0f);
    auto shadow = editor.findColour(juce::TextEditor::shadowColourId);
    if (focused)
        shadow = shadow.withMultipliedAlpha(0.75f);
    // The two extra pixels push the bottom of the bevel past the editor's clip. Of its three lines
    // only the innermost, at height - 1, stays visible, so the shadow shows mainly at the top and
    // sides.
    drawBevel(g, 0, 0, width, height + 2, 3, shadow, shadow);
}

void NXLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
    // The frame takes the palette entry directly. It has the same colour as the scheme's menu
    // background, so it stands out only after backgroundColourId has been changed.
    g.setColour(juce::Colour(NXPalette::Dark::menu));
    g.drawRect(0, 0, width, height, 1);
}

void NXLookAndFeel::getIdealPopupMenuItemSize(const juce::String&, bool, int, int&, int& idealHeight)
{
    // Separators and items get the same height. idealWidth is not written, so the value passed in
    // by the caller stands.
    idealHeight = 15;
}

void NXLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool, int bx, int by, int bw, int bh,
                                 juce::ComboBox& box)
{
    g.fillAll(box.findColour(juce::ComboBox::backgroundColourId));
    g.setColour(box.findColour(juce::ComboBox::outlineColourId));
    g.drawRect(0, 0, width, height, 1);
    const auto x = static_cast<float>(bx), y = static_cast<float>(by), w = static_cast<float>(bw),
               h = static_cast<float>(bh);
    // Two triangles point away from each other inside the button area. In a 20 by 20 area at the
    // origin the upper has its tip at (10, 5) and its base at y = 9, the lower its tip at (10, 15)
    // and its base at y = 11.
    juce::Path arrows;
    arrows.addTriangle(x + 0.5f * w, y + 0.25f * h, x + 0.7f * w, y + 0.45f * h, x + 0.3f * w, y + 0.45f * h);
    arrows.addTriangle(x + 0.5f * w, y + 0.75f * h, x + 0.7f * w, y + 0.55f * h, x + 0.3f * w, y + 0.55f * h);
    g.setColour(box.findColour(juce::ComboBox::arrowColourId).withMultipliedAlpha(box.isEnabled() ? 1.0f : 0.3f));
    g.fillPath(arrows);
}

// Builds on the stock text box and returns it to the slider, which owns it.
juce::Label* NXLookAndFeel::createSliderTextBox(juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V2::createSliderTextBox(slider);
    label->setFont(juce::Font("Helvetica", 8.5f, juce::Font::plain));
    // The label covers part of the slider and would otherwise show no tooltip there. The text is
    // copied once, at creation.
    label->setTooltip(slider.getTooltip());
    // These are TextEditor colour ids set on a Label: JUCE copies a label's explicit colours to
    // the editor it opens, so they take effect during editing.
    static const std::pair<int, juce::uint32> editorColours[] = {
        { juce::TextEditor::textColourId, NXPalette::Dark::ink },
        { juce::TextEditor::backgroundColourId, NXPalette::Dark::editorGround },
        { juce::TextEditor::highlightColourId, NXPalette::selectionBlue },
        { juce::TextEditor::highlightedTextColourId, NXPalette::Dark::text },
        { juce::TextEditor::outlineColourId, NXPalette::accentOrange },
        { juce::TextEditor::focusedOutlineColourId, NXPalette::accentBlue },
    };
    for (const auto& [id, argb] : editorColours)
        label->setColour(id, juce::Colour(argb));
    return label;
}

void NXLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll(findColour(juce::TooltipWindow::backgroundColourId));
#if JUCE_WINDOWS
    g.setColour(findColour(juce::TooltipWindow::outlineColourId));
    g.drawRect(0, 0, width, height, 1);
#endif
    juce::AttributedString s;
    s.setJustification(juce::Justification::centred);
    s.append(text, juce::Font(13.0f), findColour(juce::TooltipWindow::textColourId));
    juce::TextLayout layout;
    // The window's size comes from the inherited getTooltipBounds, so the font size and the
    // 400-pixel wrapping width must stay in step with it or the text may not fit.
    layout.createLayoutWithBalancedLineLengths(s, 400.0f);
    layout.draw(g, { static_cast<float>(width), static_cast<float>(height) });
}

void NXLookAndFeel::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                               int titleX, int titleW, const juce::Image* icon,
                                               bool drawTitleTextOnLeft)
{
    // An empty bar would give a font of height zero.
    if (w * h == 0)
        return;
    const bool active = window.isActiveWindow();
    g.setColour(window.getBackgroundColour());
    g.fillRect(g.getClipBounds());
    juce::Font font(static_cast<float>(h) * 0.65f, juce::Font::bold);
    g.setFont(font);
    int textW = static_cast<int>(std::ceil(font.getStringWidthFloat(window.getName())));
    int iconW = 0, iconH = 0;
    if (icon != nullptr && icon->isValid() && icon->getHeight() > 0)
    {
        iconH = static_cast<int>(font.getHeight());
        // Scales the icon to the font height with its proportions kept, plus a gap of 4: a 32 by
        // 32 icon at a font height of 16 takes 20 pixels.
        iconW = icon->getWidth() * iconH / icon->getHeight() + 4;
    }
    // Capping at titleW guarantees that the shift below never moves textX left of titleX. With w =
    // 400, titleX = 10, titleW = 300 and textW = 280, centring gives 60, which would end at 340,
    // so textX becomes 30.
    textW = juce::jmin(titleW, textW + iconW);
    int textX = drawTitleTextOnLeft ? titleX : juce::jmax(titleX, (w - textW) / 2);
    if (textX + textW > titleX + titleW)
        textX = titleX + titleW - textW;
    if (iconW > 0)
    {
        g.setOpacity(active ? 1.0f : 0.6f);
        g.drawImageWithin(*icon, textX, (h - iconH) / 2, iconW, iconH, juce::RectanglePlacement::centred, false);
    }
    if (window.isColourSpecified(juce::DocumentWindow::textColourId) ||
        isColourSpecified(juce::DocumentWindow::textColourId))
        g.setColour(window.findColour(juce::DocumentWindow::textColourId));
    else
        g.setColour(window.getBackgroundColour().contrasting(active ? 0.7f : 0.4f));
    // textX places only the icon. The name starts at the left edge in a box 300 wide and ends in
    // an ellipsis when it is longer.
    g.drawText(window.getName(), 0, 0, 300, h, juce::Justification::centredLeft, true);
}

juce::Button* NXLookAndFeel::createDocumentWindowButton(int buttonType)
{
    // The window takes ownership of the button and attaches its own listener, hence the null one
    // here.
    if (buttonType == juce::DocumentWindow::closeButton)
        return new NXClickButton(nullptr, BinaryData::WindowCloseDark_png, BinaryData::WindowCloseDark_pngSize, {});
    return juce::LookAndFeel_V3::createDocumentWindowButton(buttonType);
}

void NXLookAndFeel::positionDocumentWindowButtons(juce::DocumentWindow&, int x, int y, int w, int h,
                                                  juce::Button* minimise, juce::Button* maximise, juce::Button* close,
                                                  bool)
{
    // Places the buttons from the right edge inwards; the flag for the left side is ignored. For h
    // = 24 and x + w = 400, bw is 21 and the gap 5, so close lies at 374, maximise at 348 and
    // minimise at 327, touching maximise. left moves on even for a null button, so a missing one
    // leaves its place empty.
    const int bw = h - h / 8;
    int left = x + w - bw - bw / 4;
    if (close != nullptr)
        close->setBounds(left, y, bw, h);
    left -= bw + bw / 4;
    if (maximise != nullptr)
        maximise->setBounds(left, y, bw, h);
    left -= bw;
    if (minimise != nullptr)
        minimise->setBounds(left, y, bw, h);
}

void NXLookAndFeel::drawTableHeaderBackground(juce::Graphics& g, juce::TableHeaderComponent& header)
{
    // Looked up on the skin and not on the header, so a colour set on a single header has no
    // effect here.
    g.setColour(findColour(juce::ScrollBar::backgroundColourId));
    g.fillRect(header.getLocalBounds());
}
