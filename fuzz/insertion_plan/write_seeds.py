#!/usr/bin/env python3
"""Writes the seed corpus of the insertion_plan fuzz target: short lines with bases in and outside
the BMP, selectors present, lone and doubled selectors, standardized selectors, broken pairs, each
with a mode, anchor, caret, pick and base.
Each seed is mode, anchor, caret, pick, base (one byte each) then the line in UTF-16LE.
Usage: write_seeds.py FOLDER"""
import os
import struct
import sys

# name: (mode, anchor, caret, pick, base, line); pick 0 base alone, 1 present, n: U+E0100 + n - 2
SEEDS = {
    "at_caret_replace": (0, 1, 1, 3, 0, "a葛\U000E0100b"),
    "at_caret_base_alone": (0, 0, 0, 0, 0, "葛\U000E0100"),
    "before_caret_between_base_and_selector": (1, 1, 1, 3, 0, "葛\U000E0100"),
    "before_caret_after_sequence": (1, 3, 3, 2, 0, "葛\U000E0101"),
    "selected_base_only_selector_follows": (2, 0, 1, 3, 0, "葛\U000E0100"),
    "selected_backward": (2, 3, 0, 4, 0, "葛\U000E0100x"),
    "supplementary_base": (0, 0, 0, 2, 0, "\U00020B9F\U000E0100"),
    "two_selectors": (0, 0, 0, 4, 0, "葛\U000E0100\U000E0101"),
    "lone_selector": (1, 2, 2, 2, 0, "\U000E0100葛"),
    "standardized_selector": (0, 0, 0, 2, 0, "葛\uFE00"),
    "standardized_then_ivs": (1, 2, 2, 2, 0, "葛\uFE0F\U000E0100"),
    "caret_splits_pair": (0, 1, 1, 2, 0, "\U00020B9F"),
    "lone_high_surrogate": (0, 0, 0, 2, 0, "葛\ud840"),
    "lone_low_surrogate": (0, 0, 0, 2, 0, "\udd00葛"),
    "other_base": (0, 0, 0, 2, 1, "辻\U000E0100"),
    "pick_past_selectors": (0, 0, 0, 250, 0, "葛"),
    "no_mode": (3, 0, 0, 2, 0, "葛"),
    "empty_line": (1, 0, 0, 2, 0, ""),
    "position_past_line": (1, 9, 9, 2, 0, "葛"),
    "negative_position": (2, 0xFF, 1, 2, 0, "葛"),
}


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, (mode, anchor, caret, pick, base, text) in SEEDS.items():
        with open(os.path.join(folder, name + ".plan"), "wb") as f:
            f.write(struct.pack("<BBBBB", mode, anchor, caret, pick, base))
            f.write(text.encode("utf-16-le", "surrogatepass"))
    print("wrote %d seeds to %s" % (len(SEEDS), folder))


if __name__ == "__main__":
    main()
