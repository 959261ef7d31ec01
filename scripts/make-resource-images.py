#!/usr/bin/env python3
"""Draws the application's generated pictures into resources/.

  DefaultPreview.tiff       80 x 80: the source thumbnail of an operation
                            without a preview of its own. Colour ramps,
                            a fine checker, noise, hard edges, thin lines
                            and a soft alpha border, so that colour,
                            blur, sharpen, edge, dither, noise and alpha
                            operations each change something visible.
  PreviewDeactivated.tiff   80 x 80: shown while previews are switched off.
  Action_Folder_Opened.tiff 32 x 32: the shelf's open action-set folder, in
                            the colours of Action_Folder.tiff.

Run it from anywhere: python3 scripts/make-resource-images.py. It uses the
standard library only and writes 8-bit RGBA TIFFs (unassociated alpha,
72 dpi, uncompressed), the same bytes on every run.
"""
import colorsys
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(HERE, "..", "resources")
SUB = 4  # sub-samples per pixel side for smooth shape edges


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def write_tiff(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) floats in 0..1, straight alpha."""
    data = bytearray()
    for row in pixels:
        for r, g, b, a in row:
            data += bytes(int(round(clamp(c) * 255)) for c in (r, g, b, a))
    entries = []  # (tag, type, count, value bytes)

    def short(tag, *values):
        entries.append((tag, 3, len(values), b"".join(struct.pack("<H", v) for v in values)))

    def long(tag, value):
        entries.append((tag, 4, 1, struct.pack("<I", value)))

    def rational(tag, num, den):
        entries.append((tag, 5, 1, struct.pack("<II", num, den)))

    header = 8
    image_offset = header
    ifd_offset = image_offset + len(data)
    ifd_offset += ifd_offset % 2
    long(256, width)
    long(257, height)
    short(258, 8, 8, 8, 8)
    short(259, 1)  # no compression
    short(262, 2)  # RGB
    long(273, image_offset)
    short(277, 4)
    long(278, height)
    long(279, len(data))
    rational(282, 72, 1)
    rational(283, 72, 1)
    short(284, 1)  # meshed
    short(296, 2)  # inches
    short(338, 2)  # unassociated alpha
    entries.sort()
    extra_offset = ifd_offset + 2 + 12 * len(entries) + 4
    ifd = struct.pack("<H", len(entries))
    extra = bytearray()
    for tag, kind, count, value in entries:
        if len(value) <= 4:
            ifd += struct.pack("<HHI", tag, kind, count) + value.ljust(4, b"\0")
        else:
            ifd += struct.pack("<HHII", tag, kind, count, extra_offset + len(extra))
            extra += value
    ifd += struct.pack("<I", 0)
    out = bytearray(b"II*\0" + struct.pack("<I", ifd_offset))
    out += data
    out += b"\0" * (ifd_offset - len(out))
    out += ifd + extra
    with open(path, "wb") as f:
        f.write(out)


def render(width, height, shade):
    """shade(x, y) -> (r, g, b, a) at a sub-sample point; pixels average
    SUB x SUB sub-samples (colours weighted by alpha)."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for j in range(SUB):
                for i in range(SUB):
                    r, g, b, a = shade(x + (i + 0.5) / SUB, y + (j + 0.5) / SUB)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SUB * SUB
            a = acc[3] / n
            row.append((acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], a) if acc[3] > 0 else (0, 0, 0, 0))
        rows.append(row)
    return rows


def over(top, bottom):
    r1, g1, b1, a1 = top
    r0, g0, b0, a0 = bottom
    a = a1 + a0 * (1 - a1)
    if a <= 0:
        return (0, 0, 0, 0)
    mix = lambda c1, c0: (c1 * a1 + c0 * a0 * (1 - a1)) / a
    return (mix(r1, r0), mix(g1, g0), mix(b1, b0), a)


def rounded_rect_distance(x, y, x0, y0, x1, y1, radius):
    """Distance inside a rounded rectangle (negative outside)."""
    cx = clamp(x, x0 + radius, x1 - radius)
    cy = clamp(y, y0 + radius, y1 - radius)
    return radius - math.hypot(x - cx, y - cy)


def noise(x, y, seed):
    """Deterministic value noise in 0..1 per whole pixel."""
    n = (int(x) * 374761393 + int(y) * 668265263 + seed * 1442695041) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((n ^ (n >> 16)) & 0xFFFF) / 65535.0


