#!/usr/bin/env python3
"""Writes the golden show files sample.hdp, sample.hap and sample.pvp.

Built from the byte layout alone with struct, independently of the C++
reader and writer, which must read these files and write them back byte for
byte. Run from any folder; the files land beside this script.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

PROJECT_MAGIC = b"Morvantis PuppetVoice Project File\0"
HDP_MAGIC = b"Morvantis PuppetVoice Head Definition Pack\0"
HAP_MAGIC = b"Morvantis PuppetVoice Head Animation Pack\0"
VERSION = 9


def text(value, size):
    """A NUL-terminated text in a zero-filled field of `size` bytes."""
    raw = value.encode("ascii")
    assert len(raw) < size
    return raw + b"\0" * (size - len(raw))


def file_info(category_id, category, author, company, title, keyword, comment):
    block = struct.pack("<i", category_id)
    block += text(category, 32) + text(author, 32) + text(company, 32)
    block += text(title, 64) + text(keyword, 128) + text(comment, 256)
    assert len(block) == 548
    return block


def record(tag, data):
    return struct.pack("<II", tag, len(data)) + data


def chunk(tag, data):
    assert len(tag) == 4
    return tag.encode("ascii") + struct.pack("<I", len(data)) + data


def name_chunk(tag, name):
    return chunk(tag, name.encode("ascii") + b"\0")


def payload(label, size):
    """Recognisable element bytes: the label, then a counting pattern."""
    raw = label.encode("ascii")
    return (raw + bytes((i * 37 + 11) & 0xFF for i in range(size)))[:size]


def tiny_wave(samples):
    data = b"".join(struct.pack("<h", s) for s in samples)
    fmt = struct.pack("<HHIIHH", 1, 1, 16000, 32000, 2, 16)
    body = b"WAVE" + chunk("fmt ", fmt) + chunk("data", data)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def head_definition_pack():
    out = HDP_MAGIC + struct.pack("<H", VERSION)
    out += record(0x10000, text("face.jpg", 256) + text("mask.jpg", 256))
    out += record(0x10001, struct.pack("<i", -7))
    out += record(0x10010, file_info(3, "Portrait", "Ann Author", "Acme Heads",
                                     "Sample head", "face head sample",
                                     "A head definition pack for the tests."))
    out += chunk("MESH", payload("mesh", 41))
    out += chunk("FTXJ", b"\xff\xd8" + payload("face", 30) + b"\xff\xd9")
    out += chunk("MSKJ", b"\xff\xd8" + payload("mask", 17) + b"\xff\xd9")
    out += chunk("TTTJ", b"\xff\xd8" + payload("top", 9) + b"\xff\xd9")
    out += chunk("BTTJ", b"")
    return out


def head_animation_pack():
    out = HAP_MAGIC + struct.pack("<H", VERSION)
    out += record(0x100000, text("hello.wav", 256))
    out += record(0x100001, struct.pack("<7i", 1, 0, 1, 1, 0, 0, 1))
    out += record(0x100010, file_info(5, "Greeting", "Bo Builder", "Acme Shows",
                                      "Sample show", "hello wave",
                                      "A head animation pack for the tests."))
    out += chunk("SPCW", tiny_wave([0, 1000, -1000, 32767, -32768, 5]))
    out += chunk("VISM", payload("visemes", 24))
    out += chunk("EXPR", payload("expressions", 19))
    out += chunk("MOTN", payload("motion", 12))
    out += chunk("ACTN", payload("actions", 33))
    out += name_chunk("BGDN", "Sky")
    out += chunk("BGRJ", b"\xff\xd8" + payload("sky", 21) + b"\xff\xd9")
    out += name_chunk("BGDN", "Sea")
    out += chunk("BGRJ", b"\xff\xd8" + payload("sea", 22) + b"\xff\xd9")
    out += chunk("ADID", payload("clips", 16))
    out += name_chunk("ADDN", "Bell")
    out += chunk("ADWA", tiny_wave([7, 7, 7]))
    out += name_chunk("ADDN", "Drum")
    out += chunk("ADWA", tiny_wave([-3]))
    return out


def project(hdp, hap):
    info = record(0, text("Sample head", 256) + text("Sample show", 256))
    info += record(1, file_info(8, "Demo", "Cy Creator", "Acme Projects",
                                "Sample project", "project sample",
                                "A project joining the two packs."))
    out = PROJECT_MAGIC + struct.pack("<H", VERSION)
    out += struct.pack("<II", 32, len(info)) + info
    out += struct.pack("<II", 16, len(hdp)) + hdp
    out += struct.pack("<II", 17, len(hap)) + hap
    out += struct.pack("<I", 0xFFF0)
    return out


def main():
    hdp = head_definition_pack()
    hap = head_animation_pack()
    files = {"sample.hdp": hdp, "sample.hap": hap, "sample.pvp": project(hdp, hap)}
    for name, data in files.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
