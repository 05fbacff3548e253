#!/usr/bin/env python3
"""The whole-program benchmark: kerfa and mendra against their peers, the
window programs against their command-line twins, in one run.

For each piece size it cuts one input of random bytes and times, hot and cold:

  split side  kerfa, wkerfa (headless, driven as a user drives it),
              GNU split -b, 7z a -v (store only), cp of the whole file and
              two read-sum-write floors (bench/read_sum_write.cpp): "floor"
              writes one file, "floor of pieces" writes the pieces, each a
              new file created exclusively, as a splitter must;
  join side   mendra, wmendra (headless), cat of the pieces, 7z x of the
              volumes 7z a -v made of the input, and "floor of joined
              pieces", which opens kerfa's pieces one by one, sums them and
              writes one file;
  test side   mendra --test against cat PIECE.* | sha256sum, and
              mendra --list (headers only) on its own.

The programs alternate within every round (the order turns round each
round), every run starts with its outputs removed and the dirty pages synced
and with the memory it will use touched once (on a virtual machine, memory
left free for a few seconds goes back to the host, and taking it again costs
system time that would make the runs bimodal); a cold run starts with every
cache dropped (/proc/sys/vm/drop_caches: pages, directories and inodes; as
root, else the inputs only, with posix_fadvise), a hot run with the inputs
read once before. It prints the medians [min-max] of the times, the ratios paired
within each round (median [min-max]) and the peak resident set of every
program. The set kerfa cut is joined by mendra and compared with the input
once per size.

Needs: python3, GNU coreutils (split, cat, cp), GNU time (Debian time) for
the peak resident set, 7z (Debian p7zip-full), a C++ compiler (c++) for the
floor, and a build with the programs and the
bench drivers (wkerfa_bench_driver, wmendra_bench_driver).

  bench/speed.py [--build DIR] [--baseline DIR] [--rounds N] [--size BYTES]
                 [--pieces LIST] [--temperatures hot,cold] [--work DIR]

After the piece sizes, a folder case: the milliseconds each key typed into
the window programs' name fields takes in a folder of 124 689 files
(--folder-files, 0 for none), and a split of 1 KiB pieces by wkerfa and
kerfa over a set already there (its pieces in the page cache and not) beside
one into an empty folder.

--baseline DIR adds the programs of a second build (kerfa@base, ...), timed
in the same rounds, for before-and-after figures. The files, about three
times the input size, go to a fresh directory under --work (/tmp by
default) that is deleted at the end.
"""

import argparse
import filecmp
import glob
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Where a build keeps each program: the staged bin/ first, then the tree.
PLACES = {
    "kerfa": ["bin/kerfa", "split/kerfa"],
    "mendra": ["bin/mendra", "join/mendra"],
    "wkerfa": ["bench/wkerfa/wkerfa_bench_driver", "bin/wkerfa_bench_driver"],
    "wmendra": ["bench/wmendra/wmendra_bench_driver", "bin/wmendra_bench_driver"],
}

SMALL_INPUT = 64 * 1024 * 1024  # the input for pieces of 1 KiB: about 70 000 of them


def fail(text):
    sys.exit("speed.py: " + text)


def find_programs(build, places_of=None):
    found = {}
    for name, places in (places_of or PLACES).items():
        for place in places:
            path = os.path.join(build, place)
            if os.access(path, os.X_OK):
                found[name] = path
                break
        else:
            fail(f"{name} is not built in {build} (looked for {', '.join(places)})")
    return found


def check_peers():
    if not os.access("/usr/bin/time", os.X_OK):
        fail("/usr/bin/time is needed (Debian package time)")
    for tool, package in [("split", "coreutils"), ("cat", "coreutils"), ("cp", "coreutils"),
                          ("7z", "p7zip-full"), ("c++", "g++")]:
        if not shutil.which(tool):
            fail(f"{tool} is needed (Debian package {package})")


def build_floor(work):
    floor = os.path.join(work, "read_sum_write")
    subprocess.run(["c++", "-O2", "-std=c++20", "-I", ROOT, "-o", floor,
                    os.path.join(ROOT, "bench", "read_sum_write.cpp"),
                    os.path.join(ROOT, "format", "numbers.cpp")], check=True)
    return floor


def make_input(path, size):
    with open(path, "wb") as out:
        left = size
        while left:
            n = min(left, 1 << 22)
            out.write(os.urandom(n))
            left -= n


