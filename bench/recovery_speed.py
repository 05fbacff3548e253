#!/usr/bin/env python3
"""Recovery files against par2: the time kerfa --recovery N adds to a split
(kerfa with the option less kerfa without it, the same pieces) beside
`par2 create` of the same source with as many blocks and recovery blocks,
and the rebuild of N lost pieces (`mendra --repair`, which writes them back)
beside `par2 repair` of the same N piece files lost (par2 protecting the
pieces with one block each and N recovery blocks), on a 1 GiB
file of random bytes, hot cache, every core; peak resident sets of all.
The join that rebuilds them on its way (`mendra BASE OUT`, the data's
SHA-256 checked) is shown beside. Cases: 10 and 100 pieces with 10 %
recovery, 1,000 pieces with 5 %. Times are median [min-max] of the rounds,
with the load average (1 minute) before and after each case: a case run
beside a build shows it. Needs par2 and GNU time.
Usage: recovery_speed.py [--size BYTES] [--rounds N] [--only create|rebuild]   (BUILD_DIR names the build)"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

CASES = ((10, 1), (100, 10), (1000, 50))


def timed(args, cwd):
    """Seconds and peak resident set (KiB) of one run, begun with the dirty
    pages of the runs before written out, so that their writeback does not
    slow this one."""
    os.sync()
    start = time.perf_counter()
    run = subprocess.run(["/usr/bin/time", "-f", "%M"] + args, cwd=cwd, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True)
    seconds = time.perf_counter() - start
    if run.returncode != 0:
        sys.exit(f"{' '.join(args)} failed: {run.stderr}")
    return seconds, int(run.stderr.strip().splitlines()[-1])


def spread(values):
    return f"{statistics.median(values):.2f} [{min(values):.2f}-{max(values):.2f}]"


def load():
    return f"{os.getloadavg()[0]:.1f}"


def clear(folder, keep):
    for name in os.listdir(folder):
        if name != keep:
            os.remove(os.path.join(folder, name))


def lost_units(pieces, recovery):
    """The units both tools lose: spread over the set."""
    return [unit * pieces // recovery for unit in range(recovery)]


def rebuild_case(work, kerfa, mendra, pieces, recovery, chunk, rounds):
    """Medians of mendra --repair, of the join that rebuilds, and of par2
    repair, for the same recovery lost piece files; the peaks. par2 protects
    the piece files with one block each (a block of the piece size), so
    both rebuild exactly the files lost."""
    units = lost_units(pieces, recovery)
    lost = [os.path.join(work, f"set.{unit + 1:03d}") for unit in units]
    repair, join, par2, mendra_peak, par2_peak = [], [], [], 0, 0
    clear(work, "src")
    timed([kerfa, "--recovery", str(recovery), "src", "set", str(chunk)], work)
    for _ in range(rounds):
        for name in lost:
            os.remove(name)
        seconds, peak = timed([mendra, "--repair", "set"], work)
        repair.append(seconds)
        mendra_peak = max(mendra_peak, peak)
        for name in lost:
            os.remove(name)
        seconds, peak = timed([mendra, "set", "joined"], work)
        join.append(seconds)
        mendra_peak = max(mendra_peak, peak)
        os.remove(os.path.join(work, "joined"))
        timed([mendra, "--repair", "set"], work)
    files = sorted(name for name in os.listdir(work) if name.startswith("set.") and not name.startswith("set.r"))
    timed(["par2", "create", "-q", "-q", f"-s{chunk + -chunk % 4}", f"-c{recovery}", "set.par2"] + files, work)
    for _ in range(rounds):
        for name in lost:
            os.remove(name)
        seconds, peak = timed(["par2", "repair", "-q", "-q", "set.par2"], work)
        par2.append(seconds)
        par2_peak = max(par2_peak, peak)
    clear(work, "src")
    return repair, join, par2, mendra_peak, par2_peak


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size", type=int, default=1 << 30)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--only", choices=("create", "rebuild"))
    options = parser.parse_args()
    build = os.environ.get("BUILD_DIR", "build/default")
    kerfa = os.path.abspath(os.path.join(build, "bin", "kerfa"))
    mendra = os.path.abspath(os.path.join(build, "bin", "mendra"))
    if not shutil.which("par2"):
        sys.exit("par2 is needed (apt-get install par2)")
    with tempfile.TemporaryDirectory(dir=os.environ.get("TMPDIR", "/tmp")) as work:
        source = os.path.join(work, "src")
        with open(source, "wb") as out:
            left = options.size
            while left:
                step = min(left, 1 << 24)
                out.write(os.urandom(step))
                left -= step
        if options.only != "rebuild":
            create_cases(work, kerfa, options)
        if options.only != "create":
            print("| pieces - lost | mendra --repair s | join+rebuild s | par2 repair s | ratio | mendra peak MiB"
                  " | par2 peak MiB | load |")
            print("|---|---|---|---|---|---|---|---|")
            for pieces, recovery in CASES:
                _, chunk = sizes(options.size, pieces)
                before = load()
                repair, join, par2, mendra_peak, par2_peak = rebuild_case(work, kerfa, mendra, pieces, recovery, chunk,
                                                                          options.rounds)
                ratio = statistics.median(par2) / statistics.median(repair)
                print(f"| {pieces} - {recovery} | {spread(repair)} | {spread(join)} | {spread(par2)} | {ratio:.1f}x"
                      f" | {mendra_peak / 1024:.0f} | {par2_peak / 1024:.0f} | {before}, {load()} |", flush=True)


def sizes(size, pieces):
    """D and the chunk size that cut size bytes into pieces pieces."""
    data = -(-size // pieces)
    data += data & 1
    return data, data + 76 + 4  # the stored name "src" and its pad


def create_cases(work, kerfa, options):
    print("| pieces + recovery | kerfa split s | kerfa --recovery s | recovery adds s | par2 create s | ratio"
          " | kerfa peak MiB | par2 peak MiB | load |")
    print("|---|---|---|---|---|---|---|---|---|")
    for pieces, recovery in CASES:
        data, chunk = sizes(options.size, pieces)
        before = load()
        plain, whole, par2, kerfa_peak, par2_peak = [], [], [], 0, 0
        for _ in range(options.rounds):
            clear(work, "src")
            seconds, _ = timed([kerfa, "src", "set", str(chunk)], work)
            plain.append(seconds)
            clear(work, "src")
            seconds, peak = timed([kerfa, "--recovery", str(recovery), "src", "set", str(chunk)], work)
            whole.append(seconds)
            kerfa_peak = max(kerfa_peak, peak)
            clear(work, "src")
            seconds, peak = timed(["par2", "create", "-q", "-q", f"-b{pieces}", f"-c{recovery}", "set.par2",
                                   "src"], work)
            par2.append(seconds)
            par2_peak = max(par2_peak, peak)
        clear(work, "src")
        # Medians apart: a run slowed by a neighbour then moves one median, not every difference.
        mine, theirs = statistics.median(whole) - statistics.median(plain), statistics.median(par2)
        print(f"| {pieces} + {recovery} | {spread(plain)} | {spread(whole)} | {mine:.2f} | {spread(par2)}"
              f" | {theirs / mine:.1f}x | {kerfa_peak / 1024:.0f} | {par2_peak / 1024:.0f} | {before}, {load()} |",
              flush=True)


if __name__ == "__main__":
    main()
