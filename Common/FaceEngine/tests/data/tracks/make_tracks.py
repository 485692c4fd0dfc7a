#!/usr/bin/env python3
"""Writes the show track fixtures (*.trk) beside this script.

Built from the byte layout alone with struct, independently of the C++
readers: a head of int32 count and int32 tag, then the cues. A text is a
uint16 length that counts its NUL, then its bytes.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CUE_TAG = 14  # viseme, expression and motion tracks
LIST_TAG = 0  # action and sound-clip tracks


def head(count, tag):
    return struct.pack("<iI", count, tag)


def text(value):
    raw = value.encode("ascii") + b"\0"
    return struct.pack("<H", len(raw)) + raw


def viseme(vid, start, end, value):
    return struct.pack("<Hiii", vid, start, end, value)


def expression(eid, start, end, intensity):
    return struct.pack("<Hiii", eid, start, end, intensity)


def motion(pitch, yaw, roll, start, end):
    return struct.pack("<HHHii", pitch, yaw, roll, start, end)


def action(start, end, kind, payload=b""):
    return struct.pack("<iiH", start, end, kind) + payload


def value_texts(value, a, b):
    return struct.pack("<H", value) + text(a) + text(b)


def sound_clip(start, end, value, name, volume):
    return struct.pack("<iii", start, end, value) + text(name) + struct.pack("<i", volume)


FIXTURES = {
    "visemes.trk": head(2, CUE_TAG) + viseme(1, 0, 1600, 80) + viseme(0, 1600, 3200, 100),
    # An id past the name table keeps its number.
    "visemes_unknown_id.trk": head(1, CUE_TAG) + viseme(15, 0, 16, 50),
    # Far more cues claimed than present; the third is cut off.
    "visemes_huge_count.trk": head(0x7FFFFFFF, CUE_TAG)
    + viseme(2, 0, 800, 90)
    + viseme(3, 800, 1600, 70)
    + viseme(4, 1600, 2400, 60)[:7],
    "visemes_negative_count.trk": head(-3, CUE_TAG) + viseme(1, 0, 1600, 80),
    "visemes_bad_tag.trk": head(2, 13) + viseme(1, 0, 1600, 80) + viseme(0, 1600, 3200, 100),
    "head_only_half.trk": struct.pack("<i", 1),
    "expressions.trk": head(2, CUE_TAG) + expression(6, 160, 960, 50) + expression(7, 960, 1600, 20),
    # 0xFFF6 is -10; the second cue's times are the int32 extremes.
    "motions.trk": head(2, CUE_TAG)
    + motion(0xFFF6, 12, 0x8000, 0, 800)
    + motion(0, 0, 0x7FFF, 0x7FFFFFFF, -0x80000000),
    "actions.trk": head(3, LIST_TAG)
    + action(0, 1600, 0, value_texts(0xFFFF, "A", "Bee"))
    + action(1600, 3200, 1, text("Studio"))
    + action(3200, 4800, 2, text("note")),
    # A type with no payload of its own comes before the background change.
    "actions_unknown_type.trk": head(2, LIST_TAG) + action(0, 800, 5) + action(800, 1600, 1, text("Garden")),
    # The file ends inside the second cue's text.
    "actions_cut_off.trk": head(2, LIST_TAG)
    + action(0, 800, 2, text("note"))
    + action(800, 1600, 1, text("Studio"))[:-3],
    # A name longer than its field, then a cue that must still be read.
    "actions_long_text.trk": head(2, LIST_TAG)
    + action(0, 800, 1, text("X" * 599))
    + action(800, 1600, 1, text("Studio")),
    "sound_clips.trk": head(2, LIST_TAG)
    + sound_clip(0, 16000, 7, "Bell", 80)
    + sound_clip(16000, 32000, 0, "L" * 299, 55),
}


def main():
    for name, data in FIXTURES.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