def touch_memory(size):
    """Writes one byte in every page of size bytes, then frees them."""
    block = bytearray(size)
    for at in range(0, size, 4096):
        block[at] = 1
    del block


def drop_cache(paths):
    try:
        with open("/proc/sys/vm/drop_caches", "w") as caches:
            caches.write("3\n")
        return
    except OSError:
        pass
    for path in paths:
        fd = os.open(path, os.O_RDONLY)
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        os.close(fd)


def warm(paths):
    for path in paths:
        with open(path, "rb", buffering=0) as f:
            while f.read(1 << 22):
                pass


def clear(directory, keep=()):
    for entry in os.scandir(directory):
        if entry.name not in keep:
            os.unlink(entry.path)


def run_once(argv, cwd):
    """Seconds of wall time, the peak resident set (KiB) and the standard
    output of one run. GNU time takes the peak: a child forked from here
    would count this interpreter's pages until its exec."""
    with tempfile.NamedTemporaryFile(mode="r", prefix="rss.") as rss:
        start = time.perf_counter()
        child = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", rss.name] + argv, cwd=cwd,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               env=dict(os.environ, KERFA_HEADLESS="1"))
        seconds = time.perf_counter() - start
        if child.returncode != 0:
            fail(f"{' '.join(argv)} failed with status {child.returncode}: "
                 f"{child.stderr.decode(errors='replace').strip()}")
        peak = int(rss.read().split()[-1])
    return seconds, peak, child.stdout.decode(errors="replace")


# ---- The test and the listing of a set (mendra --test, mendra --list) ----
# mendra --test reads every piece, checks it and digests the data with
# SHA-256 without writing; its peer reads the same pieces and digests them,
# cat PIECE.* | sha256sum. mendra --list reads the headers alone; its time
# is shown on its own (the 1 KiB case is a set of about 70 000 pieces).

def inspect_commands(mendra, set_dir, pieces, noop):
    return [
        ("mendra --test", [mendra, "--test", "PIECE"], set_dir, pieces, noop),
        ("cat+sha256sum", ["sh", "-c", "exec cat PIECE.* | sha256sum"], set_dir, pieces, noop),
        ("mendra --list", [mendra, "--list", "PIECE"], set_dir, pieces, noop),
    ]


INSPECT_PAIRS = [("mendra --test", "cat+sha256sum")]

# ---- end of the test and the listing ----


class Case:
    """One piece size: the input, its piece set, and the commands of both sides."""

    def __init__(self, work, piece, size, programs, floor):
        self.piece = piece
        self.dir = os.path.join(work, f"case-{piece}")
        d = self.dir
        self.input_dir, self.out, self.wdir, self.set, self.volumes = (
            os.path.join(d, x) for x in ("in", "out", "w", "set", "7z"))
        for x in (self.input_dir, self.out, self.wdir, self.set, self.volumes):
            os.makedirs(x)
        self.source = os.path.join(self.input_dir, "SOURCE.BIN")
        make_input(self.source, size)
        # wkerfa's drive C: holds the input (a second name of it) and its pieces.
        os.link(self.source, os.path.join(self.wdir, "SOURCE.BIN"))
        kerfa = programs["kerfa"][0][1]
        run_once([kerfa, self.source, "PIECE", str(piece)], self.set)
        self.pieces = sorted(glob.glob(os.path.join(self.set, "PIECE.*")))
        joined = os.path.join(self.out, "JOINED")
        run_once([programs["mendra"][0][1], "PIECE", joined], self.set)
        if not filecmp.cmp(self.source, joined, shallow=False):
            fail(f"the set of {piece}-byte pieces does not join to its input")
        os.unlink(joined)
        run_once(["7z", "a", f"-v{piece}b", "-mx0", "-bd", "-bso0", "-bsp0", "v.7z", self.source], self.volumes)
        self.volume_files = sorted(glob.glob(os.path.join(self.volumes, "v.7z.*")))
        self.size = size

        src = self.source
        self.commands = []  # (name, argv, cwd, inputs, clean)
        for label, path in programs["kerfa"]:
            self.commands.append((label, [path, src, "p", str(piece)], self.out, [src], self.clean_out))
        for label, path in programs["wkerfa"]:
            self.commands.append((label, [path, self.wdir, "SOURCE.BIN", "PIECE", str(piece)], self.wdir, [src],
                                  self.clean_w))
        self.commands += [
            ("split", ["split", "-b", str(piece), src, "s"], self.out, [src], self.clean_out),
            ("7z", ["7z", "a", f"-v{piece}b", "-mx0", "-bd", "-bso0", "-bsp0", "s.7z", src], self.out, [src],
             self.clean_out),
            ("cp", ["cp", src, "copy"], self.out, [src], self.clean_out),
            ("floor", [floor, src, "floor"], self.out, [src], self.clean_out),
            ("floor of pieces", [floor, "--pieces", str(piece), src, "f"], self.out, [src], self.clean_out),
        ]
        for label, path in programs["mendra"]:
            self.commands.append((label, [path, "PIECE", joined], self.set, self.pieces, self.clean_out))
        for label, path in programs["wmendra"]:
            self.commands.append((label, [path, self.set, "PIECE.001", "JOINED.BIN"], self.set, self.pieces,
                                  self.clean_set))
        self.commands.append(("floor of joined pieces",
                              [floor, "--join", joined] + [os.path.basename(p) for p in self.pieces], self.set,
                              self.pieces, self.clean_out))
        self.commands.append(("cat", ["sh", "-c", f"exec cat PIECE.* > '{joined}'"], self.set, self.pieces,
                              self.clean_out))
        self.commands.append(("7z x", ["7z", "x", "-y", "-bd", "-bso0", "-bsp0", f"-o{self.out}", "v.7z.001"],
                              self.volumes, self.volume_files, self.clean_out))
        self.commands += inspect_commands(programs["mendra"][0][1], self.set, self.pieces, lambda: None)

    def clean_out(self):
        clear(self.out)

    def clean_w(self):
        clear(self.wdir, keep=("SOURCE.BIN",))

    def clean_set(self):
        path = os.path.join(self.set, "JOINED.BIN")
        if os.path.exists(path):
            os.unlink(path)

    def remove(self):
        shutil.rmtree(self.dir)


