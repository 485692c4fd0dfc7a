#!/usr/bin/env python3
"""An independent client of libPhonalyze.so: loads it with ctypes, recognises
one wave and prints each record as "id start end", read with struct.

usage: phonalyze_client.py <library> <config> <wave>
"""
import ctypes
import struct
import sys

lib_path, config, wave = sys.argv[1:4]
lib = ctypes.CDLL(lib_path)
for name in ("VREInit", "VREPhonalyze"):
    getattr(lib, name).argtypes = [ctypes.c_char_p]
lib.VREGetResult.argtypes = [ctypes.c_void_p, ctypes.c_int]

status = lib.VREInit(config.encode())
if status != 0:
    sys.exit("VREInit gave %d" % status)
count = lib.VREPhonalyze(wave.encode())
if count <= 0:
    sys.exit("VREPhonalyze gave %d" % count)
buffer = ctypes.create_string_buffer(6 * count)
copied = lib.VREGetResult(buffer, count)
for i in range(copied):
    print("%d %d %d" % struct.unpack_from("<hhh", buffer.raw, 6 * i))
lib.VREDestroy()
