#!/usr/bin/env python3
"""Makes the main window's resource files, byte for byte the same on every run.

    python3 resources/make_resources.py [output folder]   (default: the folder of this script)

Writes:
  main_window.form    the main window's form data (GBK text, the run time's form format)
  window.skin         the frame control's window skin: a skin package of 4,227 bytes
  close_button.skin   the control-button skin: a skin package of 1,128 bytes, kind "控制按钮"
  window.ico          the window icon: one 96 x 96, 32-bit image with its AND mask, 38,078 bytes

The skin-package layout is described in platform/skinkit/skin_package.h. Pictures are drawn here
with 4 x 4 supersampling and stored as PNG (zlib level 9). Python's standard library only.
"""

import math
import os
import struct
import sys
import zlib

SKIN_PACKAGE_SIZE = 4227
CONTROL_BUTTON_SKIN_SIZE = 1128
ICON_SIZE = 38078

# ----------------------------------------------------------------------------------------------
# Small raster helpers: an RGBA canvas of floats, shapes drawn with coverage from supersampling.

SS = 4  # samples per pixel along each axis


class Canvas:
    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.w = width
        self.h = height
        self.px = [list(fill) for _ in range(width * height)]

    def blend(self, x, y, rgb, alpha):
        """Source-over blend of colour `rgb` with coverage*opacity `alpha` (0..1)."""
        if alpha <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        p = self.px[y * self.w + x]
        da = p[3] / 255.0
        oa = alpha + da * (1 - alpha)
        if oa <= 0:
            return
        for i in range(3):
            p[i] = (rgb[i] * alpha + p[i] * da * (1 - alpha)) / oa
        p[3] = oa * 255.0

    def shape(self, inside, rgb, opacity=1.0, colour_at=None, box=None):
        """Fills the pixels whose samples satisfy inside(x, y); colour_at(x, y) overrides rgb."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS):
                            hits += 1
                if hits:
                    c = colour_at(x + 0.5, y + 0.5) if colour_at else rgb
                    self.blend(x, y, c, opacity * hits / (SS * SS))

    def rgba_rows(self):
        rows = []
        for y in range(self.h):
            row = bytearray()
            for x in range(self.w):
                p = self.px[y * self.w + x]
                row += bytes(max(0, min(255, int(round(v)))) for v in p)
            rows.append(bytes(row))
        return rows


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def ring(cx, cy, r, width):
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        return r - width / 2 <= d <= r + width / 2
    return inside


def ellipse_ring(cx, cy, rx, ry, width):
    """The outline of an axis-aligned ellipse, `width` thick (approximate distance)."""
    def inside(x, y):
        if rx <= 0:
            return abs(x - cx) <= width / 2 and abs(y - cy) <= ry
        nx, ny = (x - cx) / rx, (y - cy) / ry
        f = math.hypot(nx, ny)
        if f == 0:
            return False
        g = math.hypot(nx / rx, ny / ry)
        return abs(f - 1) / g <= width / 2
    return inside


def segment(ax, ay, bx, by, width):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) <= width / 2
    return inside


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def hex_rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def png(canvas):
    """A truecolour-with-alpha PNG, each row filtered with the Paeth-free 'Sub' filter."""
    raw = bytearray()
    for row in canvas.rgba_rows():
        raw.append(1)  # Sub
        prev = [0, 0, 0, 0]
        for i in range(0, len(row), 4):
            cur = row[i:i + 4]
            raw += bytes((cur[k] - prev[k]) & 0xFF for k in range(4))
            prev = cur

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


# ----------------------------------------------------------------------------------------------
# Skin packages (layout: platform/skinkit/skin_package.h).

def skin_package(entries, size):
    header_size, entry_size = 16, 24
    offset = header_size + entry_size * len(entries)
    table = bytearray()
    data = bytearray()
    for name, blob in entries:
        encoded = name.encode("ascii")
        assert len(encoded) < 16
        table += encoded.ljust(16, b"\0") + struct.pack("<II", offset + len(data), len(blob))
        data += blob
    body = (b"SKPK" + struct.pack("<HHII", 1, len(entries), size, 0)) + table + data
    assert len(body) <= size, f"skin package needs {len(body)} bytes, has {size}"
    return body + b"\0" * (size - len(body))


def descriptor(lines):
    return ("".join(f"{k}={v}\r\n" for k, v in lines)).encode("gbk")


TITLE_HEIGHT = 32
TITLE_PICTURE_W = 240
TITLE_SLICE_LEFT = 4
TITLE_SLICE_RIGHT = 196
BUTTON_W = 40
TITLE_TOP = hex_rgb("#2F6FD1")
TITLE_BOTTOM = hex_rgb("#1E56B0")


def title_picture():
    # A vertical gradient with a light top edge and a few faint arcs towards the right end. The
    # kit draws it in three slices: TITLE_SLICE_LEFT and TITLE_SLICE_RIGHT columns at the ends as
    # they are (the arcs lie wholly in the right slice), the middle stretched to the bar's width.
    c = Canvas(TITLE_PICTURE_W, TITLE_HEIGHT)
    for y in range(TITLE_HEIGHT):
        colour = mix(TITLE_TOP, TITLE_BOTTOM, y / (TITLE_HEIGHT - 1))
        if y == 0:
            colour = mix(colour, (255, 255, 255), 0.25)
        for x in range(c.w):
            c.blend(x, y, colour, 1.0)
    white = (255, 255, 255)
    right = TITLE_PICTURE_W
    for cx, cy, r, o in ((right - 120, 70, 78, 0.07), (right - 60, -40, 70, 0.08),
                         (right - 170, -30, 40, 0.05)):
        c.shape(lambda x, y, cx=cx, cy=cy, r=r: math.hypot(x - cx, y - cy) <= r and y >= 1,
                white, opacity=o)
    return png(c)


def button_strip(glyph, hover_rgb, pressed_rgb):
    """Three states side by side (normal, hover, pressed), each BUTTON_W x TITLE_HEIGHT."""
    c = Canvas(BUTTON_W * 3, TITLE_HEIGHT)
    for state, back in enumerate((None, hover_rgb, pressed_rgb)):
        x0 = state * BUTTON_W
        if back:
            c.shape(lambda x, y: True, back, box=(x0, 0, x0 + BUTTON_W, TITLE_HEIGHT))
        glyph(c, x0 + BUTTON_W / 2, TITLE_HEIGHT / 2)
    return png(c)


def close_glyph(c, cx, cy):
    s = 5.5
    box = (int(cx - 9), int(cy - 9), int(cx + 10), int(cy + 10))
    c.shape(segment(cx - s, cy - s, cx + s, cy + s, 1.6), (255, 255, 255), box=box)
    c.shape(segment(cx - s, cy + s, cx + s, cy - s, 1.6), (255, 255, 255), box=box)


def minimise_glyph(c, cx, cy):
    box = (int(cx - 9), int(cy - 4), int(cx + 10), int(cy + 5))
    c.shape(segment(cx - 6, cy + 0.5, cx + 6, cy + 0.5, 1.6), (255, 255, 255), box=box)


def window_skin():
    lines = [
        ("name", "湛蓝"),
        ("kind", "窗口"),
        ("title.height", TITLE_HEIGHT),
        ("title.picture", "title.png"),
        ("title.slice", f"{TITLE_SLICE_LEFT},{TITLE_SLICE_RIGHT}"),
        ("title.color", "#FFFFFF"),
        ("title.left", 34),
        ("icon.left", 9),
        ("icon.size", 18),
        ("frame.color", "#1A4A99"),
        ("min.picture", "minimize.png"),
        ("buttons.right", 0),
    ]
    entries = [
        ("skin.ini", descriptor(lines)),
        ("title.png", title_picture()),
        ("minimize.png", button_strip(minimise_glyph, mix(TITLE_TOP, (255, 255, 255), 0.22),
                                      mix(TITLE_BOTTOM, (0, 0, 0), 0.2))),
    ]
    return skin_package(entries, SKIN_PACKAGE_SIZE)


def control_button_skin():
    lines = [
        ("name", "经典关闭"),
        ("kind", "控制按钮"),
        ("close.picture", "close.png"),
    ]
    entries = [
        ("skin.ini", descriptor(lines)),
        ("close.png", button_strip(close_glyph, hex_rgb("#E81123"), hex_rgb("#B10C1C"))),
    ]
    return skin_package(entries, CONTROL_BUTTON_SKIN_SIZE)


# ----------------------------------------------------------------------------------------------
# The icon: a rounded tile with a globe, 96 x 96, 32 bits with alpha, plus the AND mask.

def icon_canvas():
    n = 96
    c = Canvas(n, n)
    # soft shadow under the tile
    c.shape(rounded_rect(6, 9, 90, 93, 20), (0, 0, 0), opacity=0.22)
    top, bottom = hex_rgb("#3C8CF0"), hex_rgb("#1A4DB3")
    c.shape(rounded_rect(5, 5, 91, 89, 20), None,
            colour_at=lambda x, y: mix(top, bottom, (x + y - 10) / 166))
    # gloss on the upper half
    c.shape(lambda x, y: rounded_rect(5, 5, 91, 89, 20)(x, y) and y < 44, (255, 255, 255),
            opacity=0.10)
    white = (255, 255, 255)
    cx, cy, r = 48, 47, 27
    c.shape(lambda x, y: math.hypot(x - cx, y - cy) <= r, white, opacity=0.14)
    c.shape(ring(cx, cy, r, 3.2), white)
    c.shape(ellipse_ring(cx, cy, 12.5, r, 2.6), white)
    c.shape(ellipse_ring(cx, cy, 0, r, 2.6), white)
    c.shape(segment(cx - r, cy, cx + r, cy, 2.6), white)
    for dy in (-14, 14):
        half = math.sqrt(r * r - dy * dy)
        c.shape(segment(cx - half + 1, cy + dy, cx + half - 1, cy + dy, 2.4), white)
    return c


def icon_file():
    c = icon_canvas()
    n = c.w
    rows = c.rgba_rows()
    pixels = bytearray()
    mask = bytearray()
    for y in reversed(range(n)):  # bottom-up
        row = rows[y]
        for x in range(n):
            r, g, b, a = row[x * 4:x * 4 + 4]
            pixels += bytes((b, g, r, a))
        bits = bytearray(12)
        for x in range(n):
            if row[x * 4 + 3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    info = struct.pack("<IiiHHIIiiII", 40, n, n * 2, 1, 32, 0, len(pixels), 0, 0, 0, 0)
    image = info + pixels + mask
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", n, n, 0, 0, 1, 32, len(image), 22)
    data = header + entry + image
    assert len(data) == ICON_SIZE, len(data)
    return data


# ----------------------------------------------------------------------------------------------
# The form data (layout: platform/runtime/form_data.h). GBK text.

CAPTION = "网页客户端"


def form_data():
    lines = [
        "; The main window of webclient-shell, loaded by the run time at start-up.",
        "; Made by resources/make_resources.py; edit the script, not this file.",
        "",
        "[Window MainWindow]",
        "Left=50",
        "Top=50",
        "Width=348",
        "Height=162",
        "StartPosition=CenterScreen",
        "Border=FixedSingle",
        "ControlBox=1",
        "MinButton=1",
        "MaxButton=0",
        "Movable=1",
        "ShowInTaskbar=1",
        "TopMost=0",
        "BackColor=ButtonFace",
        f"Caption={CAPTION}",
        "OnCreate=OnMainWindowCreated",
        "",
        "[LabelEx 标签EX1]",
        "Left=16",
        "Top=48",
        "Width=280",
        "Height=48",
        "Text=欢迎使用网页客户端",
        "Font=微软雅黑,16,400,0,0",
        "TextColor=#1F2D3D",
        "Alignment=0",
        "",
        "[ButtonEx 按钮EX1]",
        "Left=96",
        "Top=104",
        "Width=152",
        "Height=40",
        "Caption=开始使用",
        "Font=&#UnicodeEX;&#23435;&#20307;,12,400,0,0",
        "TextColor=#FFFFFF",
        "",
        "[WindowEx 窗口EX1]",
        "Left=8",
        "Top=64",
        "Width=48",
        "Height=48",
        f"TitleText={CAPTION}",
        "TitleFont=微软雅黑,14,400,0,0",
        "ControlButtonSkin=@close_button.skin",
        "MinButton=1",
        "CloseButton=1",
        "",
    ]
    return "\r\n".join(lines).encode("gbk")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    files = {
        "main_window.form": form_data(),
        "window.skin": window_skin(),
        "close_button.skin": control_button_skin(),
        "window.ico": icon_file(),
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