def measure(case, temperatures, rounds, results):
    for r in range(rounds):
        for temperature in temperatures:
            order = case.commands if r % 2 == 0 else list(reversed(case.commands))
            for name, argv, cwd, inputs, clean in order:
                clean()
                os.sync()
                touch_memory(case.size)
                if temperature == "cold":
                    drop_cache(inputs)
                else:
                    warm(inputs)
                seconds, rss, out = run_once(argv, cwd)
                results.setdefault((case.piece, temperature, name), []).append((r, seconds, rss))
                # A driver prints the seconds from the press of Accept until the work returned.
                if name.split("@")[0] in ("wkerfa", "wmendra"):
                    accept = name.replace("@", " accept@") if "@" in name else name + " accept"
                    results.setdefault((case.piece, temperature, accept), []).append((r, float(out.split()[-1]), rss))
                clean()
        os.sync()


def spread(values, digits=3):
    return f"{statistics.median(values):.{digits}f} [{min(values):.{digits}f}-{max(values):.{digits}f}]"


def ratios(results, key_a, key_b):
    """The ratio of a to b within each round, paired by round."""
    a = {r: s for r, s, _ in results.get(key_a, [])}
    b = {r: s for r, s, _ in results.get(key_b, [])}
    return [a[r] / b[r] for r in a if r in b and b[r] > 0]


