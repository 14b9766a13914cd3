#!/usr/bin/python3
"""Renders Lumigrab's pictures: the logo and emblem of the black logo panel, the
twelve calculator pictures of the model indicator and the application icon.

Everything is drawn here from simple shapes. Shapes are painted at SCALE times the
final size and scaled down by area averaging, which gives clean edges at the tiny
final sizes. Run from anywhere:

    tools/artwork/render_art.py [--sheet /tmp/art-sheet.png]

Writes app/art/*.jpg and app/resources/Lumigrab.ico. Needs Pillow (python3-pil)
and the DejaVu fonts (fonts-dejavu-extra for the condensed bold face).
"""

import argparse
import math
import struct
from io import BytesIO
from pathlib import Path

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

SCALE = 8
ROOT = Path(__file__).resolve().parents[2]
ART_DIR = ROOT / "app" / "art"
ICON_PATH = ROOT / "app" / "resources" / "Lumigrab.ico"
FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"
JPEG_QUALITY = 92

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)

# The mark's colours: a glowing trace on a dark screen inside amber capture corners.
MARK_CORNER = (255, 178, 48)
MARK_SCREEN = (16, 52, 58)
MARK_SCREEN_EDGE = (64, 150, 150)
MARK_TRACE = (110, 255, 214)
MARK_GLOW = (40, 150, 130)
LOGO_TEXT = (245, 245, 245)
LOGO_ACCENT = (110, 235, 205)


class Canvas:
    """A drawing surface addressed in final pixels, painted at SCALE resolution."""

    def __init__(self, width, height, background):
        self.width, self.height = width, height
        self.image = Image.new("RGB", (width * SCALE, height * SCALE), background)
        self.draw = ImageDraw.Draw(self.image)

    @staticmethod
    def _box(x0, y0, x1, y1):
        return [round(x0 * SCALE), round(y0 * SCALE), round(x1 * SCALE) - 1, round(y1 * SCALE) - 1]

    def rect(self, x0, y0, x1, y1, fill):
        self.draw.rectangle(self._box(x0, y0, x1, y1), fill=fill)

    def rounded(self, x0, y0, x1, y1, radius, fill):
        self.draw.rounded_rectangle(self._box(x0, y0, x1, y1), radius=round(radius * SCALE), fill=fill)

    def framed(self, x0, y0, x1, y1, radius, fill, edge, edge_width=1.0):
        """A rounded rectangle with an edge of edge_width pixels inside its bounds."""
        self.rounded(x0, y0, x1, y1, radius, edge)
        e = edge_width
        self.rounded(x0 + e, y0 + e, x1 - e, y1 - e, max(radius - e, 0), fill)

    def ellipse(self, x0, y0, x1, y1, fill):
        self.draw.ellipse(self._box(x0, y0, x1, y1), fill=fill)

    def polyline(self, points, fill, width):
        scaled = [(x * SCALE, y * SCALE) for x, y in points]
        self.draw.line(scaled, fill=fill, width=max(1, round(width * SCALE)), joint="curve")
        r = width * SCALE / 2
        for x, y in (scaled[0], scaled[-1]):
            self.draw.ellipse([x - r, y - r, x + r, y + r], fill=fill)

    def text(self, x, baseline, string, size, fill):
        """Draws from the left end of the baseline; returns the advance width."""
        font = ImageFont.truetype(FONT_PATH, round(size * SCALE))
        self.draw.text((x * SCALE, baseline * SCALE), string, font=font, fill=fill, anchor="ls")
        return font.getlength(string) / SCALE

    def result(self):
        return self.image.resize((self.width, self.height), Image.BOX)


def shade(color, factor):
    """Darker (factor < 1) or lighter (factor > 1, towards white) copy of a colour."""
    if factor <= 1:
        return tuple(round(c * factor) for c in color)
    t = factor - 1
    return tuple(round(c + (255 - c) * t) for c in color)


# ---------------------------------------------------------------------------
# The mark: capture corners round a small screen with a plotted trace. It is the
# graphic of the logo, the emblem and the icon.

