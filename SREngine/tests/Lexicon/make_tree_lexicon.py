#!/usr/bin/env python3
"""Writes a small tree lexicon (little-endian) and broken variants of it.

Phones: SIL 0, a 1, b 2, i 3. Syllables: 0 "ba" (b a), 1 "bi" (b i),
2 "a" (a), 3 "ab" (a b), 4 "ba2" (b a, a homophone of 0).

usage: make_tree_lexicon.py <out> <variant>
"""
import struct
import sys

out, variant = sys.argv[1], sys.argv[2]

words = 5
internal_ranges = [0, 2, 2, 2]          # root: b -> 1, a -> 2
leaf_ranges = [0, 1, 3, 4]              # root: a; node 1: a, i; node 2: b
internal_links = [(2, 1), (1, 2), (0, 0)]             # one spare entry
leaf_links = [(1, 0), (1, 1), (3, 2), (2, 3), (0, 0)]  # one spare entry
word_ranges = [0, 1, 3, 4, 5]
word_ids = [2, 0, 4, 1, 3, 0]

if variant == "node-out-of-range":
    internal_links[1] = (1, 3)
elif variant == "range-past-array":
    leaf_ranges[3] = 5
elif variant == "ranges-out-of-order":
    word_ranges[2] = 0
elif variant == "word-out-of-range":
    word_ids[4] = 5

n1, n2 = len(internal_ranges) - 1, len(word_ranges) - 1
l1, l2, w = len(internal_links) - 1, len(leaf_links) - 1, len(word_ids) - 1
data = struct.pack("<7i", 0, words, w, l1, l2, n1, n2)
data += struct.pack("<%dH" % len(internal_ranges), *internal_ranges)
data += struct.pack("<%dH" % len(leaf_ranges), *leaf_ranges)
for phone, node in internal_links + leaf_links:
    data += struct.pack("<2H", phone, node)
data += struct.pack("<%dH" % len(word_ranges), *word_ranges)
data += struct.pack("<%dH" % len(word_ids), *word_ids)

if variant == "cut-short":
    data = data[:-2]
elif variant == "huge-word-count":
    data = data[:4] + struct.pack("<i", 65536) + data[8:]
elif variant == "leaf-count-too-large":
    data = data[:24] + struct.pack("<i", 40) + data[28:]

with open(out, "wb") as f:
    f.write(data)
