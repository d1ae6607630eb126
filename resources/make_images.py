#!/usr/bin/env python3
"""Draws the module's images and writes them as PNG files next to this script.

    logo0.png .. logo9.png   103 x 56   ten frames of the animated logo
    skins.png                850 x 64   five 170 x 64 button skins side by side:
                                        normal, hot, unused (fully transparent),
                                        disabled (light, half transparent), pressed

Every file is 8-bit RGBA (colour type 6), Adam7-interlaced, with a stored
resolution of 300 dpi; skins.png also carries a small embedded RGB colour
profile and chromaticity values (the module draws without colour management,
so neither changes a pixel). The PNG encoder is written here because the usual
Python imaging libraries do not write interlaced files.

Needs python3 with numpy (Debian: python3-numpy). The output is deterministic:
running the script again gives the same bytes. Run it after changing the
artwork and commit the images with it:

    /usr/bin/python3 resources/make_images.py
"""

import math
import os
import struct
import zlib

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))

LOGO_W, LOGO_H, LOGO_FRAMES = 103, 56, 10
SKIN_W, SKIN_H, SKIN_FRAMES = 170, 64, 5
SUPERSAMPLE = 4  # samples per pixel along each axis, for smooth edges
DPI = 300


# --- PNG writing ---------------------------------------------------------------

ADAM7 = [  # x start, y start, x step, y step
    (0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4),
    (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2),
]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def interlaced_scanlines(rgba):
    """The seven Adam7 sub-images, each row led by filter type 0 (none)."""
    out = bytearray()
    for x0, y0, dx, dy in ADAM7:
        sub = rgba[y0::dy, x0::dx]
        if sub.shape[0] == 0 or sub.shape[1] == 0:
            continue  # an empty pass has no rows at all, not even filter bytes
        for row in sub:
            out.append(0)
            out += row.tobytes()
    return bytes(out)


def icc_profile():
    """A minimal display RGB profile (ICC v2.1): sRGB primaries, gamma 2.2."""

    def s15(v):
        return struct.pack(">i", int(round(v * 65536)))

    def xyz(x, y, z):
        return b"XYZ " + b"\0" * 4 + s15(x) + s15(y) + s15(z)

    def curv(gamma):
        return b"curv" + b"\0" * 4 + struct.pack(">IH", 1, int(round(gamma * 256))) + b"\0\0"

    def desc(text):
        a = text.encode("ascii") + b"\0"
        return (b"desc" + b"\0" * 4 + struct.pack(">I", len(a)) + a
                + struct.pack(">II", 0, 0) + struct.pack(">HB", 0, 0) + b"\0" * 67)

    def text(t):
        return b"text" + b"\0" * 4 + t.encode("ascii") + b"\0"

    tags = [
        (b"desc", desc("Corvane RGB")),
        (b"cprt", text("No copyright, use freely")),
        (b"wtpt", xyz(0.9642, 1.0, 0.8249)),
        (b"rXYZ", xyz(0.4361, 0.2225, 0.0139)),
        (b"gXYZ", xyz(0.3851, 0.7169, 0.0971)),
        (b"bXYZ", xyz(0.1431, 0.0606, 0.7141)),
        (b"rTRC", curv(2.2)),
        (b"gTRC", curv(2.2)),
        (b"bTRC", curv(2.2)),
    ]
    table_size = 4 + 12 * len(tags)
    offset = 128 + table_size
    table = struct.pack(">I", len(tags))
    data = b""
    for sig, body in tags:
        while (offset + len(data)) % 4:
            data += b"\0"
        table += sig + struct.pack(">II", offset + len(data), len(body))
        data += body
    while len(data) % 4:
        data += b"\0"
    size = 128 + table_size + len(data)
    header = (struct.pack(">I", size) + b"\0" * 4 + struct.pack(">I", 0x02100000)
              + b"mntr" + b"RGB " + b"XYZ " + struct.pack(">6H", 2026, 1, 1, 0, 0, 0)
              + b"acsp" + b"\0" * 4 + struct.pack(">I", 0) + b"\0" * 8 + b"\0" * 8
              + struct.pack(">I", 0) + s15(0.9642) + s15(1.0) + s15(0.8249) + b"\0" * 4 + b"\0" * 44)
    assert len(header) == 128
    return header + table + data


