#!/usr/bin/python3
"""slowfs.py SOURCE MOUNTPOINT DELAY_MS [--hang-after N]: a read-only pass-through
FUSE file system that waits DELAY_MS before answering each lookup, open, readdir
and read, like a share on a distant server. Multithreaded, so parallel requests
overlap their waits as they would over a network.

--hang-after N: from the N+1st open or read on, requests are never answered, as
on a mount whose server went away (only unmounting ends them). Lookups and
listings still answer, so a scan gets as far as reading a file.

Needs python3-fusepy and fuse3 (scripts/deps.sh installs them) and /dev/fuse;
run it with /usr/bin/python3, which has fusepy. Stop with: fusermount3 -u
MOUNTPOINT. While a request hangs the mount is busy: end this process first
(its hung requests then fail with ENOTCONN), then fusermount3 -u -z MOUNTPOINT."""
import argparse
import errno
import os
import threading
import time

from fusepy import FUSE, FuseOSError, Operations


class Slow(Operations):
    def __init__(self, root, delay, hang_after):
        self._root = root
        self._delay = delay
        # Underscores: fusepy calls any attribute named as a FUSE operation (lock, …).
        self._hang_after = hang_after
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
            self._never.wait()

    def getattr(self, path, fh=None):
        self._wait()
        try:
            st = os.lstat(self._p(path))
        except OSError as e:
            raise FuseOSError(e.errno)
        return {k: getattr(st, k) for k in ("st_atime", "st_ctime", "st_gid", "st_mode",
                                             "st_mtime", "st_nlink", "st_size", "st_uid")}

    def readdir(self, path, fh):
        self._wait()
        return [".", ".."] + os.listdir(self._p(path))

    def readlink(self, path):
        return os.readlink(self._p(path))

    def open(self, path, flags):
        self._wait()
        self._maybe_hang()
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise FuseOSError(errno.EROFS)
        return os.open(self._p(path), os.O_RDONLY)

    def read(self, path, size, offset, fh):
        self._wait()
        self._maybe_hang()
        return os.pread(fh, size, offset)

    def release(self, path, fh):
        os.close(fh)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("source")
    parser.add_argument("mountpoint")
    parser.add_argument("delay_ms", type=float)
    parser.add_argument("--hang-after", type=int, default=None)
    args = parser.parse_args()
    FUSE(Slow(os.path.abspath(args.source), args.delay_ms / 1000.0, args.hang_after),
         args.mountpoint, foreground=True, nothreads=False, ro=True, allow_other=False,
         attr_timeout=0, entry_timeout=0)


if __name__ == "__main__":
    main()
