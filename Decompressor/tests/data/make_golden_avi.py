#!/usr/bin/env python3
"""Writes golden.avi: a PV10 stream of a small head of its own, written
without any of the suite's code.

The head is a flat face plate of 4 x 4 vertices (18 triangles on the face
picture) with two teeth triangles below it and feature point 7.1 at its
centre; its pictures are ImageMagick JPEGs. The package is zipped with
zipfile into the MONO chunk of the format header; the AVI is packed with
struct. Frame n carries all 68 FAPs, zero but for head pitch n * 3000 and
head yaw (n - 3) * 8000.

usage: make_golden_avi.py <output.avi>
"""
import io
import os
import struct
import subprocess
import sys
import tempfile
import zipfile

WIDTH, HEIGHT, FRAMES = 96, 72, 6
FAP_COUNT = 68
POINT_COUNT = 84
POINT_7_1 = 42  # flat index of feature point 7.1
REGION_COUNT = 18


def mesh():
    vertices, triangles = [], []
    side = 4
    for row in range(side):
        for col in range(side):
            vertices.append((-12.0 + 8.0 * col, 8.0 + 8.0 * row, 1.0 + (col % 2)))
    for row in range(side - 1):
        for col in range(side - 1):
            a = row * side + col
            b, c, d = a + 1, a + side, a + side + 1

            def uv(i):
                return ((i % side) / (side - 1), 1.0 - (i // side) / (side - 1))

            triangles.append(((a, b, d), 0, (uv(a), uv(b), uv(d))))
            triangles.append(((a, d, c), 0, (uv(a), uv(d), uv(c))))
    # Two teeth triangles under the plate.
    base = len(vertices)
    vertices += [(-6.0, 4.0, 3.0), (6.0, 4.0, 3.0), (6.0, 7.0, 3.0), (-6.0, 7.0, 3.0)]
    triangles.append(((base, base + 1, base + 2), 1, ((0, 1), (1, 1), (1, 0))))
    triangles.append(((base, base + 2, base + 3), 2, ((0, 1), (1, 0), (0, 0))))

    out = struct.pack('<ii', len(vertices), len(triangles))
    for v in vertices:
        out += struct.pack('<3f', *v)
    for corners, slot, uvs in triangles:
        out += struct.pack('<4i', *corners, slot)
        for u, v in uvs:
            out += struct.pack('<2f', u, v)
    points = [-1] * POINT_COUNT
    points[POINT_7_1] = 5  # a vertex in the middle of the plate
    out += struct.pack('<%di' % POINT_COUNT, *points)
    out += struct.pack('<i', 0) * REGION_COUNT  # no region members
    out += struct.pack('<i', 0) * 3  # no eyelid pairs or edges
    return out


def jpeg(folder, name, size, *pattern):
    path = os.path.join(folder, name)
    subprocess.run(['convert', '-size', size, *pattern, '-colorspace', 'sRGB', '-type',
                    'TrueColor', '-interlace', 'none', '-quality', '90', 'JPEG:' + path],
                   check=True)
    with open(path, 'rb') as f:
        return f.read()


def chunk(tag, data):
    return tag + struct.pack('<I', len(data)) + data


def riff_chunk(tag, data):
    return chunk(tag, data) + (b'\0' if len(data) % 2 else b'')


def riff_list(kind, body):
    return riff_chunk(b'LIST', kind + body)


def package(folder):
    return b''.join([
        chunk(b'MESH', mesh()),
        chunk(b'FTXJ', jpeg(folder, 'face.jpg', '256x256', 'gradient:#f0c080-#603020')),
        chunk(b'MSKJ', jpeg(folder, 'mask.jpg', '256x256', 'radial-gradient:white-black')),
        chunk(b'TTTJ', jpeg(folder, 'top.jpg', '64x16', 'xc:#f8f8f0')),
        chunk(b'BTTJ', jpeg(folder, 'bottom.jpg', '64x16', 'xc:#e0e0d8')),
        chunk(b'BGRJ', jpeg(folder, 'back.jpg', '256x256', 'pattern:checkerboard')),
    ])


def fap_frame(n):
    values = [0] * FAP_COUNT
    values[47] = n * 3000  # head pitch
    values[48] = (n - 3) * 8000  # head yaw
    mask = bytes([0xFF] * 8 + [0x0F])
    return chunk(b'CFPS', mask + struct.pack('<%di' % FAP_COUNT, *values))


def main():
    with tempfile.TemporaryDirectory() as folder:
        head = package(folder)
    archive = io.BytesIO()
    with zipfile.ZipFile(archive, 'w', zipfile.ZIP_DEFLATED) as z:
        info = zipfile.ZipInfo('head', date_time=(2020, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        z.writestr(info, head)
    extension = chunk(b'MONO', archive.getvalue())
    strf = struct.pack('<IiiHHIIiiII', 40 + len(extension), WIDTH, HEIGHT, 1, 32, 0x30315650,
                       0, 0, 0, 0, 0) + extension
    frames = [fap_frame(n) for n in range(FRAMES)]

    avih = struct.pack('<14I', 40000, 0, 0, 0x10, FRAMES, 0, 1, 0, WIDTH, HEIGHT, 0, 0, 0, 0)
    strh = b'vidsPV10' + struct.pack('<10I4H', 0, 0, 0, 1, 25, 0, FRAMES, 0, 0, 0, 0, 0,
                                     WIDTH, HEIGHT)
    hdrl = riff_chunk(b'avih', avih) + riff_list(
        b'strl', riff_chunk(b'strh', strh) + riff_chunk(b'strf', strf))
    movi, idx1 = b'', b''
    for frame in frames:
        idx1 += b'00dc' + struct.pack('<3I', 0x10, 4 + len(movi), len(frame))
        movi += riff_chunk(b'00dc', frame)
    body = b'AVI ' + riff_list(b'hdrl', hdrl) + riff_list(b'movi', movi) + riff_chunk(b'idx1', idx1)
    with open(sys.argv[1], 'wb') as f:
        f.write(riff_chunk(b'RIFF', body))


if __name__ == '__main__':
    main()
