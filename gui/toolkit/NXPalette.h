#pragma once
// The editor's colours, each named once, as ARGB values. Every skin has its own set: the image skin
// of the pages (with what the pages draw on their own grounds), the dark skin of the value labels
// and the white skin of the dialogs, windows, tables and tooltips. The accents that run through all
// three come first. The rest of the editor names these instead of writing colours out (see
// scripts/colour-literals.py); a widget takes the colours of the skin it is drawn in. Constants only:
// any thread.

#include <juce_core/juce_core.h>

#include <array>

namespace NXPalette
{
/** The product's blue: focused fields, links, lit marks, the total curve of a graph. */
inline constexpr juce::uint32 accentBlue = 0xff00b0ec;
/** The curves of the effect and envelope graphs. */
inline constexpr juce::uint32 curveBlue = 0xff00b0ee;
/** The outline of a typing field without focus, and a timing of the page's own. */
inline constexpr juce::uint32 accentOrange = 0xffeb9b0f;
/** Selected text in a typing field. */
inline constexpr juce::uint32 selectionBlue = 0xff316ac5;
inline constexpr juce::uint32 transparentBlack = 0x00000000;
inline constexpr juce::uint32 transparentWhite = 0x00ffffff;
/** The effect graphs' points and bands, the total curve first. */
inline constexpr std::array<juce::uint32, 9> pointColours { accentBlue, 0xffecb400, 0xff00ecb4, 0xffb0ec00, 0xffec0038,
                                                            0xff7800ec, 0xff003aec, 0xffec00b0, 0xffec3c00 };

/** The dark skin: dark greys, a deep and a bright blue and a gold accent. */
namespace Dark
{
inline constexpr juce::uint32 ink = 0xff000000;      // menu text, typed text
inline constexpr juce::uint32 text = 0xffffffff;     // labels, combo boxes, selected typed text
inline constexpr juce::uint32 paleText = 0xffe8e8e8; // tooltips, buttons
inline constexpr juce::uint32 menu = 0xffd2d2d2;     // menu ground and frame
inline constexpr juce::uint32 menuHighlight = 0xffffffff;
inline constexpr juce::uint32 deepBlue = 0xff006092; // tooltip ground, scroll-bar thumb
inline constexpr juce::uint32 ground = 0xff1c1616;   // scroll bars, table header
inline constexpr juce::uint32 button = 0xff3c3737;
inline constexpr juce::uint32 fieldTint = 0x0cffffff;  // typing fields, combo boxes
inline constexpr juce::uint32 goldAccent = 0x7fd7aa5f; // combo-box frame and arrows
inline constexpr juce::uint32 listOutline = 0xff494545;
inline constexpr juce::uint32 slotShadow = 0x44000000; // a scroll-bar slot's shading, edge to middle
inline constexpr juce::uint32 slotShade = 0x19000000;
inline constexpr juce::uint32 thumbOutline = 0x4c000000;
inline constexpr juce::uint32 editorGround = 0xcfffffff;      // the typing field of a value label
inline constexpr juce::uint32 pictureEditorText = 0xffd2d2d2; // typed over a value label's picture
} // namespace Dark

/** The image skin of the pages, and what the pages draw on their dark grounds. */
namespace Image
{
inline constexpr juce::uint32 ink = 0xff000000;            // tooltips, menus, text on a light picture
inline constexpr juce::uint32 text = 0xffffffff;           // typed text, slider text boxes, page labels
inline constexpr juce::uint32 widgetText = 0xffdcdcdc;     // labels, combo boxes, buttons, text sliders
inline constexpr juce::uint32 lightText = 0xffd2d2d2;      // graph titles, beat numbers, legato and vibrato marks
inline constexpr juce::uint32 dimText = 0xff787878;        // riff name, octave numbers
inline constexpr juce::uint32 tooltip = 0xffd2d2d2;        // tooltip and combo-box ground
inline constexpr juce::uint32 tooltipOutline = 0xffffffff; // and combo-box frame
inline constexpr juce::uint32 menu = 0xffeeeeee;
inline constexpr juce::uint32 menuHighlight = 0xffaae2f7;
inline constexpr juce::uint32 menuOutline = 0xffc8c8c8;
inline constexpr juce::uint32 editorHighlight = 0xff006088;
inline constexpr juce::uint32 scrollThumb = 0xff3c3c3c;
inline constexpr juce::uint32 grey = 0xff808080; // a slider row's rail, the spinner's fading petal
/** Drawn over a page's pictures, at the alpha of each use: lit, hovered and selected things. */
inline constexpr juce::uint32 mark = 0xffffffff;

// Captions, scales and meters printed on the pages.
inline constexpr juce::uint32 caption = 0xffaab0b8;
inline constexpr juce::uint32 scaleNumber = 0xff8a96a3;
inline constexpr juce::uint32 meterTrack = 0xff0d0f12;
inline constexpr juce::uint32 meterTick = 0xff3b414b;

// The page that stands in for one not built.
inline constexpr juce::uint32 standInTop = 0xff2a2e33;
inline constexpr juce::uint32 standInBottom = 0xff17191c;
inline constexpr juce::uint32 standInEdge = 0xff3a3f45;
inline constexpr juce::uint32 standInText = 0x66d0d4da;

// The effect graphs.
inline constexpr juce::uint32 eqGrid = 0x0fffffff;
inline constexpr juce::uint32 eqFill = 0x1700b0ec;

// The bend editor and the circle of keys.
inline constexpr juce::uint32 bendGround = 0xff1e1f22;
inline constexpr juce::uint32 bendDragBand = 0xff2a2c30;
inline constexpr juce::uint32 bendStep = 0xff3c3e44;
inline constexpr juce::uint32 bendLevel = 0xff4a4d55;
inline constexpr juce::uint32 bendLabel = 0xffb4b4b4;
inline constexpr juce::uint32 circleGround = 0xff26282c;
inline constexpr juce::uint32 circleSegment = 0xff44474e;

// The chord board, the riff grid and the riff dice.
inline constexpr juce::uint32 chordString = 0xffd8d4c8;
inline constexpr juce::uint32 riffAuxLine = 0xff3a3a3a;
inline constexpr juce::uint32 riffEffectLine = 0xff343434;
inline constexpr juce::uint32 riffChordTrack = 0xff262626;
inline constexpr juce::uint32 riffLine = 0xff606060;
inline constexpr juce::uint32 riffLitText = 0xff1e140a;
inline constexpr juce::uint32 cursorInk = 0xffe8e8e8;
inline constexpr juce::uint32 cursorEdge = 0xff202020;
inline constexpr juce::uint32 diceField = 0xff121417;
inline constexpr juce::uint32 diceFieldEdge = 0xff3a3f47;

// The tablature, black on white paper.
inline constexpr juce::uint32 tabInk = 0xff000000;
inline constexpr juce::uint32 tabGrey = 0xff787878;
inline constexpr juce::uint32 tabRed = 0xffff0000;
inline constexpr juce::uint32 tabCurrentBeat = 0xccfae6ba;
inline constexpr juce::uint32 tabNumberBox = 0xe6deded0;
} // namespace Image

/** The white skin: black on light grey. */
namespace White
{
inline constexpr juce::uint32 text = 0xff000000;
inline constexpr juce::uint32 title = 0xff3c3c3c; // titles, path and dialog buttons
inline constexpr juce::uint32 pressedText = 0xffffffff;
inline constexpr juce::uint32 tooltip = 0xffffee8a;
inline constexpr juce::uint32 panel = 0xfff6f6f6; // dialogs, menus, resizer bars
inline constexpr juce::uint32 field = 0xffffffff; // fields, rows, the alert window's ground
inline constexpr juce::uint32 fieldOutline = 0xffc8c8c8;
inline constexpr juce::uint32 menuOutline = 0xffffffff;
inline constexpr juce::uint32 comboGround = 0xffd2d2d2;
inline constexpr juce::uint32 sliderText = 0xff0000ff;
inline constexpr juce::uint32 textSlider = 0xff006088;
inline constexpr juce::uint32 page = 0xfffafafa; // settings pages, scroll bars, every second row
inline constexpr juce::uint32 pageOutline = 0xffd4d4d4;
inline constexpr juce::uint32 scrollThumb = 0xbf000000;
inline constexpr juce::uint32 backdrop = 0xffe9e9e9;  // around a dialog where nothing composites
inline constexpr juce::uint32 headerTop = 0xffe8e8e8; // a dialog's header and footer band
inline constexpr juce::uint32 headerBottom = 0xffd0d0d0;
inline constexpr juce::uint32 shadow = 0xff000000;
inline constexpr juce::uint32 tableHeader = 0xffeeeeee;
inline constexpr juce::uint32 tableHeaderDivider = 0xffd8d8d8;
inline constexpr juce::uint32 sortArrow = 0x99000000;
inline constexpr juce::uint32 rowHover = 0xffd0f0fa;
inline constexpr juce::uint32 rowSelected = 0xffa2e2f6;
inline constexpr juce::uint32 rowHoverSelected = 0xff66d0f4;
} // namespace White
} // namespace NXPalette
