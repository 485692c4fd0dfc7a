#!/usr/bin/env python3
"""Writes a small tree lexicon (little-endian) and broken variants of it.

Phones: SIL 0, a 1, b 2, i 3. Syllables: 0 "ba" (b a), 1 "bi" (b i),
2 "a" (a), 3 "ab" (a b), 4 "ba2" (b a, a homophone of 0).

The shape variants are chains of internal nodes of phone a below the root,
ending in one leaf that lists syllable 0.

usage: make_tree_lexicon.py <out> <variant>
"""
import struct
import sys

out, variant = sys.argv[1], sys.argv[2]


def chain(nodes, links_to_next=1, back_to=None):
    """Ranges and links of a chain 0 -> 1 -> ... -> nodes-1 -> leaf 0,
    optionally with a last link from the deepest node back to back_to."""
    internal_ranges, internal_links = [0], []
    for k in range(nodes):
        if k + 1 < nodes:
            internal_links += [(1, k + 1)] * links_to_next
        elif back_to is not None:
            internal_links.append((1, back_to))
        internal_ranges.append(len(internal_links))
    leaf_ranges = [0] * nodes + [1]
    return internal_ranges, leaf_ranges, internal_links, [(1, 0)], [0, 1], [0]


words = 5
internal_ranges = [0, 2, 2, 2]          # root: b -> 1, a -> 2
leaf_ranges = [0, 1, 3, 4]              # root: a; node 1: a, i; node 2: b
internal_links = [(2, 1), (1, 2)]
leaf_links = [(1, 0), (1, 1), (3, 2), (2, 3)]
word_ranges = [0, 1, 3, 4, 5]
word_ids = [2, 0, 4, 1, 3]

if variant == "node-out-of-range":
    internal_links[1] = (1, 3)
elif variant == "range-past-array":
    leaf_ranges[3] = 5
elif variant == "ranges-out-of-order":
    word_ranges[2] = 0
elif variant == "word-out-of-range":
    word_ids[4] = 5
elif variant == "leaf-two-parents":
    leaf_links[3] = (2, 2)              # node 2's b leads to leaf 2, node 1's i too
elif variant == "shared-paths":
    (internal_ranges, leaf_ranges, internal_links, leaf_links,
     word_ranges, word_ids) = chain(40, links_to_next=2)
elif variant == "deep-chain":           # the deepest tree 16-bit numbers allow
    (internal_ranges, leaf_ranges, internal_links, leaf_links,
     word_ranges, word_ids) = chain(65536)
elif variant == "chain-back-to-root":
    (internal_ranges, leaf_ranges, internal_links, leaf_links,
     word_ranges, word_ids) = chain(65535, back_to=0)
elif variant == "chain-back":
    (internal_ranges, leaf_ranges, internal_links, leaf_links,
     word_ranges, word_ids) = chain(65535, back_to=1)
elif variant == "unreached-cycle":      # nodes 2 and 3 lead to each other alone
    internal_ranges = [0, 1, 1, 2, 3]
    internal_links = [(2, 1), (1, 3), (1, 2)]
    leaf_ranges = [0, 1, 3, 4, 4]

n1, n2 = len(internal_ranges) - 1, len(word_ranges) - 1
l1, l2, w = len(internal_links), len(leaf_links), len(word_ids)
data = struct.pack("<7i", 0, words, w, l1, l2, n1, n2)
data += struct.pack("<%dH" % len(internal_ranges), *internal_ranges)
data += struct.pack("<%dH" % len(leaf_ranges), *leaf_ranges)
for phone, node in internal_links + [(0, 0)] + leaf_links + [(0, 0)]:  # each with a spare entry
    data += struct.pack("<2H", phone, node)
data += struct.pack("<%dH" % len(word_ranges), *word_ranges)
data += struct.pack("<%dH" % (len(word_ids) + 1), *(word_ids + [0]))

if variant == "cut-short":
    data = data[:-2]
elif variant == "trailing-bytes":
    data += b"written by a later tool"
elif variant == "huge-word-count":
    data = data[:4] + struct.pack("<i", 65536) + data[8:]
elif variant == "leaf-count-too-large":
    data = data[:24] + struct.pack("<i", 40) + data[28:]

with open(out, "wb") as f:
    f.write(data)
