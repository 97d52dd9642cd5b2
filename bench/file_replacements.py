#!/usr/bin/python3
"""Counts how often files in folders are replaced or written, by inotify.

    file_replacements.py OUT FOLDER...

Watches each FOLDER until SIGTERM, then writes to OUT one line per file
name: the name, how many times a file of that name was moved into place
(a safe save writes a temporary file and renames it over the old one) or
closed after writing in place, and the wall-clock time (seconds since the
epoch) of the last of them."""
import ctypes
import os
import select
import signal
import struct
import sys
import time

IN_CLOSE_WRITE = 0x00000008
IN_MOVED_TO = 0x00000080

out, folders = sys.argv[1], sys.argv[2:]
libc = ctypes.CDLL("libc.so.6", use_errno=True)
fd = libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
if fd < 0:
    sys.exit("inotify_init1 failed")
for folder in folders:
    if libc.inotify_add_watch(fd, folder.encode(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0:
        sys.exit(f"cannot watch {folder}")

counts, last = {}, {}
stopping = False


def stop(*_):
    global stopping
    stopping = True


signal.signal(signal.SIGTERM, stop)
# Ready: the caller waits for this file before it starts the program.
open(out + ".ready", "w").close()
while not stopping:
    try:
        ready, _, _ = select.select([fd], [], [], 0.2)
    except InterruptedError:
        continue
    if not ready:
        continue
    now = time.time()
    data = os.read(fd, 65536)
    pos = 0
    while pos < len(data):
        _, mask, _, length = struct.unpack_from("iIII", data, pos)
        name = data[pos + 16:pos + 16 + length].rstrip(b"\0").decode()
        pos += 16 + length
        counts[name] = counts.get(name, 0) + 1
        last[name] = now
with open(out, "w") as f:
    for name in sorted(counts):
        f.write(f"{name} {counts[name]} {last[name]:.6f}\n")