def report(results, cases, temperatures, labels):
    names = [name for name, *_ in cases[0].commands]
    names += [n.replace("@", " accept@") if "@" in n else n + " accept" for n in names
              if n.split("@")[0] in ("wkerfa", "wmendra")]
    print("\n## Times in seconds, median [min-max]\n")
    print("| pieces | cache | " + " | ".join(names) + " |")
    print("|---" * (len(names) + 2) + "|")
    for case in cases:
        for t in temperatures:
            cells = [spread([s for _, s, _ in results[(case.piece, t, n)]], 2) for n in names]
            print(f"| {case.piece} ({len(case.pieces)}) | {t} | " + " | ".join(cells) + " |")

    pairs = []
    for suffix in labels:
        pairs += [(f"kerfa{suffix}", "7z"), (f"kerfa{suffix}", "split"), (f"kerfa{suffix}", "cp"),
                  (f"kerfa{suffix}", "floor"), (f"kerfa{suffix}", "floor of pieces"), (f"mendra{suffix}", "cat"),
                  (f"mendra{suffix}", "cp"), (f"mendra{suffix}", "floor"),
                  (f"mendra{suffix}", "floor of joined pieces"), (f"mendra{suffix}", "7z x"), (f"wkerfa{suffix}", f"kerfa{suffix}"),
                  (f"wmendra{suffix}", f"mendra{suffix}"), (f"wkerfa accept{suffix}", f"kerfa{suffix}"),
                  (f"wmendra accept{suffix}", f"mendra{suffix}")]
    pairs += INSPECT_PAIRS
    if len(labels) > 1:
        pairs += [(f"{p}", f"{p}@base") for p in ("kerfa", "mendra", "wkerfa", "wmendra")]
    print("\n## Ratios within each round, median [min-max]\n")
    print("| ratio | " + " | ".join(f"{c.piece} {t}" for c in cases for t in temperatures) + " |")
    print("|---" * (len(cases) * len(temperatures) + 1) + "|")
    for a, b in pairs:
        cells = []
        for c in cases:
            for t in temperatures:
                values = ratios(results, (c.piece, t, a), (c.piece, t, b))
                cells.append(spread(values, 2) if values else "-")
        print(f"| {a} / {b} | " + " | ".join(cells) + " |")

    print("\n## Peak resident set in KiB (largest of all runs)\n")
    programs = [n for n in names if n.split("@")[0] in PLACES and "accept" not in n]
    print("| pieces | " + " | ".join(programs) + " |")
    print("|---" * (len(programs) + 1) + "|")
    for c in cases:
        cells = [str(max(rss for t in temperatures for _, _, rss in results[(c.piece, t, n)])) for n in programs]
        print(f"| {c.piece} ({len(c.pieces)}) | " + " | ".join(cells) + " |")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "default"))
    parser.add_argument("--baseline", help="a second build to time beside the first")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--size", type=int, default=1 << 30, help="input bytes (pieces of 1 KiB get 64 MiB)")
    parser.add_argument("--pieces", default="1024,65536,730100,100000000",
                        help="piece sizes (empty: the folder case alone)")
    parser.add_argument("--temperatures", default="hot,cold")
    parser.add_argument("--work", default=tempfile.gettempdir())
    parser.add_argument("--folder-files", type=int, default=124689,
                        help="names of the folder the keys are typed in (0: no folder case)")
    parser.add_argument("--recovery", action="store_true",
                        help="add the recovery files' case: creating and rebuilding beside par2")
    args = parser.parse_args()

    check_peers()
    programs = {name: [(name, path)] for name, path in find_programs(os.path.abspath(args.build)).items()}
    labels = [""]
    if args.baseline:
        for name, path in find_programs(os.path.abspath(args.baseline)).items():
            programs[name].append((f"{name}@base", path))
        labels.append("@base")
    temperatures = [t for t in args.temperatures.split(",") if t]
    for t in temperatures:
        if t not in ("hot", "cold"):
            fail(f"no temperature {t}")

    work = tempfile.mkdtemp(prefix="kerfa-speed.", dir=args.work)
    # Stopped from outside, the files still go.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("speed.py: stopped"))
    try:
        floor = build_floor(work)
        results, cases = {}, []
        print("Figures from a machine that may be shared: compare ratios within one run.")
        for piece in (int(p) for p in args.pieces.split(",") if p):
            size = SMALL_INPUT if piece <= 1024 else args.size
            print(f"pieces of {piece} bytes, {size} bytes of input ...", flush=True)
            case = Case(work, piece, size, programs, floor)
            measure(case, temperatures, args.rounds, results)
            # Only the file counts are kept: the next size gets the disk.
            case.remove()
            cases.append(case)
        if cases:
            report(results, cases, temperatures, labels)
        if args.folder_files > 0:
            folder_case(os.path.abspath(args.build), work, args.folder_files, args.rounds, programs)
        if args.recovery:
            recovery_case(os.path.abspath(args.build), args.size, args.rounds)
    finally:
        shutil.rmtree(work, ignore_errors=True)


# ---- the folder case: keys typed in a large folder, a split over an old set ----

KEYS_PLACES = {
    "wkerfa": ["bench/keys/wkerfa_keys_driver", "bin/wkerfa_keys_driver"],
    "wmendra": ["bench/keys/wmendra_keys_driver", "bin/wmendra_keys_driver"],
}