def sine_points(x0, y0, x1, y1, cycles=1.0, phase=0.0, steps=48):
    mid, amp = (y0 + y1) / 2, (y1 - y0) / 2
    return [(x0 + (x1 - x0) * i / steps,
             mid - amp * math.sin(phase + 2 * math.pi * cycles * i / steps)) for i in range(steps + 1)]


def draw_corners(c, x0, y0, x1, y1, arm, width, color):
    for cx, cy, dx, dy in ((x0, y0, 1, 1), (x1, y0, -1, 1), (x0, y1, 1, -1), (x1, y1, -1, -1)):
        hx0, hx1 = sorted((cx, cx + dx * arm))
        vy0, vy1 = sorted((cy, cy + dy * arm))
        c.rect(hx0, min(cy, cy + dy * width), hx1, max(cy, cy + dy * width), color)
        c.rect(min(cx, cx + dx * width), vy0, max(cx, cx + dx * width), vy1, color)


def draw_mark(c, x0, y0, size, line):
    """The mark in a size x size square at (x0, y0), drawn with lines line pixels wide."""
    arm = size * 0.30
    draw_corners(c, x0, y0, x0 + size, y0 + size, arm, line, MARK_CORNER)
    inset = size * 0.17
    sx0, sy0, sx1, sy1 = x0 + inset, y0 + inset + size * 0.06, x0 + size - inset, y0 + size - inset - size * 0.06
    c.framed(sx0, sy0, sx1, sy1, size * 0.07, MARK_SCREEN, MARK_SCREEN_EDGE, max(0.75, size / 32))
    pad = size * 0.09
    trace = sine_points(sx0 + pad, sy0 + pad * 1.3, sx1 - pad, sy1 - pad * 1.3, cycles=1.0, phase=0.3)
    c.polyline(trace, MARK_GLOW, line * 1.9)
    c.polyline(trace, MARK_TRACE, line * 0.95)


def render_logo():
    c = Canvas(119, 33, BLACK)
    draw_mark(c, 2, 2, 28, line=2)
    # The name fills the room right of the mark; "grab" glows like the trace.
    left, right, baseline = 35.0, 117.0, 20.0
    font = ImageFont.truetype(FONT_PATH, 100)
    size = 100 * (right - left) / font.getlength("Lumigrab")
    x = left + c.text(left, baseline, "Lumi", size, LOGO_TEXT)
    c.text(x, baseline, "grab", size, LOGO_ACCENT)
    # A row of LCD dots under the name, ending before the version text's place.
    for i in range(7):
        dot = shade(LOGO_ACCENT, 0.35 + 0.09 * i)
        c.rect(36 + i * 4, 27, 38 + i * 4, 29, dot)
    return c.result()


def render_emblem():
    c = Canvas(23, 15, BLACK)
    draw_corners(c, 0, 0, 23, 15, 5, 1, MARK_CORNER)
    c.framed(3, 3, 20, 12, 1.5, MARK_SCREEN, MARK_SCREEN_EDGE, 1)
    trace = sine_points(5, 5, 18, 10, cycles=1.0, phase=0.3)
    c.polyline(trace, MARK_GLOW, 1.6)
    c.polyline(trace, MARK_TRACE, 0.9)
    return c.result()


def render_icon(size):
    c = Canvas(size, size, BLACK)
    # A dark rounded tile so the mark reads on light and dark desktops alike.
    c.rounded(0, 0, size, size, size * 0.18, (22, 26, 30))
    if size < 32:
        # Too small for the glow: whole-pixel corners, screen and a plain trace.
        draw_corners(c, 1, 1, 15, 15, 4, 1, MARK_CORNER)
        c.framed(3, 4, 13, 12, 1, MARK_SCREEN, MARK_SCREEN_EDGE, 1)
        for x, y in ((4, 8), (5, 7), (6, 6), (7, 7), (8, 8), (9, 9), (10, 10), (11, 9)):
            c.rect(x, y, x + 1, y + 1, MARK_TRACE)
    else:
        m = size * 0.06
        draw_mark(c, m, m, size - 2 * m, line=size / 16)
    image = c.result()
    # Alpha: the tile's own shape, smoothed the same way.
    mask = Image.new("L", (size * SCALE, size * SCALE), 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, size * SCALE - 1, size * SCALE - 1],
                                           radius=round(size * 0.18 * SCALE), fill=255)
    image.putalpha(mask.resize((size, size), Image.BOX))
    return image


