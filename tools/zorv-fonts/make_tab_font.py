"""The tablature symbol face "NorvoxTab", built from strokes of our own.

Every glyph is a set of thick strokes (polylines in font units, 1000 per em) and filled shapes.
A stroke becomes one quadrilateral per segment plus a round cap at every joint; all contours run
the same way, so the rasteriser's non-zero fill merges them into one shape.
"""

import math

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

EM = 1000
STROKE = 90


def circle(cx, cy, r, steps=16):
    return [(cx + r * math.cos(-2 * math.pi * i / steps), cy + r * math.sin(-2 * math.pi * i / steps)) for i in range(steps)]


def clockwise(points):
    area = sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]))
    return points if area < 0 else list(reversed(points))


def stroke(points, width=STROKE):
    """Quadrilaterals along a polyline and round joints: a stroked line as filled contours."""
    shapes = []
    half = width / 2
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        length = math.hypot(x1 - x0, y1 - y0) or 1
        nx, ny = -(y1 - y0) / length * half, (x1 - x0) / length * half
        shapes.append([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)])
    shapes += [circle(x, y, half, 10) for x, y in points]
    return shapes


def curve(p0, p1, p2, steps=12):
    """A quadratic Bezier as a polyline."""
    return [((1 - t) ** 2 * p0[0] + 2 * (1 - t) * t * p1[0] + t * t * p2[0],
             (1 - t) ** 2 * p0[1] + 2 * (1 - t) * t * p1[1] + t * t * p2[1])
            for t in (i / steps for i in range(steps + 1))]


def arc(cx, cy, rx, ry, start, end, steps=14):
    return [(cx + rx * math.cos(math.radians(start + (end - start) * i / steps)),
             cy + ry * math.sin(math.radians(start + (end - start) * i / steps))) for i in range(steps + 1)]


def dashed(points, dash=70):
    x0, y0 = points[0]
    x1, y1 = points[1]
    length = math.hypot(x1 - x0, y1 - y0)
    shapes = []
    at = 0.0
    while at < length:
        end = min(at + dash, length)
        shapes += stroke([(x0 + (x1 - x0) * at / length, y0 + (y1 - y0) * at / length),
                          (x0 + (x1 - x0) * end / length, y0 + (y1 - y0) * end / length)], 60)
        at += dash * 2
    return shapes


def arrow_head(tip, direction, size=110):
    angle = math.atan2(direction[1], direction[0])
    back = (tip[0] - size * math.cos(angle), tip[1] - size * math.sin(angle))
    side = (-math.sin(angle) * size * 0.55, math.cos(angle) * size * 0.55)
    return [[tip, (back[0] + side[0], back[1] + side[1]), (back[0] - side[0], back[1] - side[1])]]


def transform(shapes, scale=1.0, dx=0, dy=0):
    return [[(x * scale + dx, y * scale + dy) for x, y in shape] for shape in shapes]


# Digits: strokes in a box 0..400 wide, -330..330 high, so they reach as far below the baseline as above.
DIGITS = {
    "0": [arc(200, 0, 170, 300, 0, 360, 24)],
    "1": [[(110, 200), (220, 300), (220, -300)], [(100, -300), (340, -300)]],
    "2": [arc(200, 130, 160, 160, 160, -30, 10) + [(40, -300), (370, -300)]],
    "3": [arc(195, 150, 150, 145, 150, -90, 10), arc(195, -150, 165, 150, 90, -150, 10)],
    "4": [[(300, -320), (300, 300), (40, -110), (380, -110)]],
    "5": [[(350, 300), (80, 300), (60, 30)] + arc(200, -120, 165, 175, 120, -140, 12)],
    "6": [arc(210, -130, 160, 165, 0, 360, 20), curve((55, -130), (60, 230), (330, 300))],
    "7": [[(40, 300), (370, 300), (150, -310)]],
    "8": [arc(200, 155, 135, 140, 0, 360, 20), arc(200, -150, 165, 160, 0, 360, 20)],
    "9": [arc(190, 130, 160, 165, 0, 360, 20), curve((345, 130), (340, -230), (70, -300))],
}


def digit(char, scale=1.0, dx=0, dy=0, width=110):
    shapes = []
    for line in DIGITS[char]:
        shapes += stroke(line, width)
    return transform(shapes, scale, dx, dy)


def fraction(numerator, denominator):
    return (digit(numerator, 0.45, 40, 400, 150) + stroke([(80, 60), (420, 560)], 60)
            + digit(denominator, 0.45, 250, 160, 150))


