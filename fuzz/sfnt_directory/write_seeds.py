#!/usr/bin/env python3
"""Writes the seed corpus of the sfnt_directory fuzz target: small font files laid out by hand,
one with a real 'cmap' table (a seed of the cmap_coverage target) inside, and the directories of
the installed real fonts with their tables cut off. Usage: write_seeds.py FOLDER"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CMAP_SEED = os.path.join(HERE, "..", "corpus", "cmap_coverage", "hanamina_trimmed.cmap")
REAL_FONTS = {
    "hanamina_directory": "/usr/share/fonts/truetype/hanazono/HanaMinA.ttf",
    "ipamj_directory": "/usr/share/fonts/truetype/ipamj/ipamjm.ttf",
    "noto_serif_cjk_collection_directories": "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc",
}


def directory(start, tables, version=0x00010000, count=None):
    """A table directory at file offset start for (tag, bytes) pairs, with the tables after it."""
    count = len(tables) if count is None else count
    head = struct.pack(">IHHHH", version, count, 0, 0, 0)
    offset = start + 12 + 16 * len(tables)
    records = b""
    body = b""
    for tag, data in tables:
        records += struct.pack(">4sIII", tag, 0, offset + len(body), len(data))
        body += data
    return head + records + body


def collection(faces):
    """A TrueType Collection of the given lists of tables, one directory per face."""
    header_size = 12 + 4 * len(faces)
    offsets = []
    body = b""
    for tables in faces:
        offsets.append(header_size + len(body))
        body += directory(header_size + len(body), tables)
    return struct.pack(">4sHHI", b"ttcf", 1, 0, len(faces)) + b"".join(
        struct.pack(">I", o) for o in offsets) + body


def cut_real_directories(path):
    """The header and the table directories of a real font file, its tables left out."""
    with open(path, "rb") as f:
        data = f.read(1 << 16)
    if data[:4] == b"ttcf":
        (count,) = struct.unpack_from(">I", data, 8)
        count = min(count, 2)
        offsets = struct.unpack_from(">%dI" % count, data, 12)
        end = max(o + 12 + 16 * struct.unpack_from(">H", data, o + 4)[0] for o in offsets)
    else:
        end = 12 + 16 * struct.unpack_from(">H", data, 4)[0]
    return data[:end]


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    with open(CMAP_SEED, "rb") as f:
        cmap = f.read()
    seeds = {
        "truetype_two_tables": directory(0, [(b"cmap", b"CMAP"), (b"name", b"NAM")]),
        "cff_version": directory(0, [(b"cmap", b"CMAP")], version=0x4F54544F),
        "apple_true_version": directory(0, [(b"head", b"HEAD")], version=0x74727565),
        "unknown_version": directory(0, [(b"cmap", b"CMAP")], version=0x774F4646),
        "real_cmap_inside": directory(0, [(b"head", b"HEAD"), (b"cmap", cmap)]),
        "records_past_end": directory(0, [(b"cmap", b"CMAP")], count=3)[:12 + 16],
        "table_length_wraps": struct.pack(">IHHHH4sIII", 0x00010000, 1, 0, 0, 0, b"cmap", 0, 28,
                                          0xFFFFFFF0) + b"\0" * 4,
        "collection_two_faces": collection([[(b"cmap", b"ONE!")], [(b"name", b"N"),
                                                                   (b"cmap", b"TWO!")]]),
        "collection_count_overflows": struct.pack(">4sHHII", b"ttcf", 1, 0, 0x40000001, 16) +
        directory(16, [(b"cmap", b"CMAP")]),
        "collection_offset_past_end": struct.pack(">4sHHII", b"ttcf", 1, 0, 1, 0xFFFFFFFF),
        "collection_header_cut": b"ttcf\0\1\0\0\0",
    }
    for name, path in REAL_FONTS.items():
        if os.path.exists(path):
            seeds[name] = cut_real_directories(path)
        else:
            print("%s not found: no seed %s" % (path, name), file=sys.stderr)
    for name, data in seeds.items():
        with open(os.path.join(folder, name + ".font"), "wb") as f:
            f.write(data)
    print("wrote %d seeds to %s" % (len(seeds), folder))


if __name__ == "__main__":
    main()