def folder_case(build, work, files, rounds, programs):
    """Milliseconds per key typed into the window programs' name fields in a
    folder of `files` names (median and largest key of a name, the check at
    the pause), then the split over an old set."""
    keys = find_programs(build, KEYS_PLACES)
    big = os.path.join(work, "folder")
    os.makedirs(big)
    for i in range(files):
        open(os.path.join(big, f"f{i:06d}.dat"), "wb").close()
    make_input(os.path.join(big, "SOURCE.BIN"), 100000)
    typed = {  # program, field, name
        "wkerfa input": ("wkerfa", 0, "SOURCE.BIN"),
        "wkerfa base": ("wkerfa", 3, "PIECE"),
        "wkerfa pattern": ("wkerfa", 0, "f*.*"),
        "wmendra input": ("wmendra", 0, "f000001.dat"),
        "wmendra output": ("wmendra", 2, "JOINED.BIN"),
    }
    key_results = {label: [] for label in typed}
    for _ in range(rounds):
        for label, (program, field, name) in typed.items():
            _, _, out = run_once([keys[program], big, str(field), name], big)
            key_results[label].append([float(x) for x in out.split()])
    shutil.rmtree(big)

    print(f"\n## Keys in a folder of {files} files, milliseconds, median [min-max] of {rounds} rounds\n")
    print("| typed | start | median key | largest key | check at the pause |")
    print("|---|---|---|---|---|")
    for label, runs in key_results.items():
        cells = [spread([r[i] for r in runs], 1) for i in range(4)]
        print(f"| {label} ({typed[label][2]}) | " + " | ".join(cells) + " |")
    split_over_old_set(work, rounds, programs)


def old_pieces(folder, base, cached):
    """The pieces of base in folder, synced, then read into the page cache or
    dropped from it, file by file (the machine's other caches stay)."""
    os.sync()
    for entry in os.scandir(folder):
        if entry.name.startswith(base + "."):
            if cached:
                warm([entry.path])
            else:
                fd = os.open(entry.path, os.O_RDONLY)
                os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
                os.close(fd)


def split_over_old_set(work, rounds, programs):
    """Seconds of a wkerfa split of 1 KiB pieces (Accept to done) and of
    kerfa into an empty folder and over the set they cut before, with the
    old pieces in the page cache and not: a piece written over in place
    reads its old block first unless the cache holds it, so the second
    state is the one a set written days ago meets, and the one a run meets
    after another program on the machine dropped the caches."""
    full = os.path.join(work, "full")
    os.makedirs(full)
    source = os.path.join(full, "SOURCE.BIN")
    make_input(source, SMALL_INPUT)
    wkerfa, kerfa = programs["wkerfa"][0][1], programs["kerfa"][0][1]
    states = ("empty", "cached", "uncached")
    results = {(program, state): [] for program in ("wkerfa accept", "kerfa") for state in states}
    for _ in range(rounds):
        for state in states:
            if state == "empty":
                clear(full, keep=("SOURCE.BIN",))
            old_pieces(full, "PIECE", state == "cached")
            _, _, out = run_once([wkerfa, full, "SOURCE.BIN", "PIECE", "1024"], full)
            results[("wkerfa accept", state)].append(float(out.split()[-1]))
            old_pieces(full, "part", state == "cached")
            seconds, _, _ = run_once([kerfa, source, "part", "1024"], full)
            results[("kerfa", state)].append(seconds)
    pieces = len([e for e in os.scandir(full) if e.name.startswith("PIECE.")])
    shutil.rmtree(full)

    print(f"\n## A split of {pieces} pieces of 1 KiB into an empty folder and over the same set, seconds "
          f"(load {os.getloadavg()[0]:.1f})\n")
    print("| program | empty | over it, cached | over it, not cached | cached / empty | not cached / empty |")
    print("|---|---|---|---|---|---|")
    for program in ("wkerfa accept", "kerfa"):
        empty = results[(program, "empty")]
        cells = [spread(results[(program, state)], 2) for state in states]
        for state in states[1:]:
            cells.append(spread([f / e for f, e in zip(results[(program, state)], empty) if e > 0], 2))
        print(f"| {program} | " + " | ".join(cells) + " |")


# ---- the recovery files' case ----


def recovery_case(build, size, rounds):
    """kerfa --recovery beside par2 create and mendra --repair beside par2
    repair, 10, 100 and 1,000 pieces: bench/recovery_speed.py in this run."""
    print("recovery files ...", flush=True)
    env = dict(os.environ, BUILD_DIR=build)
    subprocess.run([sys.executable, os.path.join(ROOT, "bench", "recovery_speed.py"), "--size", str(size),
                    "--rounds", str(rounds)], env=env, check=True)


if __name__ == "__main__":
    main()