def rest(flags):
    """Eighth and shorter rests: a slanted stem with one round-headed flag per power of two."""
    shapes = stroke([(380, 620), (200, -120)], 70)
    for i in range(flags):
        y = 620 - i * 170
        x = 380 - i * 42
        shapes += [circle(x - 190, y - 30, 70)] + stroke(curve((x - 190, y - 90), (x - 80, y - 120), (x, y)), 55)
    return shapes


def wave(steepness):
    points = [(20 + 560 * i / 24, 250 + steepness * math.sin(2 * math.pi * i / 24)) for i in range(25)]
    return stroke(points, 70)


def bend(kind):
    up = curve((60, 0), (330, 0), (330, 520))
    down = curve((330, 520), (330, 0), (600, 0))
    if kind == "bend":
        return stroke(up[:-1], 50) + arrow_head(up[-1], (0, 1))
    if kind == "bend-release":
        return stroke(up, 50) + stroke(down[:-1], 50) + arrow_head(down[-1], (1, -0.15))
    if kind == "bend-release-bend":
        again = curve((600, 0), (820, 0), (820, 520))
        return stroke(up, 50) + stroke(down, 50) + stroke(again[:-1], 50) + arrow_head(again[-1], (0, 1))
    if kind == "pre-bend":
        return dashed([(150, 0), (150, 400)]) + stroke([(150, 400), (150, 480)], 50) + arrow_head((150, 560), (0, 1))
    fall = curve((150, 520), (150, 0), (450, 0))
    return dashed([(150, 0), (150, 460)]) + stroke(fall[:-1], 50) + arrow_head(fall[-1], (1, -0.15))


def glyphs():
    shapes = {
        "s": [circle(150, 250, 75, 20)],
        "F": stroke([(200, 650), (340, 480), (190, 330), (340, 160)], 80) + stroke(curve((340, 160), (150, 120), (260, -60)), 70),
        "G": rest(1), "H": rest(2), "I": rest(3), "J": rest(4),
        "e": bend("bend"), "f": bend("bend-release"), "g": bend("bend-release-bend"),
        "h": bend("pre-bend"), "i": bend("pre-bend-release"),
        ":": fraction("1", "4"), ";": fraction("1", "2"), "<": fraction("3", "4"),
        "m": wave(80), "n": wave(160),
        # "tr": a t with its cross-bar and a small r.
        "o": stroke([(130, 620), (130, 60), (220, 0)], 80) + stroke([(40, 420), (260, 420)], 70)
             + stroke([(360, 420), (360, 0)], 80) + stroke(curve((360, 300), (400, 440), (560, 410)), 70),
        "t": stroke([(40, 600), (300, 100), (560, 600)], 60),
        "u": stroke([(40, 600), (560, 100)], 60),
        "v": dashed([(40, 100), (440, 100)]) + stroke([(460, 100), (560, 600)], 60),
        "w": stroke([(40, 100), (300, 600), (560, 100)], 60),
        "x": stroke([(40, 100), (560, 600)], 60),
        "y": dashed([(40, 600), (440, 600)]) + stroke([(460, 600), (560, 100)], 60),
    }
    for count, char in enumerate("pqr", start=1):
        slashes = []
        for i in range(count):
            y = 150 + i * 170
            slashes.append([(60, y), (540, y + 200), (540, y + 300), (60, y + 100)])
        shapes[char] = slashes
    for char in "0123456789":
        shapes[char] = digit(char, 1.0, 60, 0)
    return shapes


def build(path):
    shapes = glyphs()
    order = [".notdef"] + ["g%04x" % ord(c) for c in sorted(shapes)]
    fb = FontBuilder(EM, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({ord(c): "g%04x" % ord(c) for c in shapes})
    built = {".notdef": TTGlyphPen(None).glyph()}
    metrics = {".notdef": (600, 0)}
    for char, contours in shapes.items():
        pen = TTGlyphPen(None)
        for contour in contours:
            points = clockwise([(round(x), round(y)) for x, y in contour])
            pen.moveTo(points[0])
            for point in points[1:]:
                pen.lineTo(point)
            pen.closePath()
        glyph = pen.glyph()
        xs = [x for contour in contours for x, _ in contour]
        width = max(600, round(max(xs)) + 60)
        built["g%04x" % ord(char)] = glyph
        metrics["g%04x" % ord(char)] = (width, max(0, round(min(xs))))
    fb.setupGlyf(built)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-400)
    fb.setupNameTable({"familyName": "NorvoxTab", "styleName": "Regular",
                       "uniqueFontIdentifier": "NorvoxTab-Regular", "fullName": "NorvoxTab Regular",
                       "psName": "NorvoxTab-Regular", "version": "Version 1.000"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-400, usWinAscent=800, usWinDescent=400)
    fb.setupPost()
    # A fixed creation date, so that the same sources always give the same bytes.
    fb.updateHead(created=0, modified=0)
    fb.save(path)
