#!/usr/bin/env python3
"""Reads the binary files of the trained model set with struct, on its own,
and checks them against their text forms and the lexicon.

usage: check_model_set.py <model set folder> <trainer work folder>
"""
import os
import struct
import sys

set_dir, work = sys.argv[1], sys.argv[2]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def f32(text):
    """A text value as the float32 it loads to."""
    return struct.unpack("<f", struct.pack("<f", float(text)))[0]


class Reader:
    def __init__(self, path):
        self.data = open(path, "rb").read()
        self.at = 0

    def take(self, fmt):
        values = struct.unpack_from("<" + fmt, self.data, self.at)
        self.at += struct.calcsize("<" + fmt)
        return values

    def one(self, fmt):
        return self.take(fmt)[0]

    def done(self):
        return self.at == len(self.data)


def binary_header(r, tag):
    """Skips the 16-byte header; the weighting of its layout (True: WIG)."""
    head = r.data[:16]
    if head.startswith(b"VREVer"):
        offset, flags = struct.unpack_from("<ii", head, 8)
        r.at = offset
        return flags & 0x0F00 == 0x100
    r.at = 16
    return head.rstrip(b"\0") == b"WIGBINARY" or tag == "WIG"


def text_lines(path):
    lines = open(path, "rb").read().decode().split("\n")
    if lines and lines[0].startswith(("VREAMVer", "WIGTEXT")):
        lines = lines[1:]
    return [line.split() for line in lines if line.strip()]


def genones_binary(path):
    r = Reader(path)
    wig = binary_header(r, "")
    out = []
    for g in range(r.one("i")):
        gid, dim, start, n = r.take("iBBh")
        check(gid == g, "%s: genone id %d" % (path, gid))
        weights = list(r.take("%df" % n)) if wig else None
        gauss = [(list(r.take("%df" % dim)), list(r.take("%df" % dim))) for _ in range(n)]
        out.append((dim, start, weights, gauss))
    check(r.done(), path + ": bytes left over")
    return wig, out


def genones_text(path, wig):
    lines = iter(text_lines(path))
    count = int(next(lines)[1])
    out = []
    for _ in range(count):
        _, dim, start, n = [int(next(lines)[1]) for _ in range(4)]
        weights = [f32(v) for v in next(lines)[1:]] if wig else None
        gauss = []
        for _ in range(n):
            mean = [f32(v) for v in next(lines)[1:]]
            var = [f32(v) for v in next(lines)[1:]]
            gauss.append((mean, var))
        out.append((dim, start, weights, gauss))
    return out


def states_binary(path):
    r = Reader(path)
    wig = binary_header(r, "")
    out = []
    for s in range(r.one("i")):
        sid, streams, dim = r.take("iBB")
        check(sid == s, "%s: state id %d" % (path, sid))
        dims = list(r.take("%dB" % streams))
        sweights = list(r.take("%df" % streams))
        genones = list(r.take("%di" % streams))
        counts = list(r.take("%di" % streams))
        weights = None if wig else [list(r.take("%df" % n)) for n in counts]
        out.append((dim, dims, sweights, genones, counts, weights))
    check(r.done(), path + ": bytes left over")
    return wig, out


def states_text(path, wig):
    lines = iter(text_lines(path))
    count = int(next(lines)[1])
    out = []
    for _ in range(count):
        _, streams, dim = [int(next(lines)[1]) for _ in range(3)]
        dims = [int(v) for v in next(lines)[1:]]
        sweights = [f32(v) for v in next(lines)[1:]]
        genones = [int(v) for v in next(lines)[1:]]
        counts = [int(v) for v in next(lines)[1:]]
        weights = None if wig else [[f32(v) for v in next(lines)[1:]] for _ in range(streams)]
        out.append((dim, dims, sweights, genones, counts, weights))
    return out


# Genone and state files: every binary form against its text twin.
pairs = [("WisBinary", "PlainText", False), ("VersionedBinaryWIS", "VersionedTextWIS", False),
         ("VersionedBinaryWIG", "VersionedTextWIG", True), ("WigBinary", "WigText", True)]
for binary, text, wig in pairs:
    gw, genones = genones_binary("%s/forms/%s/Genone" % (work, binary))
    check(gw == wig, binary + ": genone weighting")
    check(genones == genones_text("%s/forms/%s/Genone" % (work, text), wig), binary + " Genone != " + text)
    sw, states = states_binary("%s/forms/%s/State" % (work, binary))
    check(sw == wig, binary + ": state weighting")
    check(states == states_text("%s/forms/%s/State" % (work, text), wig), binary + " State != " + text)
    check(all(w > 0.0002 for g in genones if g[2] for w in g[2]), binary + ": a WIG weight is pruned")
    check(all(w > 0.0002 for s in states if s[5] for ws in s[5] for w in ws), binary + ": a WIS weight is pruned")
