#!/usr/bin/env python3
"""Draws the example skins' pictures. Run it again to remake them."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(name, width, height, pixel):
    """pixel(x, y) gives (r, g, b, a)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(bytes(pixel(x, y)))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(png)


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def background(x, y):
    # A calm diagonal dusk gradient with a soft horizon band.
    t = (x / 800 + y / 600) / 2
    r, g, b = mix((24, 38, 74), (112, 58, 96), t)
    band = math.exp(-((y - 420) / 60) ** 2)
    r, g, b = mix((r, g, b), (236, 150, 92), band * 0.55)
    return (r, g, b, 255)


def close_icon(x, y):
    # A white cross on a transparent ground.
    d1 = abs(x - y)
    d2 = abs(x + y - 23)
    inside = 4 <= x <= 19 and 4 <= y <= 19 and (d1 <= 1 or d2 <= 1)
    return (255, 255, 255, 255 if inside else 0)


def app_icon(colour):
    def pixel(x, y):
        cx, cy = x - 31.5, y - 31.5
        r = math.hypot(cx, cy)
        if r > 30:
            return (0, 0, 0, 0)
        shade = 1 - r / 60
        c = tuple(int(v * (0.6 + 0.4 * shade)) for v in colour)
        if r < 14:
            c = (250, 250, 250)
        return (*c, 255)

    return pixel


def logo(x, y):
    # Three rising bars.
    for i, h in enumerate((20, 34, 48)):
        left = 8 + i * 20
        if left <= x < left + 14 and 56 - h <= y < 56:
            return (236, 150, 92, 255)
    return (0, 0, 0, 0)


write_png("background.png", 800, 600, background)
write_png("close.png", 24, 24, close_icon)
write_png("terminal.png", 64, 64, app_icon((70, 160, 110)))
write_png("editor.png", 64, 64, app_icon((70, 120, 200)))
write_png("files.png", 64, 64, app_icon((200, 150, 60)))
write_png("logo.png", 72, 60, logo)
