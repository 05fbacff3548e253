#!/usr/bin/env python3
"""mendra --test, --list and --json as processes, on sets that kerfa cuts and
then damages the way media do, and on crafted sets (an open-ended one, one
whose size is off). Every case checks the exit status, that every bad piece
is named in one run, the SHA-256 against hashlib's, the JSON document against
the fields doc/json.md describes, and that a test writes nothing."""

import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

MENDRA = KERFA = None


def be32(value):
    return struct.pack(">I", value)


def chunk(cid, data):
    return cid + be32(len(data)) + data + (b"\0" if len(data) % 2 else b"")


def crafted_piece(total, count, position, unit, data, stored=b"x.bin", secs=1234, eof=None, chks=None):
    """A piece as the splitters lay it out, with an end marker after its data when eof is given."""
    info = chunk(b"INFO", be32(total) + be32(count) + be32(position) + be32(unit) + be32(secs) + be32(0) + be32(0))
    body = chunk(b"BODY", data)
    tail = chunk(b"EOF ", be32(eof)) if eof is not None else b""
    tail += chunk(b"CHKS", be32(sum(data) % 2**32 if chks is None else chks))
    inner = b"KRFA" + info + chunk(b"NAME", stored) + body + tail
    # The FORM length the splitters write: no pad byte counted, 4 short of IFF.
    return b"FORM" + be32(len(inner) - (len(stored) % 2) - (len(data) % 2) - (4 if not eof else 0)) + inner


def source_bytes(size, seed):
    out = bytearray()
    value = seed
    while len(out) < size:
        value = (value * 1103515245 + 12345) % 2**31
        out += value.to_bytes(4, "little")
    return bytes(out[:size])


