#!/usr/bin/python3
"""The desktop program on shares, read the way a screen reader reads it: for
window_pace.sh's cases F and G, inside its X server and session bus.

    share_window.py findings PROGRAM FOLDER EXPECTED_JSONL OUTDIR
        starts `PROGRAM FOLDER` (fresh home and settings, accessibility on),
        waits for the message pane's "end", opens every file item ("全て展開"
        from the View menu) and compares the findings, file and label, with
        sokuro-scan's jsonl for the same folder.
    share_window.py actions PROGRAM BASE OUTDIR [--repeat N]
        starts `PROGRAM BASE/local/`, beside the share BASE/hung and above
        BASE/local/inner-hung, both never answering, and times keys sent
        through XTest (no xdotool process in the measured time) against what
        the window shows over AT-SPI, read every millisecond:
        - "中止" (Shift+Tab twice from the folder tree, then Space) on the scan
          of inner-hung, which waits on the share: until the pane says "end",
          N times;
        - closing the window (Ctrl+W) while such a scan waits: until the
          window has left the accessible tree;
        - ending the program through the menu (Alt+F, X): until it has ended.

Both print what they saw and end with one `result key=value ...` line; they
never fail on a figure (exit status 1 only when a step could not be made).
The accessibility bridge costs the program a little; the timed runs of
window_pace.sh run without it.
"""

import ctypes
import json
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "accessibility"))
import driver  # noqa: E402
from driver import (Failure, children, first, log, message_pane, poll, refresh,  # noqa: E402
                    shown_label, states_of, tree_items)

SCAN_DONE = "end"
LISTING_PREFIX = "フォルダーを読み込み中: "
WAITING = "読み込み中"


class Keys:
    """Key presses sent to the X server's focused window through XTest."""

    ALIASES = {"shift": "Shift_L", "ctrl": "Control_L", "alt": "Alt_L"}

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise Failure("cannot open the X display")

    def code(self, name):
        keysym = self.x11.XStringToKeysym(self.ALIASES.get(name, name).encode())
        code = self.x11.XKeysymToKeycode(self.display, keysym)
        if not code:
            raise Failure(f"no key for {name!r}")
        return code

    def press(self, combo):
        """Presses and releases `combo` ("shift+Tab"); returns the moment the
        release had reached the X server."""
        codes = [self.code(name) for name in combo.split("+")]
        for code in codes:
            self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        for code in reversed(codes):
            self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XSync(self.display, 0)
        return time.monotonic()


class Program:
    def __init__(self, program, folder, outdir, timeout):
        self.deadline = time.monotonic() + timeout
        home = os.path.join(outdir, "a11y-home")
        os.makedirs(os.path.join(home, ".config"), exist_ok=True)
        started = time.monotonic()
        self.process = driver.start_program([program, folder], home, outdir, None, cwd=home)
        windows = poll("the first window", self.deadline, lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid), "--name", "."],
            capture_output=True, text=True, timeout=10).stdout.split(), interval=0.005,
            process=self.process)
        self.first_window_ms = (time.monotonic() - started) * 1000
        self.window = windows[0]
        self.app = driver.find_application(self.process, self.deadline)
        self.frame = self.wait("the main window", lambda: first(
            self.app, lambda o: o.getRoleName() == "frame" and o.name == "Sokuro"))
        self.results = self.wait("the results tree", lambda: first(
            self.frame, lambda o: o.getRoleName() == "tree" and o.name == "検索結果"))
        self.folders = self.wait("the folder tree", lambda: first(
            self.frame, lambda o: o.getRoleName() == "tree" and o.name == "フォルダーの木"))
        self.stop = self.wait("the stop button", lambda: first(
            self.frame, lambda o: o.getRoleName() == "push button" and o.name == "中止"))
        self.pane = self.wait("the message pane", lambda: message_pane(self.frame))

    def wait(self, what, probe, interval=0.02):
        def fresh():
            refresh(self.app)
            return probe()
        return poll(what, self.deadline, fresh, interval=interval, process=self.process)

    def pane_text(self):
        refresh(self.pane)
        return self.pane.name

    def folder_item(self, name):
        return next((i for i in tree_items(self.folders)
                     if i.name == name and "showing" in states_of(i)), None)

    def selected_folder(self):
        selected = [i.name for i in tree_items(self.folders) if "selected" in states_of(i)]
        return selected[0] if len(selected) == 1 else None

    def child_windows(self):
        area = first(self.frame, lambda o: o.getRoleName() == "layered pane")
        return [c for c in children(area) if c.getRoleName() == "frame"] if area else []

    def quit(self):
        driver.stop_program(self.process)