def default_preview(x, y):
    # Colour everywhere: hue runs across, brightness falls downwards.
    r, g, b = colorsys.hsv_to_rgb((x / 80.0) % 1.0, 0.75, 1.0 - 0.45 * y / 80.0)
    colour = (r, g, b, 1.0)
    if 10 <= x < 38 and 10 <= y < 38:
        # A two-pixel checker: a blur turns it grey, sharpening hardens it.
        light = (int(x) // 2 + int(y) // 2) % 2
        colour = (0.95, 0.95, 0.9, 1.0) if light else (0.1, 0.12, 0.2, 1.0)
    elif 44 <= x < 72 and 44 <= y < 72:
        # Thin dark lines on white: edges and dithering show at once.
        line = int(x - 44) % 5 == 0 or int(y - 44) % 7 == 0 or abs((x - 44) - (y - 44)) < 0.6
        colour = (0.05, 0.05, 0.05, 1.0) if line else (1.0, 1.0, 1.0, 1.0)
    elif 10 <= x < 38 and 44 <= y < 72:
        # Speckled noise over a warm tone, for median and noise reduction.
        v = noise(x, y, 7)
        colour = (0.9 * (0.55 + 0.45 * v), 0.55 * (0.4 + 0.6 * v), 0.2 + 0.3 * v, 1.0)
    # A hard-edged disc across the upper right, with a bright rim.
    d = math.hypot(x - 57, y - 23)
    if d < 13:
        colour = (0.1, 0.2, 0.65, 1.0) if d < 11 else (1.0, 0.92, 0.3, 1.0)
    # The soft alpha border: opaque inside, fading out over the last 6 pixels.
    inside = rounded_rect_distance(x, y, 0, 0, 80, 80, 12)
    alpha = clamp(inside / 6.0)
    return (colour[0], colour[1], colour[2], colour[3] * alpha)


def preview_deactivated(x, y):
    # A dim thumbnail frame with a small landscape in it ...
    inside = rounded_rect_distance(x, y, 4, 4, 76, 76, 8)
    if inside < 0:
        return (0, 0, 0, 0)
    colour = (0.55, 0.55, 0.55, 1.0) if inside < 1.5 else (0.86, 0.86, 0.86, 1.0)
    if inside >= 1.5:
        if math.hypot(x - 54, y - 26) < 7:
            colour = (0.7, 0.7, 0.7, 1.0)
        hill = 58 - 16 * math.exp(-((x - 30) / 12.0) ** 2) - 8 * math.exp(-((x - 58) / 9.0) ** 2)
        if y > hill:
            colour = (0.62, 0.62, 0.62, 1.0)
    # ... crossed out: a red ring with a slash.
    d = math.hypot(x - 40, y - 40)
    ring = abs(d - 24) < 3.2
    # The slash from upper left to lower right, inside the ring.
    slash = d < 24 and abs((x - 40) - (y - 40)) / math.sqrt(2) < 3.2
    if ring or slash:
        colour = over((0.8, 0.1, 0.1, 0.9), colour)
    return colour


FOLDER_LINE = (0x8A / 255, 0x6A / 255, 0x1E / 255)
FOLDER_FILL = (0xE8 / 255, 0xC9 / 255, 0x78 / 255)
FOLDER_BACK = (0xD4 / 255, 0xAF / 255, 0x56 / 255)


def in_polygon(x, y, points):
    inside = False
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            inside = not inside
    return inside


def edge_distance(x, y, points):
    best = 1e9
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        dx, dy = x1 - x0, y1 - y0
        t = clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy))
        best = min(best, math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)))
    return best


def shape(x, y, points, fill):
    if not in_polygon(x, y, points):
        return None
    return FOLDER_LINE if edge_distance(x, y, points) < 1.1 else fill


def folder_opened(x, y):
    # The back of the folder with its tab, as on the closed folder ...
    back = [(2, 6), (12, 6), (14, 9), (26, 9), (26, 26), (2, 26)]
    # ... and the front flap tipped forward and down.
    front = [(7, 14), (31, 14), (26, 27), (2, 27)]
    for points, fill in ((front, FOLDER_FILL), (back, FOLDER_BACK)):
        c = shape(x, y, points, fill)
        if c:
            return (c[0], c[1], c[2], 1.0)
    return (0, 0, 0, 0)


def main():
    for name, size, shade in (("DefaultPreview", 80, default_preview),
                              ("PreviewDeactivated", 80, preview_deactivated),
                              ("Action_Folder_Opened", 32, folder_opened)):
        path = os.path.join(RESOURCES, name + ".tiff")
        write_tiff(path, size, size, render(size, size, shade))
        print("wrote", os.path.normpath(path))


if __name__ == "__main__":
    main()