check(open(set_dir + "/Model/Genone", "rb").read() == open(work + "/forms/WisBinary/Genone", "rb").read(),
      "the staged genones are not the WIS binary form")

# Phone set.
r = Reader(set_dir + "/Model/Phoneme")
check(r.data[:16].rstrip(b"\0") == b"VREACOUSTICS", "Phoneme tag")
r.at = 16
phones = []
for _ in range(r.one("i")):
    n = r.one("B")
    name = r.data[r.at:r.at + n + 1]
    r.at += n + 1
    check(name.endswith(b"\0"), "phone name without its NUL")
    phones.append(name[:-1].decode())
check(r.done(), "Phoneme: bytes left over")
check(phones == [line[0] for line in text_lines(work + "/forms/PlainText/Phoneme")], "Phoneme binary != text")
# The vowels after each consonant ("a_b": the "a" of "ba").
check(phones == sorted(["SIL"] + list("bmptklnsf") + [v + "_" + c for v in "aeiou" for c in "bmptklnsf"]),
      "phone set %r" % phones)

# Triphones: "x(*,*)" for every phone, its states in order.
r = Reader(set_dir + "/Model/Triphone")
r.at = 16
binary = []
for _ in range(r.one("i")):
    left, centre, right, n = r.take("hhhi")
    binary.append((left, centre, right, list(r.take("%di" % n))))
check(r.done(), "Triphone: bytes left over")
lines = text_lines(work + "/forms/PlainText/Triphone")
text = []
for i in range(int(lines[0][1])):
    word, ids = lines[1 + 2 * i][1], lines[2 + 2 * i]
    check(ids[0] == "States", "Triphone: no States line")
    text.append((2047, phones.index(word[:word.index("(")]), 2047, [int(v) for v in ids[1:]]))
    check(word.endswith("(*,*)"), "Triphone word " + word)
check(binary == text, "Triphone binary != text")
# A vowel's states after its first are shared by its phones.
flat = [s for t in binary for s in t[3]]
first_met = sorted(set(flat), key=flat.index)
check(first_met == list(range(len(states))), "triphone states are not every state, first met in order")

# Tree lexicon against the lexicon: the root's children are the consonants,
# each consonant's leaves its vowels, each leaf the id of its syllable.
lexicon = [line.split() for line in open(set_dir + "/Syllable.lex").read().splitlines()]
r = Reader(set_dir + "/Syllable.tree")
unused, words, w, l1, l2, n1, n2 = r.take("7i")
check(unused == 0 and words == len(lexicon) == 45, "tree header")
check((n1, n2, l1, l2, w) == (10, 45, 9, 45, 45), "tree counts")
internal_ranges = r.take("%dH" % (n1 + 1))
leaf_ranges = r.take("%dH" % (n1 + 1))
internal_links = [r.take("2H") for _ in range(l1 + 1)]
leaf_links = [r.take("2H") for _ in range(l2 + 1)]
word_ranges = r.take("%dH" % (n2 + 1))
word_ids = r.take("%dH" % (w + 1))
check(r.done(), "tree: bytes left over")
found = {}
for phone, node in internal_links[internal_ranges[0]:internal_ranges[1]]:
    for vowel, leaf in leaf_links[leaf_ranges[node]:leaf_ranges[node + 1]]:
        for word in word_ids[word_ranges[leaf]:word_ranges[leaf + 1]]:
            found[word] = phones[phone] + "-" + phones[vowel].split("_")[0]  # "a_b": the "a" after "b"
check(found == {i: pron for i, (spelling, pron) in enumerate(lexicon)}, "tree words != lexicon")
check(all(spelling == pron.replace("-", "") for spelling, pron in lexicon), "lexicon lines")

# The configuration: CR LF lines, files named relative to its folder.
config = open(set_dir + "/Phonalyze.cfg", "rb").read()
check(config.count(b"\n") == config.count(b"\r\n") > 0, "configuration lines are not CR LF")
for line in config.decode().split("\r\n"):
    if line.split(" ")[0] in ("AcousticModel", "Lexicon", "TreeLexicon", "NoiseComp"):
        name = line.split(" ", 1)[1]
        check(not name.startswith("/"), "not relative: " + line)
        check(os.path.exists(os.path.join(set_dir, name)), "not in the folder: " + line)

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