def findings(args):
    program, folder, expected_path, outdir = args
    with open(expected_path) as f:
        expected = {(r["file"], r["label"]) for r in map(json.loads, f)}
    p = Program(program, folder, outdir, 600)
    try:
        started = time.monotonic()
        files = {file for file, _ in expected}

        def over():
            # "end", or, should the tree still be listing the share, the
            # listing text that replaces it with every file item there.
            text = p.pane_text()
            return text == SCAN_DONE or (text.startswith(LISTING_PREFIX) and {
                i.name for i in tree_items(p.results) if "expandable" in states_of(i)} == files)
        p.wait("the scan's end", over, interval=0.02)
        end_ms = (time.monotonic() - started) * 1000 + p.first_window_ms
        bar = first(p.frame, lambda o: o.getRoleName() == "menu bar")
        view = next(m for m in children(bar) if m.name == "表示(V)")
        expand = first(view, lambda o: o.getRoleName() == "menu item" and o.name == "全て展開")
        expand.queryAction().doAction(0)
        # The tree is complete at "end": its rows are read once they stop
        # changing (all of them at once on a quiet machine).
        rows = []

        def settled():
            rows.append({(i.description, i.name) for i in tree_items(p.results) if i.description})
            return len(rows) > 5 and all(r == rows[-1] for r in rows[-5:])
        p.wait("the findings to settle", settled, interval=0.2)
        shown = rows[-1]
        expected = {(file, shown_label(label)) for file, label in expected}
        same = shown == expected
        log(f"findings in the window: {len(shown)}, sokuro-scan: {len(expected)}, "
            f"{'identical' if same else 'DIFFERENT'}")
        if not same:
            log(f"  only in the window: {sorted(shown - expected)[:3]}")
            log(f"  only in sokuro-scan's: {sorted(expected - shown)[:3]}")
        log(f"the pane said {p.pane_text()!r} {end_ms / 1000:.1f} s after the start")
        log(f"result window_ms={p.first_window_ms:.1f} end_read_ms={end_ms:.0f} "
            f"window_findings={len(shown)} scan_findings={len(expected)} same={int(same)}")
    finally:
        p.quit()


def timed(what, since, probe, deadline):
    """Milliseconds from `since` until probe() holds, looking every millisecond."""
    while True:
        try:
            if probe():
                return (time.monotonic() - since) * 1000
        except driver.ObjectGone:
            pass
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.001)


def actions(args):
    program, base, outdir = args[:3]
    repeat = int(args[args.index("--repeat") + 1]) if "--repeat" in args else 5
    local = os.path.join(base, "local")
    inner = os.path.join(local, "inner-hung") + "/"
    keys = Keys()
    p = Program(program, local + "/", outdir, 300)
    try:
        log(f"first window {p.first_window_ms:.0f} ms after the start (accessibility on)")
        p.wait("the hung share beside described as waiting", lambda: (
            (i := p.folder_item("hung")) is not None and i.description == WAITING))
        local_item = p.wait("'local' selected", lambda: (
            (i := p.folder_item("local")) is not None and "selected" in states_of(i) and i))
        driver.xdotool("windowfocus", "--sync", p.window)
        if "focused" not in states_of(p.folders):
            driver.xdotool("mousemove", "--sync", *driver.visible_center(local_item, p.folders),
                           "click", "1")
        p.wait("the keyboard in the folder tree", lambda: "focused" in states_of(p.folders))
        keys.press("Right")
        p.wait("'inner-hung' shown", lambda: p.folder_item("inner-hung") is not None)

        stops = []
        for _ in range(repeat):
            keys.press("Down")
            p.wait("'inner-hung' chosen, its scan waiting", lambda: (
                p.selected_folder() == "inner-hung" and p.pane_text().startswith(inner)))
            time.sleep(0.5)
            keys.press("shift+Tab")
            keys.press("shift+Tab")
            p.wait("the keyboard on 中止", lambda: "focused" in states_of(p.stop))
            pressed = keys.press("space")
            seen = []

            def stopped():
                text = p.pane_text()
                seen.append(text)
                # "end" gives way to the listing text at the next clock tick.
                return text == SCAN_DONE or text.startswith(LISTING_PREFIX)
            stops.append(timed("the end after 中止", pressed, stopped, p.deadline))
            if seen[-1] != SCAN_DONE:
                log(f"  (read {seen[-1]!r}, not 'end')")
            keys.press("Tab")
            keys.press("Tab")
            p.wait("the keyboard back in the folder tree",
                   lambda: "focused" in states_of(p.folders))
            keys.press("Up")
            p.wait("'local' chosen again", lambda: p.selected_folder() == "local")
        log("中止 to 'end', ms: " + " ".join(f"{s:.1f}" for s in stops))

        keys.press("Down")
        p.wait("'inner-hung' chosen, its scan waiting", lambda: (
            p.selected_folder() == "inner-hung" and p.pane_text().startswith(inner)))
        time.sleep(0.5)
        if len(p.child_windows()) != 1:
            raise Failure(f"{len(p.child_windows())} windows open, expected one")
        pressed = keys.press("ctrl+w")
        close_ms = timed("the window to close", pressed, lambda: not p.child_windows(),
                         p.deadline)
        log(f"Ctrl+W to the window gone, with its scan waiting on the share: {close_ms:.1f} ms")

        keys.press("alt+f")
        exit_item = first(p.frame, lambda o: o.getRoleName() == "menu item"
                          and o.name == "ｱﾌﾟﾘｹｰｼｮﾝの終了(X)")
        p.wait("the File menu open", lambda: exit_item is not None
               and "showing" in states_of(exit_item))
        pressed = keys.press("x")
        quit_ms = timed("the program to end", pressed, lambda: p.process.poll() is not None,
                        time.monotonic() + 30)
        log(f"Alt+F X to the program's end: {quit_ms:.1f} ms, status {p.process.returncode}")
        log(f"result window_ms={p.first_window_ms:.1f} "
            f"stop_median_ms={statistics.median(stops):.1f} "
            f"stop_max_ms={max(stops):.1f} stops={len(stops)} close_ms={close_ms:.1f} "
            f"quit_ms={quit_ms:.1f} status={p.process.returncode}")
    finally:
        p.quit()


def main():
    missing = driver.missing_prerequisite()
    if missing:
        log(missing)
        return 2
    if len(sys.argv) < 2 or sys.argv[1] not in ("findings", "actions"):
        log(__doc__)
        return 2
    try:
        (findings if sys.argv[1] == "findings" else actions)(sys.argv[2:])
    except Failure as e:
        log(f"share_window.py: {e}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
