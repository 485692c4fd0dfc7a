#!/usr/bin/env python3
"""Writes the ZIP archives the in-memory unzip tests read, into the folder
given as the only argument.

Good archives are written by zipfile; beside each NAME.zip goes NAME.out, the
bytes zipfile itself reads back (every member that is not a directory, in
archive order, joined). Damaged archives are good ones patched with struct;
they get no .out, because extracting them must fail. crc.kept holds the bytes
that stay in the output when the second member's CRC fails: both members.
"""

import io
import os
import random
import struct
import sys
import zipfile

STAMP = (2024, 1, 2, 3, 4, 6)


def payload(size, seed):
    """Bytes that deflate well but not to nothing: words from a small list."""
    rng = random.Random(seed)
    words = [b"mesh", b"face", b"mask", b"teeth", b"viseme", b"\x00\x01\x02", b"\xff" * 3]
    out = bytearray()
    while len(out) < size:
        out += rng.choice(words) + bytes([rng.randrange(256)])
    return bytes(out[:size])


def info(name, method):
    zi = zipfile.ZipInfo(name, STAMP)
    zi.compress_type = method
    return zi


def archive(members, comment=b""):
    """members: (name, bytes, method) in order."""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as zf:
        for name, data, method in members:
            zf.writestr(info(name, method), data)
        zf.comment = comment
    return buf.getvalue()


class Unseekable:
    """A stream without tell or seek: zipfile writes data descriptors."""

    def __init__(self):
        self.buf = io.BytesIO()

    def write(self, data):
        return self.buf.write(data)

    def flush(self):
        pass


def descriptor_archive(name, data):
    stream = Unseekable()
    with zipfile.ZipFile(stream, "w") as zf:
        zf.writestr(info(name, zipfile.ZIP_DEFLATED), data)
    return stream.buf.getvalue()


def zip64_archive(name, data):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as zf:
        with zf.open(info(name, zipfile.ZIP_DEFLATED), "w", force_zip64=True) as member:
            member.write(data)
    return buf.getvalue()


def end_record(data):
    """Offset of the end record of an archive without a comment."""
    at = len(data) - 22
    assert struct.unpack_from("<I", data, at)[0] == 0x06054B50
    return at


def central_headers(data):
    """Offsets of the central headers, in order."""
    end = end_record(data)
    count, _, offset = struct.unpack_from("<HII", data, end + 10)
    headers = []
    for _ in range(count):
        headers.append(offset)
        n, m, k = struct.unpack_from("<HHH", data, offset + 28)
        offset += 46 + n + m + k
    return headers


def local_header(data, central):
    return struct.unpack_from("<I", data, central + 42)[0]


def patched(data, fmt, offset, value):
    out = bytearray(data)
    struct.pack_into(fmt, out, offset, value)
    return bytes(out)


def flip(data, offset):
    return patched(data, "<B", offset, data[offset] ^ 0xFF)


def add_to(data, fmt, offset, delta):
    return patched(data, fmt, offset, struct.unpack_from(fmt, data, offset)[0] + delta)


def expected(data):
    with zipfile.ZipFile(io.BytesIO(data)) as zf:
        return b"".join(zf.read(i) for i in zf.infolist() if not i.is_dir())


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)

    first = payload(3000, 1)
    second = payload(5000, 2)
    deflated = archive([("MESH", second, zipfile.ZIP_DEFLATED)])
    two = archive([("MESH", first, zipfile.ZIP_DEFLATED), ("FTXJ", second, zipfile.ZIP_STORED)])
    descriptor = descriptor_archive("MESH", second)
    max_comment = archive([("MESH", first, zipfile.ZIP_DEFLATED)], b"c" * 65535)

    good = {
        "stored": archive([("MESH", first, zipfile.ZIP_STORED)]),
        "deflated": deflated,
        "two": two,
        "directory": archive([("head/", b"", zipfile.ZIP_STORED),
                              ("head/MESH", first, zipfile.ZIP_DEFLATED)]),
        "empty": archive([]),
        "descriptor": descriptor,
        "big": archive([("MESH", payload(200 * 1024, 3), zipfile.ZIP_DEFLATED)]),
        "max_comment": max_comment,
    }

    one = central_headers(deflated)[0]
    second_central = central_headers(two)[1]
    local = local_header(deflated, one)
    end = end_record(deflated)
    locator = struct.pack("<IIQI", 0x07064B50, 0, 0, 1)
    bad = {
        "zip64": zip64_archive("MESH", second),
        "crc": flip(two, second_central + 16),
        "encrypted": patched(patched(deflated, "<H", one + 8, 1), "<H", local + 6, 1),
        "method12": patched(patched(deflated, "<H", one + 10, 12), "<H", local + 8, 12),
        "cut": deflated[:-10],
        "data_short": add_to(deflated, "<I", one + 20, -1),
        # The data descriptor behind the data keeps one more byte inside.
        "data_long": add_to(descriptor, "<I", central_headers(descriptor)[0] + 20, 1),
        "size_small": add_to(deflated, "<I", one + 24, -1),
        "size_large": add_to(deflated, "<I", one + 24, 1),
        "huge": patched(deflated, "<I", one + 24, 100 * 1024 * 1024),
        "past_search": max_comment + b"x",
        "multidisk": patched(deflated, "<H", end + 4, 1),
        "locator": deflated[:end] + locator + deflated[end:],
        "directory_outside": patched(deflated, "<I", end + 16, len(deflated)),
        "local_outside": patched(deflated, "<I", one + 42, len(deflated) - 10),
    }

    for name, data in good.items():
        with open(os.path.join(out_dir, name + ".zip"), "wb") as f:
            f.write(data)
        with open(os.path.join(out_dir, name + ".out"), "wb") as f:
            f.write(expected(data))
    for name, data in bad.items():
        with open(os.path.join(out_dir, name + ".zip"), "wb") as f:
            f.write(data)
    with open(os.path.join(out_dir, "crc.kept"), "wb") as f:
        f.write(first + second)


if __name__ == "__main__":
    main()
