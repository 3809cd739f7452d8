#!/usr/bin/env python3
"""Writes small Photoshop documents whose declared layers are far larger than their picture, for
memory and disk measurements of the import and as fuzzing seeds.

    python3 tests/tools/hostile_psd.py CASE OUT.psd      (CASE: see CASES below)
    python3 tests/tools/hostile_psd.py all FOLDER        (every case into FOLDER/CASE.psd)

Every layer channel is packed row by row as Photoshop packs it (runs of 128 bytes of one
value), so a layer of 8000 x 8000 pixels takes about 1 MB per channel.
"""
import os
import struct
import sys


def packed_row(width, value):
    out = bytearray()
    left = width
    while left > 0:
        n = min(128, left)
        if n == 1:
            out += bytes([0, value])
        else:
            out += bytes([(257 - n) & 0xFF, value])
        left -= n
    return bytes(out)


def packed_channel(width, height, value):
    row = packed_row(width, value)
    return struct.pack(">H", 1) + struct.pack(">H", len(row)) * height + row * height


def layer_record(top, left, height, width, channels):
    rec = struct.pack(">iiiiH", top, left, top + height, left + width, len(channels))
    for cid, data in channels:
        rec += struct.pack(">hI", cid, len(data))
    extra = struct.pack(">II", 0, 0) + b"\x00\x00\x00\x00"  # mask, ranges, empty name
    rec += b"8BIMnorm" + bytes([255, 0, 0, 0]) + struct.pack(">I", len(extra)) + extra
    return rec


def document(width, height, mode, layers):
    """layers: (top, left, height, width, [(channel id, value), ...])"""
    colours = {1: 1, 3: 3, 4: 4}[mode]
    head = b"8BPS" + struct.pack(">H", 1) + b"\x00" * 6
    head += struct.pack(">HiiHH", colours, height, width, 8, mode)
    head += struct.pack(">I", 0) + struct.pack(">I", 0)  # colour mode data, resources
    records, pixels = b"", b""
    for top, left, h, w, chans in layers:
        data = [(cid, packed_channel(w, h, value)) for cid, value in chans]
        records += layer_record(top, left, h, w, data)
        pixels += b"".join(d for _, d in data)
    info = struct.pack(">h", len(layers)) + records + pixels
    if len(info) % 2:
        info += b"\x00"
    section = struct.pack(">I", len(info)) + info + struct.pack(">I", 0)
    merged = struct.pack(">H", 0) + b"\xff" * (colours * width * height)
    return head + struct.pack(">I", len(section)) + section + merged


def rgb(value):
    return [(-1, 255), (0, value), (1, value // 2), (2, 255 - value)]


CASES = {
    # 20 layers of 8000 x 8000 pixels over a picture of 100 x 100.
    "layers20": lambda: document(
        100, 100, 3, [(-3950, -3950 + 7 * i, 8000, 8000, [(0, 10 * i)]) for i in range(20)]),
    # One layer of 32767 x 32767 pixels over a picture of 1 x 1, RGB and CMYK.
    "tall": lambda: document(1, 1, 3, [(0, 0, 32767, 32767, [(0, 200)])]),
    "tall_cmyk": lambda: document(1, 1, 4, [(0, 0, 32767, 32767, [(0, 200)])]),
    # 20 layers of 32767 x 1000 pixels (transparency and three colours) over a picture of
    # 100 x 1000: every layer is as high as the picture and 327 times as wide.
    "wide20": lambda: document(
        100, 1000, 3, [(0, -16300 + 7 * i, 1000, 32767, rgb(10 * i)) for i in range(20)]),
    # One such layer over a picture of 100 x 8: a small input for the fuzz regressions.
    "wide": lambda: document(100, 8, 3, [(0, -16300, 8, 32767, rgb(70))]),
    # A picture 1 pixel wide and 32767 high.
    "thin": lambda: document(1, 32767, 3, [(0, 0, 32767, 1, rgb(90))]),
}


def main():
    if len(sys.argv) != 3 or (sys.argv[1] not in CASES and sys.argv[1] != "all"):
        sys.exit("usage: hostile_psd.py {%s|all} OUT" % "|".join(CASES))
    if sys.argv[1] == "all":
        os.makedirs(sys.argv[2], exist_ok=True)
        for name, make in CASES.items():
            with open(os.path.join(sys.argv[2], name + ".psd"), "wb") as f:
                f.write(make())
    else:
        with open(sys.argv[2], "wb") as f:
            f.write(CASES[sys.argv[1]]())


if __name__ == "__main__":
    main()
