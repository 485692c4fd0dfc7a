#!/usr/bin/env python3
"""Writes the face model fixtures: each model as a text model (.pvm) and as a
binary model (.bin), from one description, so the two readers can be checked
against each other. Run it in this folder."""
import struct

GROUP_SIZES = [0, 14, 14, 6, 4, 4, 1, 10, 15, 10, 6]
REGION_COUNT = 18

# One vertex, one triangle, nothing bound: the smallest complete binary model.
ONE_TRIANGLE = {
    "vertices": [(1.5, -2.0, 3.0)],
    "triangles": [((0, 0, 0), 1, [(0.25, 0.5), (0.75, 0.5), (1.0, 1.0)])],
    "points": {},
    "regions": {},
    "left": [],
    "right": [],
    "edges": [],
}

# A few of every section, with values the model must refuse mixed in.
SMALL = {
    "vertices": [
        (0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (1.0, 1.0, 0.0), (0.0, 1.0, 0.0),
        (0.5, -1.0, 0.25), (0.5, 2.0, -0.5), (2.0, 0.5, 1.0), (-1.0, 0.5, 0.0),
    ],
    "triangles": [
        ((0, 1, 2), 0, [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0)]),
        ((0, 2, 3), 1, [(0.0, 0.0), (1.0, 1.0), (0.0, 1.0)]),
        ((4, 1, 0), 7, [(0.5, 0.5), (0.25, 0.75), (0.125, 0.0)]),
        ((9, 1, 2), 2, [(0.1, 0.2), (0.3, 0.4), (0.5, 0.6)]),    # corner 9 refused
        ((5, 6, 7), 12, [(0.7, 0.8), (0.9, 1.0), (0.0, 0.5)]),   # slot 12 refused
    ],
    # (group, index): vertex
    "points": {
        (1, 0): 4,    # 2.1
        (1, 1): 5,    # 2.2
        (2, 0): 6,    # 3.1
        (2, 2): 7,    # 3.3
        (6, 0): 2,    # 7.1
        (8, 7): 3,    # 9.8 may not be bound
        (1, 13): 99,  # 2.14: no such vertex
    },
    "regions": {
        0: [0, 1, 1, 4],  # duplicate 1; 4 is the vertex of FAP-driven 2.1
        2: [-1],
        5: [2, 3],
        17: [3],
    },
    "left": [(0, 3), (1, 2), (1, 1)],  # (1, 1) refused
    "right": [(2, 1), (5, 9)],         # 9 refused
    "edges": [(1, 0), (0, 1), (2, 2), (3, 2)],
}


def point_values(model):
    values = []
    for group, size in enumerate(GROUP_SIZES):
        for index in range(size):
            values.append(model["points"].get((group, index), -1))
    return values


def write_binary(model, path):
    out = bytearray()
    out += struct.pack("<ii", len(model["vertices"]), len(model["triangles"]))
    for v in model["vertices"]:
        out += struct.pack("<fff", *v)
    for corners, slot, uvs in model["triangles"]:
        out += struct.pack("<iiii", *corners, slot)
        for u, v in uvs:
            out += struct.pack("<ff", u, v)
    for value in point_values(model):
        out += struct.pack("<i", value)
    for region in range(REGION_COUNT):
        members = model["regions"].get(region, [])
        out += struct.pack("<i", len(members))
        for vertex in members:
            out += struct.pack("<i", vertex)
    for pairs in (model["left"], model["right"], model["edges"]):
        out += struct.pack("<i", len(pairs))
        for a, b in pairs:
            out += struct.pack("<ii", a, b)
    with open(path, "wb") as f:
        f.write(out)


def write_text(model, path, geometry_only=False):
    # Label words are free text; numbers among them must not confuse a reader.
    lines = ["Vertices %d Triangles %d" % (len(model["vertices"]), len(model["triangles"]))]
    for i, (x, y, z) in enumerate(model["vertices"]):
        lines.append("v %d %r %r %r" % (i, x, y, z))
    for i, (corners, slot, uvs) in enumerate(model["triangles"]):
        coords = " ".join("%r %r" % uv for uv in uvs)
        lines.append("tri %d %d %d %d %d %s" % (i, *corners, slot, coords))
    lines.append("FeaturePoints")
    if not geometry_only:
        values = iter(point_values(model))
        for group, size in enumerate(GROUP_SIZES):
            for index in range(size):
                lines.append("fp %d.%d = %d" % (group + 1, index + 1, next(values)))
        lines.append("Regions")
        for region in range(REGION_COUNT):
            members = model["regions"].get(region, [])
            lines.append("region%d %d" % (region, len(members)))
            for k, vertex in enumerate(members):
                lines.append("  rv %d %d" % (k, vertex))
        for name, pairs in (("LeftEyelid", model["left"]), ("RightEyelid", model["right"]),
                            ("Edges", model["edges"])):
            lines.append("%s %d" % (name, len(pairs)))
            for k, (a, b) in enumerate(pairs):
                lines.append("  pair %d %d %d" % (k, a, b))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


write_binary(ONE_TRIANGLE, "one_triangle.bin")
write_text(ONE_TRIANGLE, "one_triangle.pvm")
write_binary(SMALL, "small.bin")
write_text(SMALL, "small.pvm")
write_text(SMALL, "small_geometry_only.pvm", geometry_only=True)
