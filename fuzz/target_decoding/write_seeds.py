#!/usr/bin/env python3
"""Writes the seed corpus of the target_decoding fuzz target: lines of real ideographs with and
without selectors, supplementary bases, broken pairs, and columns at every interesting place.
Each seed is the column (int16, little-endian) then the text in UTF-16LE.
Usage: write_seeds.py FOLDER"""
import os
import struct
import sys

SEEDS = {
    "kuzu_with_selector_at_caret": (0, "葛\U000E0100飾区"),
    "kuzu_with_selector_before_caret": (3, "葛\U000E0100飾区"),
    "caret_between_base_and_selector": (1, "葛\U000E0101"),
    "supplementary_base_with_selector": (0, "\U0002000B\U000E0100x"),
    "caret_splits_a_pair": (1, "a\U0002000B\U000E0100"),
    "selector_alone": (0, "\U000E0100"),
    "two_selectors": (1, "辻\U000E0100\U000E0101"),
    "standardized_selector": (0, "辻\uFE00"),
    "high_surrogate_at_end": (0, "葛\ud840"),
    "lone_low_surrogate": (0, "\udc0b葛"),
    "high_then_ordinary": (0, "\ud840a"),
    "column_past_end": (9, "葛飾"),
    "negative_column": (-1, "葛飾"),
    "empty_line": (0, ""),
    "window_ends_inside_pair": (0, "abc\U0002000B"),
}


def utf16le(text):
    return text.encode("utf-16-le", "surrogatepass")


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, (column, text) in SEEDS.items():
        with open(os.path.join(folder, name + ".line"), "wb") as f:
            f.write(struct.pack("<h", column) + utf16le(text))
    print("wrote %d seeds to %s" % (len(SEEDS), folder))


if __name__ == "__main__":
    main()
