#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus: real pieces cut by kerfa, and odd pieces
made by hand, each a case the reader must turn down or tolerate.
Usage: make_seeds.py KERFA OUT_DIR"""
import os
import struct
import subprocess
import sys
import tempfile

SEPARATOR = b"\n--piece--\n"


def be32(value):
    return struct.pack(">I", value & 0xFFFFFFFF)


def chunk(cid, data, length=None):
    pad = b"\0" if len(data) & 1 else b""
    return cid + be32(len(data) if length is None else length) + data + pad


def info(count=1, unit=0, bits=0, compressed=0, size=4, position=0):
    return chunk(b"INFO", be32(size) + be32(count) + be32(position) + be32(unit) + be32(0) + be32(bits) +
                 be32(compressed))


def wide_info(total, count=1, unit=0, position=0, version=1):
    """The longer INFO of a set of 4 GiB or more: 0 in the 32-bit sizes."""
    fields = be32(0) + be32(count) + be32(0) + be32(unit) + be32(0) + be32(0) + be32(0)
    return chunk(b"INFO", fields + be32(version) + struct.pack(">QQ", total, position))


def chks(data):
    return chunk(b"CHKS", be32(sum(data)))


def form(*chunks, length=None):
    body = b"".join(chunks)
    # The walk's own count: headers and data, no pad bytes.
    walked = 4
    rest = body
    while len(rest) >= 8:
        n = struct.unpack(">I", rest[4:8])[0]
        walked += 8 + n
        rest = rest[8 + n + (n & 1):]
    return b"FORM" + be32(walked if length is None else length) + b"KRFA" + body


def plain(data, count=1, unit=0, name=b"x"):
    return form(info(count, unit, size=len(data)), chunk(b"NAME", name), chunk(b"BODY", data), chks(data))


def real_sets(kerfa):
    sets = {}
    with tempfile.TemporaryDirectory() as work:
        for label, source, size, piece in (("real_single", "a.txt", 100, 1000),
                                           ("real_odd", "odd", 333, 1000),
                                           ("real_three", "three.bin", 600, 300)):
            with open(os.path.join(work, source), "wb") as f:
                f.write(bytes((i * 37) & 0xFF for i in range(size)))
            subprocess.run([kerfa, source, "set", str(piece)], cwd=work, check=True, stdout=subprocess.DEVNULL)
            pieces = sorted(p for p in os.listdir(work) if p.startswith("set."))
            sets[label] = SEPARATOR.join(open(os.path.join(work, p), "rb").read() for p in pieces)
            for p in pieces:
                os.remove(os.path.join(work, p))
        # An open-ended set from a pipe: count 0, the longer INFO, the end marker.
        with open(os.path.join(work, "three.bin"), "rb") as data:
            subprocess.run([kerfa, "--name", "piped", "-", "set", "300"], cwd=work, check=True, stdin=data,
                           stdout=subprocess.DEVNULL)
        pieces = sorted(p for p in os.listdir(work) if p.startswith("set."))
        sets["real_pipe"] = SEPARATOR.join(open(os.path.join(work, p), "rb").read() for p in pieces)
        for p in pieces:
            os.remove(os.path.join(work, p))
        # A set with two recovery files, which the target also reads as such.
        subprocess.run([kerfa, "--recovery", "2", "three.bin", "set", "300"], cwd=work, check=True,
                       stdout=subprocess.DEVNULL)
        files = sorted(p for p in os.listdir(work) if p.startswith("set.r")) + ["set.001"]
        sets["real_recovery"] = SEPARATOR.join(open(os.path.join(work, p), "rb").read() for p in files)
    return sets


def odd_pieces():
    d = b"hello"
    return {
        "empty": b"",
        "form_only": b"FORM",
        "info_27": form(chunk(b"INFO", info()[8:35]), chunk(b"BODY", d)),
        "info_32": form(chunk(b"INFO", info()[8:36] + be32(9)), chunk(b"BODY", d), chks(d)),
        "compressed": form(info(compressed=1), chunk(b"BODY", d)),
        "first_unit_1": form(info(2, 1), chunk(b"BODY", d)),
        "out_of_order": plain(d, 3) + SEPARATOR + plain(d, 3, 2),
        "later_unit_0": plain(d, 2) + SEPARATOR + plain(b"more", 2, 0),
        "repeated": form(info(), info(9, 9), chunk(b"BODY", d), chunk(b"BODY", d), chks(d), chunk(b"CHKS", b"12345678")),
        "chks_first": form(info(), chks(b"other"), chunk(b"BODY", d)),
        "chks_8": form(info(), chunk(b"BODY", d), chunk(b"CHKS", b"12345678")),
        "unknown": form(info(), chunk(b"ANNO", b"12345"), chunk(b"BODY", d), chks(d)),
        "end_marker": plain(d, 3) + SEPARATOR + form(info(3, 1, position=len(d)), chunk(b"EOF ", be32(1)),
                                                     chunk(b"BODY", d)),
        "end_marker_bad": form(info(), chunk(b"EOF ", b"\1\1"), chunk(b"BODY", d)),
        "count_0": form(info(0), chunk(b"BODY", d)) + SEPARATOR + form(info(0, 1, position=len(d)), chunk(b"EOF ", be32(5))),
        "body_first": form(chunk(b"BODY", d), info()),
        "no_name": form(info(), chunk(b"BODY", d), chks(d)),
        "missing_piece": plain(d, 2),
        "later_body": form(info(2)) + SEPARATOR + form(info(2, 1), chunk(b"BODY", d)),
        "form_4": form(info(), length=4),
        "form_iff": form(info(), chunk(b"NAME", b"odd"), chunk(b"BODY", d), chks(d), length=4 + 36 + 12 + 14 + 12),
        "cut_in_body": plain(d)[:60],
        "cut_in_chks": plain(d)[:-2],
        "huge_unknown": form(info(), chunk(b"ANNO", b"", 0x80000000), chunk(b"BODY", d), length=0x7FFFFFF0),
        "wrapping_unknown": form(info(), chunk(b"ANNO", b"", 0xFFFFFFF8), length=0x7FFFFFF0),
        "huge_body": form(info(), chunk(b"BODY", d, 0xFFFFFFFF)),
        "name_cut": form(info(), chunk(b"NAME", b"abc", 5000)),
        "name_long": form(info(), chunk(b"NAME", b"n", 4097), chunk(b"BODY", d)),
        "name_dir": plain(d, name=b"C:\\DATA\\REPORT.TXT"),
        "name_empty": plain(d, name=b"dir/"),
        "name_zero": plain(d, name=b"ab\0cd"),
        "name_illegal": plain(d, name=b"a+b"),
        "name_piece": plain(d, name=b"base.001"),
        "wide": form(wide_info(10, 2), chunk(b"BODY", d), chks(d)) + SEPARATOR +
                form(wide_info(10, 2, 1, 5), chunk(b"BODY", d), chks(d)),
        "wide_beyond_32_bits": form(wide_info((1 << 32) + 5), chunk(b"BODY", d), chks(d)),
        "wide_version_odd": form(wide_info(5, version=0xFFFFFFFF), chunk(b"BODY", d), chks(d)),
    }


def main():
    kerfa, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for label, data in {**real_sets(kerfa), **odd_pieces()}.items():
        with open(os.path.join(out, label), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