# ---------------------------------------------------------------------------
# Calculators. Each model is a front view: body, screen in its bezel, keys.

LCD = (160, 174, 138)
LCD_INK = (46, 58, 44)
LCD_AXIS = (118, 132, 102)


def draw_lcd(c, x0, y0, x1, y1, content):
    c.rect(x0, y0, x1, y1, LCD)
    w, h = x1 - x0, y1 - y0
    if content == "text":
        for i, length in enumerate((0.75, 0.45, 0.6, 0.3, 0.5)):
            ty = y0 + 2 + i * 3
            if ty + 1 > y1 - 1:
                break
            c.rect(x0 + 2, ty, x0 + 2 + round((w - 4) * length), ty + 1, LCD_INK)
        return
    ax, ay = x0 + w * 0.3, y0 + h * 0.55
    c.rect(x0 + 1, ay, x1 - 1, ay + 0.6, LCD_AXIS)
    c.rect(ax, y0 + 1, ax + 0.6, y1 - 1, LCD_AXIS)
    if content == "sine":
        pts = sine_points(x0 + 1.5, y0 + 2, x1 - 1.5, y1 - 2, cycles=1.5)
    elif content == "parabola":
        pts = [(x0 + 1.5 + (w - 3) * t, y0 + 1.5 + (h - 3) * (2 * t - 1) ** 2)
               for t in (i / 40 for i in range(41))]
    else:  # cubic
        pts = [(x0 + 1.5 + (w - 3) * t, y0 + h / 2 - (h - 4) / 2 * (3.2 * (t - 0.5)) ** 3 * 1.8
                + (h - 4) / 2 * (t - 0.5) * 1.6)
               for t in (i / 40 for i in range(41))]
        pts = [(x, min(max(y, y0 + 1.5), y1 - 1.5)) for x, y in pts]
    c.polyline(pts, LCD_INK, 0.9)


def draw_key(c, x0, y0, x1, y1, color):
    c.rect(x0, y0, x1, y1, color)
    c.rect(x0, y1 - 1, x1, y1, shade(color, 0.85))


def draw_key_grid(c, x0, y0, cols, rows, key_w, key_h, pitch_x, pitch_y, colors):
    """colors[row] is a colour for the whole row or a list of colours per key (None: no key)."""
    for r in range(rows):
        row = colors[r]
        for k in range(cols):
            color = row[k] if isinstance(row, list) else row
            if color is None:
                continue
            x, y = x0 + k * pitch_x, y0 + r * pitch_y
            draw_key(c, x, y, x + key_w, y + key_h, color)


def draw_pad(c, cx, cy, radius, color):
    """A round cursor pad with its arrow cross."""
    c.ellipse(cx - radius, cy - radius, cx + radius, cy + radius, shade(color, 0.6))
    r = radius - 0.7
    c.ellipse(cx - r, cy - r, cx + r, cy + r, color)
    arm, half = radius * 0.62, 0.5
    dark = shade(color, 0.55)
    c.rect(cx - arm, cy - half, cx + arm, cy + half, dark)
    c.rect(cx - half, cy - arm, cx + half, cy + arm, dark)


def rounded_polygon(points, radius, steps=8):
    """The outline of a convex polygon whose corners are rounded off by radius
    (one value, or one per corner)."""
    out = []
    n = len(points)
    for i in range(n):
        px, py = points[i - 1]
        cx, cy = points[i]
        nx, ny = points[(i + 1) % n]
        d_in, d_out = math.dist((px, py), (cx, cy)), math.dist((cx, cy), (nx, ny))
        corner = radius[i] if isinstance(radius, (list, tuple)) else radius
        r = min(corner, d_in / 2, d_out / 2)
        ax, ay = cx + (px - cx) * r / d_in, cy + (py - cy) * r / d_in
        bx, by = cx + (nx - cx) * r / d_out, cy + (ny - cy) * r / d_out
        for k in range(steps + 1):
            t = k / steps
            out.append(((1 - t) ** 2 * ax + 2 * (1 - t) * t * cx + t * t * bx,
                        (1 - t) ** 2 * ay + 2 * (1 - t) * t * cy + t * t * by))
    return out