def write_png(path, rgba, with_profile=False):
    h, w, _ = rgba.shape
    parts = [b"\x89PNG\r\n\x1a\n",
             chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 1))]
    if with_profile:
        # cHRM before iCCP and both before IDAT, as the format asks.
        chrm = [0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06]
        parts.append(chunk(b"cHRM", b"".join(struct.pack(">I", int(round(v * 100000))) for v in chrm)))
        parts.append(chunk(b"iCCP", b"Corvane RGB\0\0" + zlib.compress(icc_profile(), 9)))
    ppm = int(round(DPI / 0.0254))
    parts.append(chunk(b"pHYs", struct.pack(">IIB", ppm, ppm, 1)))
    parts.append(chunk(b"IDAT", zlib.compress(interlaced_scanlines(rgba), 9)))
    parts.append(chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(b"".join(parts))


# --- Drawing -------------------------------------------------------------------
# Shapes are coverage masks computed on a supersampled grid and averaged down;
# layers are composited with straight (not premultiplied) alpha.

def sample_grid(w, h):
    s = SUPERSAMPLE
    ys, xs = np.mgrid[0:h * s, 0:w * s].astype(np.float64)
    return (xs + 0.5) / s, (ys + 0.5) / s


def downsample(mask, w, h):
    s = SUPERSAMPLE
    return mask.reshape(h, s, w, s).mean(axis=(1, 3))


def rounded_rect_mask(x, y, x0, y0, x1, y1, r):
    cx = np.clip(x, x0 + r, x1 - r)
    cy = np.clip(y, y0 + r, y1 - r)
    return ((x - cx) ** 2 + (y - cy) ** 2 <= r * r) & (x >= x0) & (x <= x1) & (y >= y0) & (y <= y1)


def over(dst, colour, coverage):
    """Composites a flat colour with per-pixel coverage (0..1) over dst (float RGBA 0..1)."""
    a_src = coverage * colour[3]
    a_dst = dst[..., 3]
    a_out = a_src + a_dst * (1 - a_src)
    safe = np.where(a_out > 0, a_out, 1)
    for c in range(3):
        dst[..., c] = (colour[c] * a_src + dst[..., c] * a_dst * (1 - a_src)) / safe
    dst[..., 3] = a_out


def to_bytes(img):
    out = np.clip(np.round(img * 255), 0, 255).astype(np.uint8)
    out[out[..., 3] == 0] = 0  # fully transparent pixels carry no colour
    return out


def rgb(r, g, b, a=255):
    return (r / 255, g / 255, b / 255, a / 255)


def logo_frame(i):
    """A ring broken by two crossing strokes; a bright arc runs round it."""
    w, h = LOGO_W, LOGO_H
    x, y = sample_grid(w, h)
    img = np.zeros((h, w, 4))
    cx, cy, r_out, r_in = 28.0, 28.0, 24.0, 16.0
    d = np.hypot(x - cx, y - cy)
    ring = (d <= r_out) & (d >= r_in)
    ang = (np.degrees(np.arctan2(y - cy, x - cx)) + 360) % 360
    gap = (ang > 330) | (ang < 30)  # the open side of the "C", facing right
    over(img, rgb(12, 40, 52, 160), downsample(((d <= r_out + 2) & (d >= r_in - 2) & ~gap), w, h))
    over(img, rgb(226, 244, 240), downsample(ring & ~gap, w, h))
    # The highlight: a 60-degree arc that moves 36 degrees per frame.
    start = (30 + 36 * i) % 360
    rel = (ang - start) % 360
    lit = ring & ~gap & (rel < 60)
    over(img, rgb(255, 196, 60), downsample(lit, w, h))
    # Two strokes crossing the ring, with a small break where they meet.
    t = 2.2
    s1 = np.abs((y - cy) - 0.55 * (x - cx)) <= t
    s2 = np.abs((y - cy) + 0.55 * (x - cx)) <= t
    near_cross = np.hypot(x - cx, y - cy) < 5
    strokes = (s1 | s2) & (x >= 6) & (x <= 98) & ~near_cross
    over(img, rgb(255, 255, 255, 230), downsample(strokes & (x > 56), w, h))
    over(img, rgb(255, 255, 255, 230), downsample(strokes & (x <= 56) & ~ring, w, h))
    # Three bars to the right stand for the name.
    for k, (yy, length) in enumerate([(14, 40), (26, 30), (38, 36)]):
        bar = rounded_rect_mask(x, y, 58, yy, 58 + length, yy + 6, 3)
        shade = 1.0 if (i + k) % 3 else 0.8  # a faint shimmer keeps the text alive
        over(img, (0.88 * shade, 0.96 * shade, 0.94 * shade, 0.95), downsample(bar, w, h))
    return to_bytes(img)


def skin_frame(kind):
    """One button face: rounded corners (radius 5, inside the 6-pixel borders)."""
    w, h = SKIN_W, SKIN_H
    img = np.zeros((h, w, 4))
    if kind == "unused":
        return to_bytes(img)
    x, y = sample_grid(w, h)
    faces = {  # top colour, bottom colour, edge colour, alpha
        "normal": ((38, 112, 138), (8, 58, 88), (4, 30, 46), 255),
        "hot": ((86, 176, 196), (22, 104, 134), (150, 220, 255), 255),
        "disabled": ((236, 240, 240), (206, 214, 214), (170, 180, 180), 128),
        "pressed": ((6, 36, 56), (30, 96, 118), (2, 18, 28), 255),
    }
    top, bottom, edge, alpha = faces[kind]
    outer = downsample(rounded_rect_mask(x, y, 0.5, 0.5, w - 0.5, h - 0.5, 5), w, h)
    inner = downsample(rounded_rect_mask(x, y, 2.0, 2.0, w - 2.0, h - 2.0, 3.5), w, h)
    # The edge is the ring between the outer and the inner outline, so that a
    # translucent face keeps its own alpha inside.
    over(img, rgb(*edge, alpha), np.clip(outer - inner, 0, 1))
    t = (np.arange(h) / (h - 1))[:, None]
    face = np.zeros((h, w, 4))
    for c in range(3):
        face[..., c] = ((1 - t) * top[c] + t * bottom[c]) / 255
    face[..., 3] = alpha / 255 * inner
    # Paint the face over the edge colour.
    a_src = face[..., 3]
    a_dst = img[..., 3]
    a_out = a_src + a_dst * (1 - a_src)
    safe = np.where(a_out > 0, a_out, 1)
    for c in range(3):
        img[..., c] = (face[..., c] * a_src + img[..., c] * a_dst * (1 - a_src)) / safe
    img[..., 3] = a_out
    if kind != "disabled":
        # A soft gloss on the upper half.
        gloss = downsample(rounded_rect_mask(x, y, 3, 3, w - 3, h / 2, 3), w, h)
        fade = np.clip(1.0 - (np.arange(h) / (h / 2)), 0, 1)[:, None] * 0.18
        over(img, (1, 1, 1, 1), gloss * fade)
    return to_bytes(img)


def main():
    for i in range(LOGO_FRAMES):
        write_png(os.path.join(HERE, "logo%d.png" % i), logo_frame(i))
    strip = np.concatenate([skin_frame(k) for k in ("normal", "hot", "unused", "disabled", "pressed")], axis=1)
    assert strip.shape == (SKIN_H, SKIN_W * SKIN_FRAMES, 4)
    write_png(os.path.join(HERE, "skins.png"), strip, with_profile=True)


if __name__ == "__main__":
    main()
