#!/usr/bin/env python3
"""Completes command lines of kerfa and mendra the way a user does: types
them into an interactive bash on a pseudo-terminal with bash-completion and
the completion given loaded, presses Tab, and then runs the completed line as
the arguments of printf, so the words the program would get are seen one by
one. A set name with a space must reach mendra as one word.

Usage: completion_typed_test.py COMPLETION"""
import os
import pty
import re
import select
import shutil
import sys
import tempfile
import time

LOADER = "/usr/share/bash-completion/bash_completion"
PROMPT = b"PROMPT> "


def read_until(fd, pattern, seconds=60):
    """Reads the terminal until pattern (a regular expression) matches."""
    data = b""
    end = time.monotonic() + seconds
    while not re.search(pattern, data):
        left = end - time.monotonic()
        if left <= 0:
            raise TimeoutError(data.decode(errors="replace"))
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                chunk = b""
            if not chunk:
                raise EOFError(data.decode(errors="replace"))
            data += chunk
    return data


def words_after_tab(home, completion, line):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(home)
        env = dict(os.environ, HOME=home, PS1=PROMPT.decode(), INPUTRC="/dev/null", TERM="dumb")
        os.execvpe("bash", ["bash", "--norc", "--noprofile", "-i"], env)
    try:
        read_until(fd, re.escape(PROMPT))
        os.write(fd, f"source {LOADER}; source {completion}; echo LOADED\n".encode())
        read_until(fd, rb"\nLOADED\r?\n.*" + re.escape(PROMPT))
        # Tab, then to the start of the line for printf, to its end for the rest.
        os.write(fd, line.encode() + b"\t\x01printf '[%s]' \x05; echo ' END'\r")
        seen = read_until(fd, rb"\n(\[[^\r\n]*\]) END\r?\n")
        return re.findall(r"\[([^\]]*)\]", re.search(rb"\n(\[[^\r\n]*\]) END\r?\n", seen).group(1).decode())
    finally:
        os.kill(pid, 9)
        os.waitpid(pid, 0)


def main():
    completion = os.path.realpath(sys.argv[1])
    # The options come from the built programs' own --help.
    os.environ["PATH"] = os.path.realpath(sys.argv[2]) + os.pathsep + os.environ["PATH"]
    if not os.access(LOADER, os.R_OK):
        print(f"missing {LOADER} (package bash-completion)")
        return 1
    home = tempfile.mkdtemp()
    try:
        os.makedirs(f"{home}/sub")
        os.makedirs(f"{home}/backups")
        for name in ["sub/my set.001", "sub/my set.002", "my disk.001", "backups/disk.001", "dim.txt"]:
            open(f"{home}/{name}", "w").close()
        cases = [
            ("mendra my", ["mendra", "my disk"]),
            ("mendra sub/m", ["mendra", "sub/my set"]),
            ("mendra sub/my\\ ", ["mendra", "sub/my set"]),
            ("mendra 'sub/my s", ["mendra", "sub/my set"]),
            ("mendra ~/backups/d", ["mendra", f"{home}/backups/disk"]),
            ("kerfa dim.txt d dos7", ["kerfa", "dim.txt", "d", "dos720"]),
            ("mendra --kee", ["mendra", "--keep-time"]),
            ("mendra --test sub/m", ["mendra", "--test", "sub/my set"]),
            ("kerfa --name=x dim.txt d dos7", ["kerfa", "--name=x", "dim.txt", "d", "dos720"]),
        ]
        status = 0
        for line, expected in cases:
            got = words_after_tab(home, completion, line)
            if got != expected:
                print(f"{line!r}: expected {expected}, got {got}")
                status = 1
        return status
    finally:
        shutil.rmtree(home)


sys.exit(main())
