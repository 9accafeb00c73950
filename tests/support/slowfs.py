#!/usr/bin/python3
"""slowfs.py SOURCE MOUNTPOINT DELAY_MS [--hang-after N] [--hang-reads GLOB]
[--hang-all GLOB]: a read-only pass-through FUSE file system that waits
DELAY_MS before answering each lookup, open, readdir and read, like a share on
a distant server. Multithreaded, so parallel requests overlap their waits as
they would over a network.

--hang-after N: from the N+1st open or read on, requests are never answered, as
on a mount whose server went away (only unmounting ends them). Lookups and
listings still answer, so a scan gets as far as reading a file.

--hang-reads GLOB: opens and reads of the files whose path inside the mount
(without a leading '/': "sub/a.txt") matches the fnmatch pattern GLOB ('*'
matches '/' too) are never answered; lookups, attributes and listings still
are, so the file is listed and can be looked at, but never read.

--hang-all GLOB: every request on a path matching GLOB, or below a folder that
matches it, is never answered: lookups and attributes, listings, opens and
reads, as on a mount of a server that went away. The folder's own name is
still listed in its parent. The mount's root is the empty path: "*" hangs the
whole share, the root included.

Both may be given more than once. A hung request still gives way when the
process waiting for it gets a signal that ends it (the kernel then asks this
server to interrupt the request), as NFS and SMB mounts let a killed program
go: a program that ends while a thread of it waits in a hung read can end.
Without that, a FUSE request the server never answers holds its thread, and
so the whole process, until the server ends.

Needs python3-fusepy and fuse3 (scripts/deps.sh installs them) and /dev/fuse;
run it with /usr/bin/python3, which has fusepy. Stop with: fusermount3 -u
MOUNTPOINT. While a request hangs the mount is busy:
end this process first (its hung requests then fail with ENOTCONN), then
fusermount3 -u -z MOUNTPOINT."""
import argparse
import ctypes.util
import errno
import fnmatch
import glob
import os
import threading
import time

# fusepy looks libfuse up through the linker's cache, which may not list it
# yet right after the package was installed: give it the library's path.
if not os.environ.get("FUSE_LIBRARY_PATH") and not ctypes.util.find_library("fuse"):
    for candidate in sorted(glob.glob("/usr/lib/*/libfuse.so.2") + glob.glob("/lib/*/libfuse.so.2")):
        os.environ["FUSE_LIBRARY_PATH"] = candidate
        break

import fusepy  # noqa: E402
from fusepy import FUSE, FuseOSError, Operations  # noqa: E402

fusepy._libfuse.fuse_interrupted.restype = ctypes.c_int


class Slow(Operations):
    def __init__(self, root, delay, hang_after, hang_reads, hang_all):
        self._root = root
        self._delay = delay
        # Underscores: fusepy calls any attribute named as a FUSE operation (lock, …).
        self._hang_after = hang_after
        self._hang_reads = hang_reads
        self._hang_all = hang_all
        self._requests = 0
        self._guard = threading.Lock()
        self._never = threading.Event()  # never set: what a hung request waits on

    def _p(self, path):
        return os.path.join(self._root, path.lstrip("/"))

    def _wait(self):
        if self._delay:
            time.sleep(self._delay)

    def _maybe_hang(self):
        if self._hang_after is None:
            return
        with self._guard:
            self._requests += 1
            hang = self._requests > self._hang_after
        if hang:
            self._hang()

    def _hang(self):
        # Never answered, unless the kernel interrupts the request (the
        # mount's intr option has libfuse tell this thread).
        while not self._never.wait(0.05):
            if fusepy._libfuse.fuse_interrupted():
                raise FuseOSError(errno.EINTR)

    def _hang_if_all(self, path):
        # The path itself or any folder above it, the mount's root ("", which
        # "*" matches: the whole share hangs) included.
        inside = path.strip("/")
        parts = inside.split("/") if inside else []
        for k in range(0, len(parts) + 1):
            prefix = "/".join(parts[:k])
            if any(fnmatch.fnmatchcase(prefix, pattern) for pattern in self._hang_all):
                self._hang()

    def _hang_if_read(self, path):
        self._hang_if_all(path)
        inside = path.strip("/")
        if any(fnmatch.fnmatchcase(inside, pattern) for pattern in self._hang_reads):
            self._hang()

    def getattr(self, path, fh=None):
        self._wait()
        self._hang_if_all(path)
        try:
            st = os.lstat(self._p(path))
        except OSError as e:
            raise FuseOSError(e.errno)
        return {k: getattr(st, k) for k in ("st_atime", "st_ctime", "st_gid", "st_mode",
                                             "st_mtime", "st_nlink", "st_size", "st_uid")}

    def opendir(self, path):
        self._hang_if_all(path)
        return 0

    def readdir(self, path, fh):
        self._wait()
        self._hang_if_all(path)
        return [".", ".."] + os.listdir(self._p(path))

    def readlink(self, path):
        self._hang_if_all(path)
        return os.readlink(self._p(path))

    def open(self, path, flags):
        self._wait()
        self._maybe_hang()
        self._hang_if_read(path)
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise FuseOSError(errno.EROFS)
        return os.open(self._p(path), os.O_RDONLY)

    def read(self, path, size, offset, fh):
        self._wait()
        self._maybe_hang()
        self._hang_if_read(path)
        return os.pread(fh, size, offset)

    def release(self, path, fh):
        os.close(fh)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("source")
    parser.add_argument("mountpoint")
    parser.add_argument("delay_ms", type=float)
    parser.add_argument("--hang-after", type=int, default=None)
    parser.add_argument("--hang-reads", action="append", default=[], metavar="GLOB")
    parser.add_argument("--hang-all", action="append", default=[], metavar="GLOB")
    args = parser.parse_args()
    FUSE(Slow(os.path.abspath(args.source), args.delay_ms / 1000.0, args.hang_after,
              args.hang_reads, args.hang_all),
         args.mountpoint, foreground=True, nothreads=False, ro=True, allow_other=False,
         attr_timeout=0, entry_timeout=0, intr=True)


if __name__ == "__main__":
    main()
