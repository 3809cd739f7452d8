#!/usr/bin/env python3
"""Writes the fuzz seeds that other programs or a few lines of Python make (run from anywhere):

  corpus/fuzz_bmp/im_*.bmp          ImageMagick 6.9 (convert): 8-bit palette, 24-bit, 32-bit BI_RGB
  corpus/fuzz_file_reader/*         a kind byte (0 file, 1 link to it, 2 folder, 3 nothing, 4 pipe)
                                    and a PSD from corpus/fuzz_psd
  corpus/fuzz_drives/*              Lentora.ini files with a [Drives] group
  corpus/fuzz_project_psd/*         project files' first lines
  pending/fuzz_psd/*.psd            documents whose layers are far larger than the picture: a
                                    reader that keeps the rows outside the picture balloons on them

With --large it also writes pending/fuzz_psd/large_1x1_layer_32767.psd (8.4 MB, not kept in the
repository): a 1 x 1 picture with one PackBits layer of 32767 x 32767; run fuzz_psd on it with
-max_len=9000000 and the options of corpus/fuzz_psd.options.

The seeds that only the program's own writers make (SaveBmp, the view files) come from the
write_fuzz_seeds program of the normal build.
"""
import os
import shutil
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def write(rel, data):
    path = os.path.join(HERE, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def psd(width, height, mode, layers):
    """A PSD whose layers are (top, left, bottom, right, channel ids); every channel is PackBits
    data of the least length the reader takes: runs of 128 equal bytes, the rest left to zero."""
    records, data = b"", b""
    for top, left, bottom, right, ids in layers:
        w, h = right - left, bottom - top
        runs = (w * h + 127) // 128 // 2
        counts = struct.pack(">%dH" % h, *([min(w, 0xFFFF)] * h))
        channel = struct.pack(">H", 1) + counts + b"\x81\x40" * runs
        # PackBits data must hold at least one byte per 128 pixels after the row counts.
        channel += b"\x81\x40" * max(0, ((w * h + 127) // 128 - 2 * runs + 1) // 2)
        records += struct.pack(">4iH", top, left, bottom, right, len(ids))
        for i in ids:
            records += struct.pack(">hI", i, len(channel))
        extra = struct.pack(">II", 0, 0) + b"\x03abc"
        records += b"8BIMnorm" + bytes([255, 0, 0, 0]) + struct.pack(">I", len(extra)) + extra
        data += channel * len(ids)
    info = struct.pack(">h", len(layers)) + records + data
    if len(info) % 2:
        info += b"\0"
    section = struct.pack(">I", len(info)) + info + struct.pack(">I", 0)
    channels = {1: 1, 3: 3, 4: 4}[mode]
    header = b"8BPS" + struct.pack(">H6xHIIHH", 1, channels, height, width, 8, mode)
    merged = struct.pack(">H", 0) + b"\0" * (width * height * channels)
    return header + struct.pack(">II", 0, 0) + struct.pack(">I", len(section)) + section + merged


def imagemagick_bmps():
    if not shutil.which("convert"):
        print("ImageMagick is missing: the im_*.bmp seeds are kept as they are")
        return
    d = os.path.join(HERE, "corpus", "fuzz_bmp")
    os.makedirs(d, exist_ok=True)
    for args, name in [
        (["-size", "6x40", "gradient:black-white", "-type", "Palette", "BMP3:"], "im_8.bmp"),
        (["-size", "7x5", "gradient:red-blue", "-type", "TrueColor", "BMP3:"], "im_24.bmp"),
        (["-size", "7x5", "gradient:red-blue", "-alpha", "set", "-channel", "A", "-evaluate",
          "set", "50%", "+channel", "-define", "bmp3:alpha=true", "BMP3:"], "im_32.bmp"),
    ]:
        out = args.pop()
        subprocess.run(["convert"] + args + [out + os.path.join(d, name)], check=True)


def main():
    imagemagick_bmps()

    seed_psd = open(os.path.join(HERE, "corpus", "fuzz_psd", "gimp_rgb.psd"), "rb").read()
    for kind, name in [(0, "file"), (1, "link"), (2, "folder"), (3, "missing"), (4, "pipe")]:
        write("corpus/fuzz_file_reader/%s_gimp_rgb" % name, bytes([kind]) + seed_psd)
    write("corpus/fuzz_file_reader/file_text", b"\0/home/user/pictures/pic.psd\n3099\n1 2\n")

    write("corpus/fuzz_drives/four_drives.ini",
          b"[Drives]\nD=/media/shared\nE=/tmp/e/\nF = /mnt/../srv/f//x\nG=\n")
    write("corpus/fuzz_drives/other_groups.ini",
          b"[General]\nD=/nowhere\n\n[Drives]\nd=/lower\nD=\"/quoted path/with space\"\n"
          b"C=/not/c\n[Drives/Sub]\nE=/sub\n")

    for name, line in [("unix", b"/home/user/pic.psd"), ("windows", b"C:\\Users\\u\\pic.psd"),
                       ("folder", b"/x/dir.psd"), ("pipe", b"pipe.psd"),
                       ("link", b"/x/link.psd"), ("dots", b"/x/.."), ("control", b"pic\x01.psd")]:
        write("corpus/fuzz_project_psd/" + name, line + b"\n3099\n0\n")

    # A 100 x 100 picture with two layers of 8000 x 8000 reaching past every side of it.
    write("pending/fuzz_psd/canvas_100_layers_8000.psd",
          psd(100, 100, 1, [(-3950, -3950, 4050, 4050, [0]), (-7950, 0, 50, 8000, [0])]))
    # A 1 x 1 picture with one layer 32767 pixels wide and 2048 high, and a CMYK one with
    # transparency; the whole 32767 x 32767 layer needs an 8.4 MB file (--large).
    write("pending/fuzz_psd/canvas_1x1_layer_32767x2048.psd",
          psd(1, 1, 1, [(0, 0, 2048, 32767, [0])]))
    write("pending/fuzz_psd/canvas_1x1_cmyk_layer_32767x768.psd",
          psd(1, 1, 4, [(-300, 0, 468, 32767, [-1, 0, 1, 2, 3])]))
    if "--large" in sys.argv:
        write("pending/fuzz_psd/large_1x1_layer_32767.psd",
              psd(1, 1, 1, [(0, 0, 32767, 32767, [0])]))


if __name__ == "__main__":
    main()