class Scratch(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mendra-inspect-")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def split(self, data, piece_size, base="p", name="src.bin"):
        with open(self.path(name), "wb") as f:
            f.write(data)
        run = subprocess.run([KERFA, name, base, str(piece_size)], cwd=self.dir, capture_output=True, stdin=subprocess.DEVNULL)
        self.assertEqual(run.returncode, 0, run.stdout)
        os.remove(self.path(name))

    def mendra(self, *args, stdin=b""):
        return subprocess.run([MENDRA, *args], cwd=self.dir, input=stdin, capture_output=True, timeout=120)

    def snapshot(self):
        return sorted((n, os.stat(self.path(n)).st_mtime_ns, os.stat(self.path(n)).st_size) for n in os.listdir(self.dir))

    def run_test_json(self, base="p", stdin=b""):
        """Runs --test --json; checks the document's fields and that the folder is untouched."""
        before = self.snapshot()
        run = self.mendra("--test", "--json", base, stdin=stdin)
        self.assertEqual(self.snapshot(), before, "--test wrote into the folder")
        doc = json.loads(run.stdout)
        self.assertEqual(set(doc), {"mode", "base", "status", "whole", "total_size", "open_ended", "pieces_expected",
                                    "pieces_found", "bytes", "sha256", "recovery_files", "rebuilt", "problems"})
        # A set without recovery files rebuilds nothing.
        self.assertEqual((doc["recovery_files"], doc["rebuilt"]), (False, 0))
        self.assertEqual((doc["mode"], doc["base"], doc["status"]), ("test", base, run.returncode))
        self.assertEqual(doc["whole"], run.returncode != 20)
        for problem in doc["problems"]:
            self.assertEqual(set(problem), {"piece", "number", "kind", "failed", "message"})
        return run, doc


def cut_piece(data):
    return data[:len(data) // 2]


def flip_data_byte(data):
    return data[:200] + bytes([data[200] ^ 0x40]) + data[201:]


def not_a_piece(data):
    return b"JUNK" + data[4:]


class TestDamage(Scratch):
    """A 5-piece set from kerfa, damaged piece by piece: one run names every bad piece."""

    D = 1000
    SOURCE = source_bytes(4500, 7)

    # name, {piece number: damage}, pieces deleted, standard input, expected {number: (kind, failed)}, status
    CASES = [
        ("whole", {}, [], b"", {}, 0),
        ("bad_checksum_middle", {3: flip_data_byte}, [], b"", {3: ("bad_checksum", False)}, 5),
        ("cut_short_first_and_last", {1: cut_piece, 5: cut_piece}, [], b"",
         {1: ("cut_short", True), 5: ("cut_short", True)}, 20),
        ("not_a_piece", {2: not_a_piece}, [], b"", {2: ("not_a_piece", True)}, 20),
        ("missing_middle_end_of_input", {}, [3], b"", {3: ("missing", True)}, 20),
        ("missing_last_end_of_input", {}, [5], b"", {5: ("missing", True)}, 20),
        ("missing_first", {}, [1], b"", {1: ("missing", True)}, 20),
        ("missing_given_up_with_a", {}, [2], b"a\n", {2: ("missing", True)}, 20),
        ("every_kind_at_once", {2: flip_data_byte, 4: cut_piece}, [3, 5], b"",
         {2: ("bad_checksum", False), 3: ("missing", True), 4: ("cut_short", True), 5: ("missing", True)}, 20),
    ]

    def make(self, damage, deleted):
        self.split(self.SOURCE, self.D + 76 + 8)
        for number, change in damage.items():
            name = self.path("p.%03d" % number)
            with open(name, "rb") as f:
                data = f.read()
            with open(name, "wb") as f:
                f.write(change(data))
        for number in deleted:
            os.remove(self.path("p.%03d" % number))

    def test_table(self):
        for name, damage, deleted, stdin, expected, status in self.CASES:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                self.make(damage, deleted)
                text = self.mendra("--test", "p", stdin=stdin)
                self.assertEqual(text.returncode, status, text.stdout)
                out = text.stdout.decode()
                for number, (kind, _) in expected.items():
                    self.assertIn("p.%03d: " % number, out)
                for number in deleted:
                    self.assertIn("Please insert disk to read 'p.%03d' from." % number, out)
                    self.assertIn("p.%03d: missing\n" % number, out)
                self.assertNotIn("Join aborted.", out)
                self.assertIn("Pieces found: %d of 5\n" % (5 - len(deleted)), out)

                run, doc = self.run_test_json(stdin=stdin)
                self.assertEqual(run.returncode, status)
                found = {p["number"]: (p["kind"], p["failed"]) for p in doc["problems"]}
                self.assertEqual(found, expected)
                self.assertEqual(doc["pieces_found"], 5 - len(deleted))
                self.assertEqual(doc["pieces_expected"], 5)
                self.assertEqual(doc["total_size"], len(self.SOURCE))
                if status == 0:
                    self.assertEqual(doc["sha256"], hashlib.sha256(self.SOURCE).hexdigest())
                    self.assertIn("SHA-256: %s\n" % doc["sha256"], out)
                    self.assertEqual(doc["bytes"], len(self.SOURCE))
                elif status == 5:
                    # The digest of the data as a join would write it, flipped byte and all.
                    self.assertNotEqual(doc["sha256"], hashlib.sha256(self.SOURCE).hexdigest())
                    self.assertEqual(len(doc["sha256"]), 64)
                else:
                    self.assertIsNone(doc["sha256"])
                # The prompts go to standard error with --json; the document stays whole.
                for number in deleted:
                    self.assertIn(b"Please insert disk to read 'p.%03d' from." % number, run.stderr)


class TestSets(Scratch):
    def test_whole_sets_digest(self):
        for size, piece in [(1, 1000), (999, 1000), (70000, 730100 // 100), (300001, 65536)]:
            with self.subTest(size=size, piece=piece):
                data = source_bytes(size, size)
                self.split(data, piece, base="s%d" % size)
                run, doc = self.run_test_json("s%d" % size)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(doc["sha256"], hashlib.sha256(data).hexdigest())
                self.assertEqual(doc["bytes"], size)
                self.assertEqual(doc["problems"], [])

    def write_pieces(self, base, pieces):
        for number, data in enumerate(pieces, 1):
            with open(self.path("%s.%03d" % (base, number)), "wb") as f:
                f.write(data)

    def test_open_ended_set(self):
        parts = [b"abcd" * 10, b"efgh" * 10, b"ij"]
        data = b"".join(parts)
        pieces = [crafted_piece(0, 0, 40 * i, i, part, eof=1 if i == 2 else None) for i, part in enumerate(parts)]
        self.write_pieces("o", pieces)
        run, doc = self.run_test_json("o")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual((doc["open_ended"], doc["pieces_expected"], doc["pieces_found"]), (True, 3, 3))
        self.assertEqual(doc["sha256"], hashlib.sha256(data).hexdigest())

        listed = json.loads(self.mendra("--list", "--json", "o").stdout)
        self.assertEqual(listed["set"]["piece_count"], None)
        # A pipe's set stores no size: "not given", never an empty file.
        self.assertEqual((listed["set"]["total_size"], listed["set"]["listed_bytes"]), (None, len(data)))
        self.assertIn(b"Total size: not stored; the pieces found hold %d bytes" % len(data), self.mendra("--list", "o").stdout)
        self.assertTrue(listed["set"]["open_ended"] and listed["set"]["end_found"])
        self.assertEqual([p["end_marker"] for p in listed["pieces"]], [False, False, True])

        # Without its last piece the set has no end: the test stops where the pieces do.
        os.remove(self.path("o.003"))
        run, doc = self.run_test_json("o")
        self.assertEqual(run.returncode, 20)
        self.assertEqual([(p["number"], p["kind"]) for p in doc["problems"]], [(3, "missing")])
        self.assertIsNone(doc["pieces_expected"])

    def test_count_of_millions_with_one_piece(self):
        # A first piece that claims three million pieces, alone: the missing
        # rest is one problem, not three million prompts.
        self.write_pieces("m", [crafted_piece(3, 3000000, 0, 0, b"abc")])
        run, doc = self.run_test_json("m")
        self.assertEqual(run.returncode, 20)
        self.assertEqual([(p["number"], p["kind"]) for p in doc["problems"]], [(2, "missing"), (3, "missing")])
        self.assertIn("up to m.3000000: 2999998 in all", doc["problems"][1]["message"])
        self.assertEqual(run.stderr.count(b"Please insert disk"), 1)
        listed = json.loads(self.mendra("--list", "--json", "m").stdout)
        self.assertEqual((listed["missing_count"], listed["missing"]), (2999999, [{"first": 2, "last": 3000000}]))

    def test_end_marker_in_a_counted_set(self):
        # Five announced, the third ends the set: the test stops there as a join does.
        parts = [b"abcd", b"efgh", b"ij"]
        pieces = [crafted_piece(10, 5, 4 * i, i, part, eof=1 if i == 2 else None) for i, part in enumerate(parts)]
        self.write_pieces("e", pieces)
        run, doc = self.run_test_json("e")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual((doc["pieces_expected"], doc["pieces_found"]), (3, 3))
        self.assertEqual(doc["sha256"], hashlib.sha256(b"".join(parts)).hexdigest())
        listed = self.mendra("--list", "e")
        self.assertEqual(listed.returncode, 0, listed.stdout)
        self.assertIn(b"Missing pieces: none\n", listed.stdout)

    def test_size_warning(self):
        parts = [b"0123456789", b"abcdef"]
        pieces = [crafted_piece(99, 2, 10 * i, i, part) for i, part in enumerate(parts)]
        self.write_pieces("z", pieces)
        run, doc = self.run_test_json("z")
        self.assertEqual(run.returncode, 5)
        self.assertEqual([(p["piece"], p["kind"], p["failed"]) for p in doc["problems"]], [(None, "size", False)])
        self.assertEqual(doc["sha256"], hashlib.sha256(b"".join(parts)).hexdigest())

    def test_foreign_and_order(self):
        data = source_bytes(3000, 1)
        self.split(data, 1000 + 84, base="a")
        # A piece of another set (of another size) in the middle.
        self.split(source_bytes(3001, 2), 1000 + 84, base="b")
        shutil.copy(self.path("b.002"), self.path("a.002"))
        run, doc = self.run_test_json("a")
        self.assertEqual(run.returncode, 20)
        self.assertEqual([(p["number"], p["kind"]) for p in doc["problems"]], [(2, "foreign")])

        # Two pieces swapped.
        self.split(data, 1000 + 84, base="c")
        os.rename(self.path("c.002"), self.path("swap"))
        os.rename(self.path("c.003"), self.path("c.002"))
        os.rename(self.path("swap"), self.path("c.003"))
        run, doc = self.run_test_json("c")
        self.assertEqual(run.returncode, 20)
        self.assertEqual([(p["number"], p["kind"]) for p in doc["problems"]], [(2, "out_of_order"), (3, "out_of_order")])

        listed = self.mendra("--list", "c")
        self.assertEqual(listed.returncode, 20)
        self.assertIn(b"wrong unit number", listed.stdout)

        # The listing sees a piece cut inside its data by its size alone.
        with open(self.path("a.003"), "r+b") as f:
            f.truncate(500)
        listed = json.loads(self.mendra("--list", "--json", "a").stdout)
        self.assertEqual([(p["number"], p["problem"]) for p in listed["pieces"]],
                         [(1, None), (2, "foreign"), (3, "cut short")])


class TestList(Scratch):
    def test_list_fields(self):
        data = source_bytes(2500, 3)
        self.split(data, 1000 + 76 + 8)
        os.remove(self.path("p.002"))
        run = self.mendra("--list", "--json", "p")
        self.assertEqual(run.returncode, 20)
        doc = json.loads(run.stdout)
        self.assertEqual(set(doc), {"mode", "base", "status", "pieces", "set", "missing_count", "missing", "recovery"})
        self.assertIsNone(doc["recovery"])
        self.assertEqual(doc["mode"], "list")
        self.assertEqual([(p["number"], p["file"], p["unit_number"], p["data_bytes"], p["data_position"], p["fits"])
                          for p in doc["pieces"]], [(1, "p.001", 0, 1000, 0, True), (3, "p.003", 2, 500, 2000, True)])
        s = doc["set"]
        self.assertEqual((s["stored_name"], s["stored_name_hex"], s["total_size"], s["piece_count"]),
                         ("src.bin", b"src.bin".hex(), 2500, 3))
        self.assertRegex(s["time_stamp"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        self.assertEqual((doc["missing_count"], doc["missing"]), (1, [{"first": 2, "last": 2}]))

        text = self.mendra("--list", "p").stdout.decode()
        self.assertIn("Missing pieces: 2\n", text)
        self.assertIn("Stored name: src.bin\n", text)
        self.assertIn("Total size: 2500 bytes\n", text)

    def test_stored_name_not_utf8(self):
        stored = b"caf\xe9\x01\"\\.txt"
        with open(self.path("n.001"), "wb") as f:
            f.write(crafted_piece(3, 1, 0, 0, b"abc", stored=stored))
        run = self.mendra("--list", "--json", "n")
        self.assertEqual(run.returncode, 0, run.stdout)
        doc = json.loads(run.stdout)
        self.assertEqual(doc["set"]["stored_name"], "caf\ufffd\x01\"\\.txt")
        self.assertEqual(bytes.fromhex(doc["set"]["stored_name_hex"]), stored)
        # In text, valid UTF-8 stays and nothing else reaches the terminal.
        for name, shown in [(stored, b'caf??"\\.txt'), ("naïve\u0085.txt".encode(), "naïve?.txt".encode())]:
            with open(self.path("n.001"), "wb") as f:
                f.write(crafted_piece(3, 1, 0, 0, b"abc", stored=name))
            self.assertIn(b"Stored name: " + shown + b"\n", self.mendra("--list", "n").stdout)

    def test_arguments(self):
        for args in (["--json", "p"], ["--test", "--list", "p"], ["--test", "p", "out"], ["--list"]):
            with self.subTest(args=args):
                self.assertEqual(self.mendra(*args).returncode, 20)


if __name__ == "__main__":
    MENDRA, KERFA = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1] + sys.argv[3:])
