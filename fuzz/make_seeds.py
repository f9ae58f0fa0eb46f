#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora (corpus/<target>/): small inputs of
each kind, made here so that nothing in them comes from elsewhere."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("latin-1"))


def png(width, height, rgba):
    raw = b"".join(b"\0" + bytes(rgba) * width for _ in range(height))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def deep_png(width, height):
    """A PNG of 16 bits per channel, with gradients: the rows-at-a-time reader's kind."""
    raw = b"".join(b"\0" + b"".join(struct.pack(">HHHH", x * 5000, y * 7000, (x + y) * 2500,
                                                 65535 - x * 3000) for x in range(width))
                   for y in range(height))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 16, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def bmp(width, height, bgr):
    row = bytes(bgr) * width
    row += b"\0" * (-len(row) % 4)
    pixels = row * height
    return (b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
            + struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0) + pixels)


def ico(png_bytes, size):
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(png_bytes), 22) + png_bytes


def gif():
    # 2 x 2, two colours, one frame, uncompressed codes of 3 bits.
    header = b"GIF89a" + struct.pack("<HHBBB", 2, 2, 0x80, 0, 0) + b"\xff\0\0\0\0\xff"
    image = b"\x2c" + struct.pack("<HHHHB", 0, 0, 2, 2, 0) + b"\x02\x02\x44\x01\x00\x3b"
    return header + image


def ani(frame):
    def chunk(kind, body):
        return kind + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")
    header = struct.pack("<9I", 36, 2, 2, 0, 0, 0, 0, 6, 1)
    frames = b"LIST" + struct.pack("<I", 4 + 2 * (8 + len(frame) + len(frame) % 2)) + b"fram" + chunk(b"icon", frame) * 2
    body = b"ACON" + chunk(b"anih", header) + frames
    return b"RIFF" + struct.pack("<I", len(body)) + body


def emf(width, height):
    records = b""
    count = 0
    def record(kind, params):
        nonlocal records, count
        records += struct.pack("<II", kind, 8 + 4 * len(params)) + struct.pack("<%dI" % len(params), *params)
        count += 1
    record(39, [1, 0, 0x0000FF, 0])  # a red brush
    record(37, [1])
    record(43, [1, 1, width - 2, height - 2])  # a rectangle
    record(14, [0, 16, 20])  # end
    count += 1
    header = struct.pack("<II4i4iIIIIHHIIIiiii", 1, 88, 0, 0, width - 1, height - 1, 0, 0,
                         width * 2540 // 96, height * 2540 // 96, 0x464D4520, 0x10000,
                         88 + len(records), count, 2, 0, 0, 0, 0, 1920, 1080, 508, 286)
    return header + records


def wmf(width, height):
    records = b""
    def record(function, params):
        nonlocal records
        records += struct.pack("<IH", 3 + len(params), function) + struct.pack("<%dH" % len(params), *params)
    record(0x020B, [0, 0])
    record(0x020C, [height, width])
    record(0x02FC, [0, 0x00FF, 0, 0])  # a red brush
    record(0x012D, [0])
    record(0x041B, [height - 1, width - 1, 1, 1])
    record(0x0000, [])
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, (18 + len(records)) // 2, 1, 7, 0)
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, width, height, 96, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", placeable):
        checksum ^= word
    return placeable + struct.pack("<H", checksum) + header + records


SKIN = ("<MASTER><LURVIKA><WIDTH>300</WIDTH><HEIGHT>200</HEIGHT>"
        "<BORDER><SIZE>2</SIZE><COLOR>3366CC</COLOR></BORDER>"
        "<BACKGROUND><COLOR>FFFFFF</COLOR><IMAGE><FILENAME>missing.png</FILENAME>"
        "<STRETCH>0</STRETCH><RIGHT>0</RIGHT><BOTTON>0</BOTTON></IMAGE></BACKGROUND>"
        "<BUTTONCLOSE><LABEL>X</LABEL><HINT>Close</HINT><RIGHT>4</RIGHT><TOP>4</TOP></BUTTONCLOSE>"
        "<TJVLABEL><CAPTION>&amp;Label</CAPTION><FONT><COLOR>FF0000</COLOR><SIZE>12</SIZE>"
        "<NAME>DejaVu Sans</NAME><STYLE>0</STYLE><STYLE>2</STYLE></FONT>"
        "<SHADOW><COLOR>000000</COLOR><SIZE>2</SIZE><POSITION>2</POSITION></SHADOW>"
        "<ANGLE>90</ANGLE><LEFT>10</LEFT><TOP>10</TOP></TJVLABEL>"
        "<TTBXLINK2><CAPTION>Run</CAPTION><WIDTH>80</WIDTH><COMMAND>true</COMMAND>"
        "<SHOWWINDOWS>1</SHOWWINDOWS><STARTMODE>0</STARTMODE>"
        "<MARGINS><LEFT>2</LEFT><TOP>2</TOP><RIGHT>2</RIGHT><BOTTON>2</BOTTON></MARGINS>"
        "<IMAGE>http://127.0.0.1:9/run.png</IMAGE><LEFT>10</LEFT><BOTTON>10</BOTTON></TTBXLINK2>"
        "<TIMAGE><FILENAME>%NOPE%\\p.png</FILENAME><AUTOSIZE>0</AUTOSIZE><CENTER>1</CENTER>"
        "<WIDTH>20</WIDTH><HEIGHT>20</HEIGHT></TIMAGE></LURVIKA></MASTER>")

for target in ("fuzz_skin_queries", "fuzz_window_build"):
    write(target, "full.xml", SKIN)
    write(target, "sizes.xml", "<MASTER><LURVIKA><FULLSCREEN>1</FULLSCREEN><WIDTH>$10</WIDTH>"
          "<HEIGHT>-1</HEIGHT><BORDER><SIZE>2147483647</SIZE></BORDER></LURVIKA></MASTER>")

red = png(4, 4, (255, 0, 0, 255))
write("fuzz_ani", "two-frames.ani", ani(ico(red, 4)))
write("fuzz_metafile", "square.emf", emf(20, 10))
write("fuzz_metafile", "square.wmf", wmf(20, 10))
extensions = ["bmp", "ico", "jpg", "jpeg", "png", "gif", "wmf", "emf", "ani", "txt"]
for ext, data in (("bmp", bmp(3, 2, (0, 0, 255))), ("ico", ico(red, 4)), ("png", red),
                  ("gif", gif()), ("wmf", wmf(20, 10)), ("emf", emf(20, 10)),
                  ("ani", ani(ico(red, 4)))):
    write("fuzz_picture_loader", ext, bytes([extensions.index(ext)]) + data)
write("fuzz_picture_loader", "png16", bytes([extensions.index("png")]) + deep_png(12, 9))
write("fuzz_expand_env_vars", "names", "%LURVIKA_FUZZ_A%\\%lurvika_fuzz_b%;%NONE%%;50%")
write("fuzz_split_command_line", "quoted", '"C:\\Program Files\\x.exe" a "b c" d\\"e f\\\\"g h" ""')
write("fuzz_url_file_name", "url", "http://127.0.0.1:8080/skins/a%20b/logo.png?v=1#top")
