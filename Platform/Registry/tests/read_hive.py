#!/usr/bin/env python3
"""Reads a regedit-style hive file on its own, as a second opinion on what
the store wrote: prints one line "key|name|type|hex bytes" per value."""

import re
import sys


def unquote(text, start):
    """The quoted string starting at text[start] and the index after it."""
    assert text[start] == '"', text
    out = []
    i = start + 1
    while text[i] != '"':
        if text[i] == '\\':
            i += 1
            assert text[i] in '\\"', text
        out.append(text[i])
        i += 1
    return ''.join(out), i + 1


def parse_data(data):
    if data.startswith('"'):
        text, end = unquote(data, 0)
        assert end == len(data), data
        return 1, text.encode('utf-8') + b'\0'
    if data.startswith('dword:'):
        return 4, int(data[6:], 16).to_bytes(4, 'little')
    match = re.fullmatch(r'hex(?:\(([0-9a-fA-F]+)\))?:(.*)', data)
    assert match, data
    kind = int(match.group(1), 16) if match.group(1) else 3
    digits = match.group(2)
    return kind, bytes(int(b, 16) for b in digits.split(',')) if digits else b''


def read(path):
    with open(path, encoding='utf-8') as f:
        lines = f.read().split('\n')
    assert lines[0] == 'Windows Registry Editor Version 5.00'
    key = None
    i = 1
    while i < len(lines):
        line = lines[i]
        i += 1
        if not line:
            continue
        if line.startswith('['):
            key = line[1:-1]
            continue
        while line.endswith('\\') and not line.endswith('"'):
            line = line[:-1] + lines[i].lstrip()
            i += 1
        if line.startswith('@='):
            name, rest = '', line[2:]
        else:
            name, end = unquote(line, 0)
            assert line[end] == '='
            rest = line[end + 1:]
        kind, data = parse_data(rest)
        yield key, name, kind, data


for key, name, kind, data in read(sys.argv[1]):
    print(f'{key}|{name}|{kind}|{data.hex()}')