def draw_body(c, outline, radius, color):
    """A calculator body: the shape filled with its colour, a darker rim and a
    light band along the top edge."""
    shape = Image.new("L", c.image.size, 0)
    ImageDraw.Draw(shape).polygon([(x * SCALE, y * SCALE) for x, y in rounded_polygon(outline, radius)],
                                  fill=255)
    rim = round(0.6 * SCALE)
    inner = shape.filter(ImageFilter.MinFilter(2 * rim + 1))
    lowered = Image.new("L", c.image.size, 0)
    lowered.paste(inner, (0, round(0.9 * SCALE)))
    band = ImageChops.subtract(inner, lowered)
    c.image.paste(shade(color, 0.5), mask=shape)
    c.image.paste(color, mask=inner)
    c.image.paste(shade(color, 1.2), mask=band)


def box(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def portrait_calculator(outline, radius, body, lcd_box, lcd_content, fkeys, upper, grid, pad,
                        bezel=(34, 36, 42)):
    """A portrait calculator on a 40 x 50 white canvas.

    outline and radius: the body's shape; lcd_box: (x0, y0, x1, y1) of the display;
    fkeys: colour of the key row under the screen; upper: per-row colours of the
    three rows left of the cursor pad; grid: per-row colours of the main keypad
    (a colour, or a list with one per key); pad: cursor pad colour. Keys sit on
    whole pixels so they stay crisp.
    """
    c = Canvas(40, 50, WHITE)
    draw_body(c, outline, radius, body)
    lx0, ly0, lx1, ly1 = lcd_box
    c.rounded(lx0 - 2, ly0 - 2, lx1 + 2, ly1 + 2, 1.5, bezel)
    draw_lcd(c, lx0, ly0, lx1, ly1, lcd_content)

    fy = ly1 + 3
    draw_key_grid(c, 8, fy, 5, 1, 4, 2, 5, 0, [fkeys])
    uy = fy + 3
    draw_key_grid(c, 8, uy, 3, 3, 4, 2, 5, 3, upper)
    draw_pad(c, 28, uy + 4, 4, pad)
    draw_key_grid(c, 8, uy + 10, 5, len(grid), 4, 2, 5, 3, grid)
    return c.result()


def keypad(edge, light, accent=None, top_rows=2, rows=5):
    """Main keypad rows: top_rows of function keys, then a light number block
    between two columns of function keys."""
    block = [edge, light, light, light, edge]
    out = [edge] * top_rows + [list(block) for _ in range(rows - top_rows)]
    if accent:
        out[-1][-1] = accent
    return out


def render_ti82():
    grey, dark, light = (72, 78, 94), (40, 44, 54), (206, 210, 220)
    return portrait_calculator(
        box(6, 0.5, 34, 49.5), 3, body=(88, 104, 134),
        lcd_box=(10, 4, 30, 17), lcd_content="sine", fkeys=(186, 194, 212),
        upper=[[(236, 196, 60), grey, grey], [(96, 176, 112), grey, grey], [grey, grey, grey]],
        grid=keypad(dark, light), pad=(150, 160, 182))


def render_ti83():
    grey, dark, light = (92, 94, 102), (44, 46, 52), (214, 216, 222)
    blue = (70, 140, 220)
    # Straight sides that draw in a little towards a round chin.
    outline = [(6, 0.5), (34, 0.5), (34, 30), (33, 49.5), (7, 49.5), (6, 30)]
    return portrait_calculator(
        outline, [3, 3, 40, 7, 7, 40], body=(64, 66, 74),
        lcd_box=(10, 4, 30, 17), lcd_content="parabola", fkeys=(200, 202, 210),
        upper=[[blue, grey, grey], [(100, 186, 96), grey, grey], [grey, grey, grey]],
        grid=keypad(dark, light, accent=blue), pad=(156, 160, 170))


def render_ti85():
    grey, light = (70, 78, 100), (176, 184, 200)
    return portrait_calculator(
        box(6, 0.5, 34, 49.5), 2, body=(36, 42, 62),
        lcd_box=(9, 4, 31, 17), lcd_content="text", fkeys=(226, 230, 240),
        upper=[[(226, 150, 60), grey, grey], [(130, 170, 220), grey, grey], [grey, grey, grey]],
        grid=keypad(grey, light), pad=(120, 130, 156))


def render_ti86():
    grey, light = (78, 80, 88), (168, 170, 178)
    amber = (240, 170, 40)
    return portrait_calculator(
        box(6, 0.5, 34, 49.5), 3, body=(28, 29, 33), bezel=(64, 66, 74),
        lcd_box=(9, 4, 31, 17), lcd_content="cubic", fkeys=(200, 202, 208),
        upper=[[amber, grey, grey], [(120, 190, 230), grey, grey], [grey, grey, grey]],
        grid=keypad(grey, light, accent=amber), pad=(122, 124, 134))


def render_ti89():
    grey, dark, light = (84, 92, 120), (50, 56, 78), (200, 206, 222)
    # Broad shoulders round the wide screen, tapering to the keypad.
    outline = [(3, 0.5), (37, 0.5), (37, 17), (34, 24), (34, 49.5), (6, 49.5), (6, 24), (3, 17)]
    return portrait_calculator(
        outline, [4, 4, 3, 3, 3, 3, 3, 3], body=(52, 62, 98),
        lcd_box=(6, 3, 34, 15), lcd_content="text", fkeys=(216, 220, 234),
        upper=[[(236, 196, 60), (96, 176, 112), grey], [grey, grey, grey], [grey, grey, grey]],
        grid=keypad(dark, light, top_rows=1), pad=(170, 178, 204))


def render_ti92():
    c = Canvas(58, 45, WHITE)
    body = (112, 116, 126)
    draw_body(c, box(0.5, 3, 57.5, 42.5), 4, body)
    # A darker keyboard deck below the screen section.
    c.rounded(2, 25, 56, 41, 2, shade(body, 0.72))
    # A wide display in the middle of the top section.
    c.rounded(12, 5, 46, 23, 1.5, (36, 38, 44))
    draw_lcd(c, 14, 7, 44, 21, "sine")
    # Function keys left of the screen; cursor pad and two keys to the right.
    draw_key_grid(c, 3, 6, 2, 4, 3, 2, 4, 4, [(214, 218, 226)] * 4)
    draw_pad(c, 51.5, 11, 4, (162, 166, 178))
    draw_key_grid(c, 48, 18, 2, 1, 3, 2, 4, 0, [[(236, 196, 60), (96, 176, 112)]])
    # QWERTY keyboard: three staggered rows and a space bar row.
    letter, mod = (224, 226, 232), (150, 154, 166)
    draw_key_grid(c, 4, 27, 10, 1, 3, 2, 4, 0, [letter])
    draw_key_grid(c, 5, 30, 9, 1, 3, 2, 4, 0, [letter])
    draw_key_grid(c, 6, 33, 8, 1, 3, 2, 4, 0, [letter])
    draw_key(c, 4, 36, 11, 38, mod)
    draw_key(c, 12, 36, 32, 38, letter)
    draw_key(c, 33, 36, 40, 38, mod)
    # Numeric keypad on the right of the deck.
    num = (78, 82, 94)
    draw_key_grid(c, 44, 27, 3, 4, 3, 2, 4, 3, [num, num, num, [num, num, (236, 196, 60)]])
    return c.result()


# ---------------------------------------------------------------------------

def dimmed(image):
    """The disabled look: grey, faded towards the white panel."""
    grey = image.convert("L")
    return grey.point(lambda v: round(255 - (255 - v) * 0.42)).convert("RGB")


def save_jpeg(image, name):
    path = ART_DIR / name
    # 4:4:4 sampling keeps small coloured keys from bleeding into their neighbours.
    image.save(path, "JPEG", quality=JPEG_QUALITY, subsampling=0, optimize=True)
    return path


def write_ico(images, path):
    """A Windows icon with 32-bit DIB entries (alpha plus the 1-bit AND mask)."""
    entries, blobs = [], []
    for im in images:
        w, h = im.size
        rgba = im.convert("RGBA")
        header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        xor = bytearray()
        for y in range(h - 1, -1, -1):
            for x in range(w):
                r, g, b, a = rgba.getpixel((x, y))
                xor += bytes((b, g, r, a))
        mask_stride = ((w + 31) // 32) * 4
        mask = bytearray()
        for y in range(h - 1, -1, -1):
            row = bytearray(mask_stride)
            for x in range(w):
                if rgba.getpixel((x, y))[3] < 128:
                    row[x // 8] |= 0x80 >> (x % 8)
            mask += row
        blob = header + bytes(xor) + bytes(mask)
        blobs.append(blob)
        entries.append((w, h, len(blob)))
    out = BytesIO()
    out.write(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for (w, h, size) in entries:
        out.write(struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, size, offset))
        offset += size
    for blob in blobs:
        out.write(blob)
    path.write_bytes(out.getvalue())


MODELS = [("ti82", render_ti82), ("ti83", render_ti83), ("ti85", render_ti85),
          ("ti86", render_ti86), ("ti89", render_ti89), ("ti92", render_ti92)]


def contact_sheet(pictures, icons, zoom=6):
    """Everything enlarged (icons on black and on white), then the model pictures at
    their real size on a white strip as the indicator shows them."""
    pad = 10
    icon_tiles = []
    for icon in icons:
        for back in (BLACK, WHITE):
            tile = Image.new("RGB", icon.size, back)
            tile.paste(icon, mask=icon.getchannel("A"))
            icon_tiles.append(tile)
    rows = [[pictures["logo"], pictures["emblem"]] + icon_tiles,
            [pictures[f"{m}_n"] for m, _ in MODELS],
            [pictures[f"{m}_d"] for m, _ in MODELS]]
    width = max(sum(im.width * zoom + pad for im in row) for row in rows) + pad
    height = sum(max(im.height for im in row) * zoom + pad for row in rows) + pad + 60
    sheet = Image.new("RGB", (width, height), (128, 128, 128))
    y = pad
    for row in rows:
        x = pad
        for im in row:
            sheet.paste(im.resize((im.width * zoom, im.height * zoom), Image.NEAREST), (x, y))
            x += im.width * zoom + pad
        y += max(im.height for im in row) * zoom + pad
    sheet.paste(WHITE, (0, y, width, y + 60))
    x = pad
    for m, _ in MODELS:
        sheet.paste(pictures[f"{m}_n"], (x, y + 5))
        sheet.paste(pictures[f"{m}_d"], (x + 62, y + 5))
        x += 130
    return sheet


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sheet", help="also write an enlarged contact sheet PNG here")
    args = parser.parse_args()

    ART_DIR.mkdir(parents=True, exist_ok=True)
    ICON_PATH.parent.mkdir(parents=True, exist_ok=True)
    pictures = {"logo": render_logo(), "emblem": render_emblem()}
    for name, render in MODELS:
        coloured = render()
        pictures[f"{name}_n"] = coloured
        pictures[f"{name}_d"] = dimmed(coloured)
    for name, image in pictures.items():
        save_jpeg(image, f"{name}.jpg")

    icons = [render_icon(s) for s in (16, 32, 48)]
    write_ico(icons, ICON_PATH)

    if args.sheet:
        reloaded = {name: Image.open(ART_DIR / f"{name}.jpg").convert("RGB") for name in pictures}
        contact_sheet(reloaded, icons).save(args.sheet)


if __name__ == "__main__":
    main()
