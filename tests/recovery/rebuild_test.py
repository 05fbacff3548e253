#!/usr/bin/env python3
"""mendra with recovery files, as processes, on sets that kerfa --recovery N
cuts: every pattern of up to N lost, cut or flipped files (data pieces and
recovery files) of small sets is joined back byte for byte, into a file and
into a pipe, with one "rebuilt" line per rebuilt unit; N + 1 losses fail
with status 20 and leave nothing under the output's name; --test says 0, 5
or 20 with the stored SHA-256; --repair makes the set byte for byte what
kerfa wrote; random losses in a 1,000-piece set (KERFA_TEST_SEED repeats a
run: the seed is in every failure's message); the data pieces alone join
through a reader that knows no recovery files."""

import hashlib
import itertools
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import unittest

MENDRA = KERFA = None


def damage(path, how):
    """Loses the file, cuts it short or flips one of its bytes."""
    if how == "lost":
        os.remove(path)
        return
    with open(path, "r+b") as f:
        data = bytearray(f.read())
        if how == "cut":
            f.truncate(len(data) // 2)
        else:
            # A byte in the middle: the data of a piece, the parity of a recovery file.
            data[len(data) // 2] ^= 0x5A
            f.seek(0)
            f.write(data)


def plain_join(folder, base):
    """What a joiner that knows no recovery files does: opens base.001, ...
    up to the count the pieces give and joins their data, each piece's sum
    checked; it never opens any other name."""
    joined, unit, count = bytearray(), 0, 1
    while unit < count:
        with open(os.path.join(folder, f"{base}.{unit + 1:03d}"), "rb") as f:
            piece = f.read()
        number = lambda at: int.from_bytes(piece[at:at + 4], "big")
        assert piece[0:4] == b"FORM" and piece[8:12] == b"KRFA" and piece[12:16] == b"INFO", unit
        count, name = number(24), number(52)
        body = 56 + name + (name & 1)
        length = number(body + 4)
        data = piece[body + 8:body + 8 + length]
        tail = body + 8 + length + (length & 1)
        assert piece[body:body + 4] == b"BODY" and piece[tail:tail + 4] == b"CHKS", unit
        assert number(tail + 8) == sum(data) & 0xFFFFFFFF and len(piece) == tail + 12, unit
        joined += data
        unit += 1
    return bytes(joined)


class Set(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mendra-rebuild-")
        self.originals = os.path.join(self.dir, "originals")
        os.mkdir(self.originals)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def split(self, size, piece_size, n, seed=1):
        self.source = random.Random(seed).randbytes(size)
        with open(self.path("src.bin"), "wb") as f:
            f.write(self.source)
        run = subprocess.run([KERFA, "--recovery", str(n), "src.bin", "p", str(piece_size)], cwd=self.dir,
                             capture_output=True)
        self.assertEqual(run.returncode, 0, run.stdout)
        self.files = sorted(f for f in os.listdir(self.dir) if f.startswith("p."))
        self.pieces = [f for f in self.files if not f.startswith("p.r")]
        for f in self.files:
            shutil.copy(self.path(f), self.originals)

    def restore(self):
        for f in os.listdir(self.dir):
            if f.startswith("p.") or f.startswith("out"):
                os.remove(self.path(f))
        for f in self.files:
            shutil.copy(os.path.join(self.originals, f), self.dir)

    def mendra(self, *args):
        return subprocess.run([MENDRA, *args], cwd=self.dir, capture_output=True, stdin=subprocess.DEVNULL)

    def rebuilt_units(self, text):
        return sorted(int(line.split()[1]) for line in text.decode().splitlines() if line.endswith("rebuilt from recovery data"))

    def leftovers(self):
        return [f for f in os.listdir(self.dir) if f.startswith(".mendra") or f.startswith("out")]

    def check_pattern(self, victims, kinds):
        for name, how in zip(victims, kinds):
            damage(self.path(name), how)
        lost_units = sorted(int(v[2:]) for v in victims if not v.startswith("p.r"))
        label = f"{list(zip(victims, kinds))}"
        join = self.mendra("p", "out")
        self.assertEqual(join.returncode, 0, label + join.stdout.decode())
        with open(self.path("out"), "rb") as f:
            self.assertEqual(f.read(), self.source, label)
        self.assertEqual(self.rebuilt_units(join.stdout), lost_units, label)
        pipe = self.mendra("p", "-")
        self.assertEqual(pipe.returncode, 0, label)
        self.assertEqual(pipe.stdout, self.source, label)
        test = self.mendra("--test", "p")
        self.assertEqual(test.returncode, 5 if lost_units else 0, label + test.stdout.decode())
        self.assertIn(f"SHA-256: {hashlib.sha256(self.source).hexdigest()}", test.stdout.decode(), label)
        repair = self.mendra("--repair", "p")
        self.assertEqual(repair.returncode, 0, label + repair.stdout.decode())
        for f in self.files:
            with open(self.path(f), "rb") as a, open(os.path.join(self.originals, f), "rb") as b:
                self.assertEqual(a.read(), b.read(), f"{label}: {f} after --repair")
        os.remove(self.path("out"))
        self.assertEqual(self.leftovers(), [], label)

    def test_every_pattern_up_to_n(self):
        # Odd sizes, so the last piece is shorter and its data has a pad byte.
        for n in (1, 2, 3):
            with self.subTest(n=n):
                self.split(4 * 1500 + 777, 1600, n, seed=n)
                kinds = itertools.cycle(("lost", "cut", "flipped"))
                for lost in range(1, n + 1):
                    for victims in itertools.combinations(self.files, lost):
                        self.check_pattern(victims, [next(kinds) for _ in victims])
                        self.restore()
                for f in os.listdir(self.dir):
                    if f.startswith("p."):
                        os.remove(self.path(f))
                shutil.rmtree(self.originals)
                os.mkdir(self.originals)

    def test_one_more_loss_than_recovery_files(self):
        self.split(5 * 1500, 1600, 2)
        for victims in (self.pieces[:3], [self.pieces[0], self.pieces[2], "p.r01"], ["p.r01", "p.r02", self.pieces[4]]):
            with self.subTest(victims=victims):
                # A damaged piece that the join's own checks pass: only its digest tells.
                for v in victims:
                    damage(self.path(v), "flipped" if v == self.pieces[2] else "lost")
                already = self.path("out")
                with open(already, "wb") as f:
                    f.write(b"old")
                join = self.mendra("p", "out")
                self.assertEqual(join.returncode, 20, join.stdout)
                with open(already, "rb") as f:
                    self.assertEqual(f.read(), b"old", "the old file under the name stays whole")
                os.remove(already)
                self.assertEqual(self.leftovers(), [])
                pipe = self.mendra("p", "-")
                self.assertEqual(pipe.returncode, 20)
                test = self.mendra("--test", "p")
                self.assertEqual(test.returncode, 20, test.stdout)
                self.assertNotIn("SHA-256:", test.stdout.decode())
                self.assertEqual(self.mendra("--repair", "p").returncode, 20)
                self.restore()

    def test_whole_set_and_set_without_recovery_files(self):
        self.split(3 * 1500, 1600, 1)
        test = self.mendra("--test", "p")
        self.assertEqual(test.returncode, 0, test.stdout)
        self.assertIn("The set is whole.", test.stdout.decode())
        repair = self.mendra("--repair", "p")
        self.assertEqual(repair.returncode, 0)
        self.assertIn("nothing to repair", repair.stdout.decode())
        os.remove(self.path("p.r01"))
        self.assertEqual(self.mendra("--repair", "p").returncode, 20)
        join = self.mendra("p", "out")
        self.assertEqual(join.returncode, 0)

    def test_list_shows_the_recovery_files(self):
        self.split(3 * 1500, 1600, 3)
        os.remove(self.path("p.r02"))
        with open(self.path("p.r03"), "r+b") as f:
            f.seek(30)  # in the description, which the listing checks
            f.write(b"\xff")
        listed = self.mendra("--list", "p")
        self.assertEqual(listed.returncode, 0, listed.stdout)
        text = listed.stdout.decode()
        for line in ("Recovery file p.r01                    fits", "Recovery file p.r02                    missing",
                     "Recovery file p.r03                    damaged or of another set",
                     "Recovery files: 1 of 3 usable; any 1 lost piece can be rebuilt"):
            self.assertIn(line, text)
        doc = json.loads(self.mendra("--list", "--json", "p").stdout)
        self.assertEqual(doc["recovery"], {"files": [{"number": 1, "file": "p.r01", "state": "fits"},
                                                     {"number": 2, "file": "p.r02", "state": "missing"},
                                                     {"number": 3, "file": "p.r03", "state": "damaged"}],
                                           "expected": 3, "usable": 1, "rebuilds": 1})
        damage(self.path(self.pieces[1]), "flipped")
        doc = json.loads(self.mendra("--test", "--json", "p").stdout)
        self.assertEqual((doc["status"], doc["recovery_files"], doc["rebuilt"]), (5, True, 1))
        self.assertEqual(doc["sha256"], hashlib.sha256(self.source).hexdigest())
        self.assertEqual([(p["number"], p["kind"], p["failed"]) for p in doc["problems"]],
                         [(2, "damaged", False), (2, "rebuilt", False)])

    def test_stale_recovery_files_are_not_used(self):
        # Recovery files of an earlier split under the same base name leave a
        # new set of other data joining as it would without them.
        self.split(3 * 1500, 1600, 1, seed=7)
        stale = self.source
        with open(self.path("src.bin"), "wb") as f:
            f.write(bytes(reversed(stale)))
        subprocess.run([KERFA, "src.bin", "p", "1600"], cwd=self.dir, check=True, capture_output=True)
        join = self.mendra("p", "out")
        self.assertEqual(join.returncode, 0, join.stdout)
        with open(self.path("out"), "rb") as f:
            self.assertEqual(f.read(), bytes(reversed(stale)))

    def test_an_input_that_changes_before_the_recovery_files_fails_the_split(self):
        # The source's digest is taken beside the split; parity of other data
        # than it digested must not be left behind. /P stops the run before
        # the recovery files, where the input is rewritten.
        with open(self.path("src.bin"), "wb") as f:
            f.write(random.Random(2).randbytes(5000))
        kerfa = subprocess.Popen([KERFA, "--recovery", "2", "src.bin", "p", "2000", "/P"], cwd=self.dir,
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        said = b""
        while b"'p.r01'" not in said:
            line = kerfa.stdout.readline()
            self.assertTrue(line, said)
            said += line
            if line.startswith(b"Press"):
                kerfa.stdin.write(b"\n")
                kerfa.stdin.flush()
        with open(self.path("src.bin"), "r+b") as f:
            f.write(b"changed")
        os.utime(self.path("src.bin"), ns=(0, 10**18))
        rest, _ = kerfa.communicate(b"\n")
        self.assertEqual(kerfa.returncode, 20, said + rest)
        self.assertIn(b"The input changed while the recovery files were made", rest)
        self.assertEqual(sorted(f for f in os.listdir(self.dir) if f.startswith("p.r")), [])

    def test_test_and_list_on_whole_damaged_and_lost_sets(self):
        # The listing reads no data: a flipped byte is the test's to find.
        self.split(5 * 1500 + 3, 1600, 2)
        cases = (("whole", {}, 0, 0, "Missing pieces: none"),
                 ("one flipped", {"p.003": "flipped"}, 5, 0, "Missing pieces: none"),
                 ("two lost", {"p.002": "lost", "p.004": "lost"}, 5, 20, "Missing pieces: 2, 4"),
                 ("three lost", {"p.001": "lost", "p.003": "lost", "p.r01": "lost"}, 20, 20, "Missing pieces: 1, 3"))
        for label, victims, tested, listed, missing in cases:
            with self.subTest(label):
                self.restore()
                for name, how in victims.items():
                    damage(self.path(name), how)
                test = self.mendra("--test", "p")
                self.assertEqual(test.returncode, tested, test.stdout)
                listing = self.mendra("--list", "p")
                self.assertEqual(listing.returncode, listed, listing.stdout)
                text = listing.stdout.decode()
                self.assertIn(missing, text)
                usable = 1 if "p.r01" in victims else 2
                self.assertIn(f"Recovery files: {usable} of 2 usable; any {usable} lost piece", text)

    def test_data_pieces_alone_join_without_the_recovery_files(self):
        self.split(999 * 316 + 101, 400, 3)
        self.assertEqual(len(self.pieces), 1000)
        self.assertEqual(plain_join(self.dir, "p"), self.source)

    def test_random_losses_in_a_thousand_pieces(self):
        seed = int(os.environ.get("KERFA_TEST_SEED", random.randrange(1 << 32)))
        self.split(999 * 316 + 101, 400, 50)
        rng = random.Random(seed)
        for round in range(3):
            victims = rng.sample(self.files, rng.randint(1, 50))
            with self.subTest(seed=seed, round=round, lost=len(victims)):
                self.check_pattern(victims, [rng.choice(("lost", "cut", "flipped")) for _ in victims])
                self.restore()


if __name__ == "__main__":
    MENDRA, KERFA = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
