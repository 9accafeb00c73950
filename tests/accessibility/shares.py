#!/usr/bin/python3
"""Slow and hung shares beside and inside the folder the program starts on, in the real window.

Runs inside a private X server and session bus (see CMakeLists.txt):
    xvfb-run -a -s "-screen 0 1024x768x24 -noreset" dbus-run-session -- \\
        /usr/bin/python3 shares.py --scan SOKURO_SCAN PROGRAM

In a fresh folder BASE it writes BASE/local (files of Shift_JIS, ISO-2022-JP,
UTF-16LE and EUC-JP text, ASCII text and program files that the default
filter skips) and serves a second such folder, with a subfolder, as BASE/slow
through tests/support/slowfs.py, answering each request after 150 ms.

First PROGRAM starts on BASE/slow/. The window must appear; the time from
the start to the first window is printed. The message pane must say "end",
and the results tree, expanded from the View menu, must hold the files and
findings (their labels) that SOKURO_SCAN finds in the same folder. The
program is ended from its File menu.

Then BASE/hung and BASE/local/inner-hung are mounted as shares that never
answer anything, their roots included (a server that went away), and
PROGRAM starts on BASE/local/. The window must appear and show local's
findings as sokuro-scan finds them; the folder tree's items of both hung
shares must be described as "読み込み中" and keep their expand buttons, and
the message pane must come to name a hung share ("フォルダーを読み込み中:
PATH"). Then, with the keyboard in the folder tree: Right opens local and
Down chooses inner-hung, whose scan waits on the share until a click on
"中止" ends it; Down again chooses the slow share, whose scan must reach
"end" with its findings, read after "全て展開" from the View menu (opened
with a click). Last, a click on the exit item of the File menu must end the
program with status 0. The times "中止" and the exit item take are printed.

While a listing is outstanding, a scan's "end" gives way to the listing text
in the program's next idle period (the clock's tick once a second, or any
input), so the pane's texts are followed as the program announces them
(driver.PaneTexts); should the period come before "end" could be read, the
pane going from the scan's paths straight to the listing text, which it
shows only when no scan has a path to show, counts as the end too, and the
script says so.

The share servers are killed and the shares unmounted (lazily) whatever
happens: on success, on failure, on a signal, and, should this script be
killed outright, by a watcher process that outlives it.

Exit status: 0 when everything held, 1 otherwise (with a dump of the
accessible tree), 77 when no share can be mounted here (no /dev/fuse,
fusepy or fusermount3), 2 when something else this test needs is missing.
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import time
import traceback

import driver
from driver import (Failure, Stop, children, dump, find_application, first, log, message_pane,
                    poll, refresh, shown_label, states_of, stop_program, tree_items,
                    visible_center, xdotool)

SKIPPED = 77
SLOWFS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "slowfs.py")
DELAY_MS = 150

FRAME_NAME = "Sokuro"
RESULTS_TREE = "検索結果"
FOLDER_TREE = "フォルダーの木"
STOP_BUTTON = "中止"
SCAN_DONE = "end"
WAITING = "読み込み中"
LISTING_PREFIX = "フォルダーを読み込み中: "
VIEW_MENU, EXPAND_ALL = "表示(V)", "全て展開"
EXIT_MENU, EXIT_ITEM = "ﾌｧｲﾙ(F)", "ｱﾌﾟﾘｹｰｼｮﾝの終了(X)"
# The window's size in the fresh settings: room for both trees.
WINDOW_SIZE = (1000, 740)

TEXT = "日本語です。会議の資料"


def file_for(prefix, i):
    """The name and contents of the i-th file of a folder."""
    kind = i % 6
    if kind == 0:  # 日本語 is 93 fa 96 7b 8c ea in Shift_JIS
        return f"{prefix}{i:02d}-sjis.txt", b"memo " + TEXT.encode("cp932") + b"\r\n"
    if kind == 1:
        return f"{prefix}{i:02d}-jis.eml", b"Subject: x\n\n" + (TEXT + "\n").encode("iso2022_jp")
    if kind == 2:
        return f"{prefix}{i:02d}-utf16.log", (TEXT + "\r\n").encode("utf-16-le")
    if kind == 3:
        return f"{prefix}{i:02d}-euc.txt", b"# " + (TEXT + "\n").encode("euc_jp")
    if kind == 4:
        return f"{prefix}{i:02d}-plain.txt", b"plain ASCII text, nothing to find\n" * 10
    return f"{prefix}{i:02d}-tool.exe", b"MZ" + TEXT.encode("cp932")  # skipped by the filter


def write_folder(folder, prefix, count):
    os.makedirs(folder, exist_ok=True)
    for i in range(count):
        name, content = file_for(prefix, i)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(content)


def findings_of_scan(scan, folder, config):
    """What sokuro-scan finds in `folder` with fresh settings: the set of
    (file, label as the window shows it)."""
    env = dict(os.environ, XDG_CONFIG_HOME=config)
    done = subprocess.run([scan, "--format", "jsonl", folder], env=env, capture_output=True,
                          timeout=120)
    if done.returncode != 0:
        raise Failure(f"sokuro-scan {folder} ended with status {done.returncode}: "
                      f"{done.stderr.decode(errors='replace')}")
    found = set()
    for line in done.stdout.decode().splitlines():
        record = json.loads(line)
        found.add((record["file"], shown_label(record["label"])))
    if not found:
        raise Failure(f"sokuro-scan found nothing in {folder}: the fixture is wrong")
    return found


# ------------------------------------------------------------------ shares


def share_unavailable():
    """Why no share can be mounted here, or None."""
    if not os.access("/dev/fuse", os.R_OK | os.W_OK):
        return "no usable /dev/fuse here, so no share can be mounted"
    if shutil.which("fusermount3") is None:
        return "fusermount3 is missing (Debian package fuse3)"
    # slowfs.py imports fusepy, which finds libfuse, before it reads its arguments.
    probe = subprocess.run(["/usr/bin/python3", SLOWFS, "--help"], capture_output=True,
                           text=True, timeout=60)
    if probe.returncode != 0:
        return f"slowfs.py cannot run here (python3-fusepy, libfuse2): {probe.stderr.strip()}"
    return None


def mounted(mount):
    # From the mount table: asking the mount point itself would be a request
    # that a hung share never answers.
    with open("/proc/self/mountinfo") as table:
        return any(line.split()[4] == mount for line in table if len(line.split()) > 4)


class Shares:
    """slowfs.py servers, each dying with this script, and their mount points."""

    def __init__(self, workdir):
        self.workdir = workdir
        self.servers = []  # (process, mount point)

    def mount(self, source, mount, delay_ms, *options):
        os.makedirs(mount, exist_ok=True)
        log_path = os.path.join(self.workdir, os.path.basename(mount) + "-slowfs.log")
        with open(log_path, "wb") as out:
            server = subprocess.Popen(["/usr/bin/python3", SLOWFS, source, mount, str(delay_ms),
                                       *options], stdin=subprocess.DEVNULL, stdout=out,
                                      stderr=subprocess.STDOUT,
                                      preexec_fn=driver.kill_with_parent)
        self.servers.append((server, mount))
        deadline = time.monotonic() + 20
        while not mounted(mount):
            if server.poll() is not None or time.monotonic() > deadline:
                with open(log_path, errors="replace") as f:
                    raise Failure(f"the share {mount} did not mount: {f.read()}")
            time.sleep(0.05)

    def end(self):
        """Kills every server first (requests still hanging then fail), then
        unmounts lazily."""
        for server, _ in self.servers:
            if server.poll() is None:
                server.send_signal(signal.SIGKILL)
            server.wait()
        for _, mount in reversed(self.servers):
            subprocess.run(["fusermount3", "-u", "-z", mount], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=30)
        self.servers = []


def start_watcher(workdir):
    """A process outside this one's tree (it survives a test runner killing
    the tree on a timeout) that waits for this script to end, then unmounts
    whatever is still mounted below `workdir` and removes it. The servers
    die with this script on their own (driver.kill_with_parent)."""
    script = r'''
while kill -0 "$1" 2>/dev/null; do sleep 1; done
awk -v base="$2/" 'index($5, base) == 1 { print $5 }' /proc/self/mountinfo | sort -r |
  while read -r mount; do fusermount3 -u -z "$mount"; done
rm -rf "$2"
'''
    # The shell in the middle ends at once: the watcher's parent is then init.
    subprocess.run(["sh", "-c", 'sh -c "$0" sh "$1" "$2" >/dev/null 2>&1 </dev/null &',
                    script, str(os.getpid()), workdir], check=True, timeout=10,
                   start_new_session=True)


# ------------------------------------------------------------------ the window


class Window:
    """One run of the program, read over AT-SPI and driven with xdotool."""

    def __init__(self, program, layout, folder, home, workdir, asan_suppressions, timeout, texts):
        self.deadline = time.monotonic() + timeout
        self.layout = layout
        self.texts = texts
        self.started = started = time.monotonic()
        self.process = driver.start_program([program, folder], home, workdir, asan_suppressions,
                                            cwd=home)
        self.app = None
        window = poll("the program's first window", self.deadline,
                      lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                              str(self.process.pid), "--name", "."],
                                             capture_output=True, text=True,
                                             timeout=10).stdout.split(),
                      interval=0.02, process=self.process)
        self.window_id = window[0]
        self.first_window_s = time.monotonic() - started
        self.app = find_application(self.process, self.deadline)
        self.frame = self.wait(f"the window {FRAME_NAME!r}", lambda: first(
            self.app, lambda o: o.getRoleName() == "frame" and o.name == FRAME_NAME))
        self.results = self.wait(f"the tree {RESULTS_TREE!r}", lambda: first(
            self.frame, lambda o: o.getRoleName() == "tree" and o.name == RESULTS_TREE))
        self.folders = self.wait(f"the tree {FOLDER_TREE!r}", lambda: first(
            self.frame, lambda o: o.getRoleName() == "tree" and o.name == FOLDER_TREE))
        self.stop_button = self.wait(f"the button {STOP_BUTTON!r}", lambda: first(
            self.frame, lambda o: o.getRoleName() == "push button" and o.name == STOP_BUTTON))
        self.pane = self.wait("the message pane", lambda: message_pane(self.frame))
        texts.follow(self.pane)
        self.first_mark = texts.mark() - 1  # the text the pane had when followed

    def wait(self, what, probe):
        def fresh():
            refresh(self.app)
            return probe()
        return poll(what, self.deadline, fresh, interval=0,
                    between=lambda: self.texts.pump(0.05), process=self.process)

    def pane_text(self):
        refresh(self.pane)
        return self.pane.name

    # -------------------------------------------------------------- reading

    def shown_findings(self):
        """The findings in the results tree as (file, label); the file items
        must be open (only open items' rows are on the bus)."""
        return {(i.description, i.name) for i in tree_items(self.results) if i.description}

    def file_items(self):
        return {i.name for i in tree_items(self.results) if "expandable" in states_of(i)}

    def folder_item(self, name, shown=True):
        for item in tree_items(self.folders):
            if item.name == name and (not shown or "showing" in states_of(item)):
                return item
        return None

    def selected_folder(self):
        selected = [i.name for i in tree_items(self.folders) if "selected" in states_of(i)]
        return selected[0] if len(selected) == 1 else None

    def scan_over(self, mark, folder):
        """How the scan of `folder`, started after `mark` of the pane's texts,
        was seen to end: "end", or "listing" (see the top of the file); None
        while it runs."""
        seen_path = False
        for _, text in self.texts.since(mark):
            if text == SCAN_DONE:
                return "end"
            if text.startswith(folder):
                seen_path = True
            elif seen_path and text.startswith(LISTING_PREFIX):
                return "listing"
        return None

    def wait_scan_over(self, mark, folder, files):
        """Waits for the scan of `folder` to end with the file items `files`
        (no more, no fewer); returns how its end was seen and when."""
        def over():
            how = self.scan_over(mark, folder)
            return how and self.file_items() == files and how
        how = self.wait(f"the scan of {folder} to end with {len(files)} file items", over)
        when = next(t for t, text in self.texts.since(mark)
                    if text == SCAN_DONE or (how == "listing" and text.startswith(LISTING_PREFIX)))
        if how == "listing":
            log(f"  (the scan of {folder} ended; its \"end\" was replaced before it could be "
                f"read, by {self.texts.current()!r})")
        return how, when

    # ---------------------------------------------------------------- input

    def click(self, obj, within=None):
        """Clicks the middle of `obj` (of its part inside `within`); returns
        when the click was sent: after the pointer's move, just before the
        button goes down."""
        x, y = visible_center(obj, within) if within is not None else driver.center(obj)
        xdotool("mousemove", "--sync", x, y)
        clicked = time.monotonic()
        xdotool("click", "1")
        return clicked

    def key(self, *keys):
        xdotool("key", "--delay", 50, *keys)

    def menu(self, title, item_name):
        """Opens the menu `title` with a click and clicks its item."""
        bar = first(self.frame, lambda o: o.getRoleName() == "menu bar")
        menu = next((m for m in children(bar) if m.name == title), None)
        if menu is None:
            raise Failure(f"no menu {title!r}")
        self.click(menu)

        def shown_item():
            for popup in children(menu):
                item = first(popup, lambda o: o.getRoleName() == "menu item"
                             and o.name.split("\t")[0] == item_name)
                if item is not None and "showing" in states_of(item):
                    return item
            return None
        item = self.wait(f"the item {item_name!r} of the menu {title!r} shown", shown_item)
        if "enabled" not in states_of(item):
            raise Failure(f"the item {item_name!r} of the menu {title!r} is disabled")
        return self.click(item)

    def expand_all(self, findings):
        """"全て展開" from the View menu, then waits for the rows of `findings`."""
        self.menu(VIEW_MENU, EXPAND_ALL)
        self.wait(f"{len(findings)} findings shown", lambda: self.shown_findings() >= findings)

    def exit_through_menu(self):
        """Ends the program with the exit item; returns the seconds it took."""
        xdotool("windowfocus", "--sync", self.window_id)
        clicked = self.menu(EXIT_MENU, EXIT_ITEM)
        poll("the program to end after the exit item", max(self.deadline, clicked + 30),
             lambda: self.process.poll() is not None, interval=0.01)
        took = time.monotonic() - clicked
        if self.process.returncode != 0:
            raise Failure(f"the program ended with status {self.process.returncode}")
        return took


def compare_findings(window, expected, where):
    shown = window.shown_findings()
    if shown != expected:
        raise Failure(f"{where}: the window's findings differ from sokuro-scan's; only in the "
                      f"window: {sorted(shown - expected)[:4]!r}, only in sokuro-scan's: "
                      f"{sorted(expected - shown)[:4]!r}")


# -------------------------------------------------------------------- parts


def slow_start(w):
    """The first run: `PROGRAM BASE/slow/`."""
    fx = w.layout
    log(f"first window {w.first_window_s:.2f} s after the start "
        f"(slow share, {DELAY_MS} ms a request)")
    files = {f for f, _ in fx.expected_slow}
    how, when = w.wait_scan_over(w.first_mark, fx.slow, files)
    log(f"the scan of the slow share ended after {when - w.started:.1f} s ({how})")
    w.expand_all(fx.expected_slow)
    compare_findings(w, fx.expected_slow, "the slow share")
    log(f"{len(files)} files, {len(fx.expected_slow)} findings, as sokuro-scan finds them")
    log(f"the program ended {w.exit_through_menu() * 1000:.0f} ms after `xdotool click` on the "
        f"exit item began")


def hung_beside_and_inside(w):
    """The second run: `PROGRAM BASE/local/` with hung shares beside and inside it."""
    fx = w.layout
    log(f"first window {w.first_window_s:.2f} s after the start (hung shares beside and inside)")
    # Its scan may have ended before the program was on the bus: the findings
    # tell that it did.
    local_files = {f for f, _ in fx.expected_local}
    w.wait(f"the findings of {fx.local}", lambda: w.file_items() == local_files)
    w.expand_all(fx.expected_local)
    compare_findings(w, fx.expected_local, "local, beside a hung share")
    log(f"local: {len(local_files)} files, {len(fx.expected_local)} findings, as sokuro-scan "
        f"finds them")

    hung_item = w.wait(f"the folder tree's item 'hung' described as {WAITING!r}",
                       lambda: (i := w.folder_item("hung")) and i.description == WAITING and i)
    if "expandable" not in states_of(hung_item):
        raise Failure("the item of the hung share has no expand button")
    hung_paths = (fx.hung + "/", fx.inner_hung + "/")
    listing = w.wait("the message pane naming a hung share", lambda: (
        (text := w.pane_text()).startswith(LISTING_PREFIX)
        and text[len(LISTING_PREFIX):] in hung_paths and text))
    log(f"the message pane says {listing!r}")

    # The keyboard, in the folder tree: a click on the selected folder gives
    # it the keyboard (no window manager here) without choosing anything.
    local_item = w.wait("'local' selected in the folder tree", lambda: (
        (i := w.folder_item("local")) and "selected" in states_of(i) and i))
    w.click(local_item, within=w.folders)
    driver.focus_window_at(*visible_center(local_item, w.folders))
    w.key("Right")
    inner = w.wait(f"'inner-hung' shown, described as {WAITING!r}", lambda: (
        (i := w.folder_item("inner-hung")) and i.description == WAITING and i))
    if "expandable" not in states_of(inner):
        raise Failure("the item of the hung share inside local has no expand button")

    # Down chooses the hung share inside: its scan waits until 中止.
    mark = w.texts.mark()
    w.key("Down")
    w.wait("'inner-hung' selected", lambda: w.selected_folder() == "inner-hung")
    w.wait(f"the scan of {fx.inner_hung} shown in the message pane",
           lambda: any(t.startswith(fx.inner_hung) for _, t in w.texts.since(mark)))
    if w.scan_over(mark, fx.inner_hung):
        raise Failure(f"the scan of the hung share ended by itself: {w.texts.since(mark)!r}")
    pressed = w.click(w.stop_button)
    how, when = w.wait_scan_over(mark, fx.inner_hung, set())
    if when < pressed:
        raise Failure(f"the scan of the hung share ended by itself: {w.texts.since(mark)!r}")
    log(f"{STOP_BUTTON!r} ended the scan of the hung share: {how!r} read "
        f"{(when - pressed) * 1000:.0f} ms after `xdotool click` began (its own start included)")

    # Down again chooses the slow share beside local; its scan ends with its
    # findings while the hung shares' listings are still outstanding.
    inner = w.wait("'inner-hung' shown", lambda: w.folder_item("inner-hung"))
    w.click(inner, within=w.folders)  # the keyboard back to the tree
    mark = w.texts.mark()
    chosen = time.monotonic()
    w.key("Down")
    w.wait("'slow' selected", lambda: w.selected_folder() == "slow")
    how, when = w.wait_scan_over(mark, fx.slow, {f for f, _ in fx.expected_slow})
    log(f"the slow share chosen with Down: its scan ended {when - chosen:.1f} s after the key "
        f"({how})")
    w.expand_all(fx.expected_slow)
    compare_findings(w, fx.expected_slow, "the slow share beside hung shares")
    for name in ("hung", "inner-hung"):
        if w.folder_item(name).description != WAITING:
            raise Failure(f"the item {name!r} is no longer described as {WAITING!r}")

    log(f"the program ended {w.exit_through_menu() * 1000:.0f} ms after `xdotool click` on the "
        f"exit item began, with {len(hung_paths)} shares hung")


# --------------------------------------------------------------------- main


class Layout:
    """BASE's folders and what sokuro-scan finds in them."""

    def __init__(self, workdir):
        self.base = os.path.join(workdir, "base")
        self.local = os.path.join(self.base, "local")
        self.slow = os.path.join(self.base, "slow")
        self.hung = os.path.join(self.base, "hung")
        self.inner_hung = os.path.join(self.local, "inner-hung")
        self.slow_source = os.path.join(workdir, "slow-source")
        self.hung_source = os.path.join(workdir, "hung-source")
        write_folder(self.local, "l", 36)
        write_folder(self.slow_source, "s", 30)
        write_folder(os.path.join(self.slow_source, "sub"), "t", 3)
        write_folder(self.hung_source, "h", 3)
        self.expected_slow = self.expected_local = None


def start_window(program, layout, folder, number, workdir, asan_suppressions, timeout, texts):
    """The program on `folder` with a fresh home and settings that give the
    window its size."""
    home = os.path.join(workdir, f"home-{number}")
    settings = os.path.join(home, ".config", "Tarn Mill")
    os.makedirs(settings)
    with open(os.path.join(settings, "SokuroJ.conf"), "w") as f:
        f.write(f"[CView]\nCVw={WINDOW_SIZE[0]}\nCVh={WINDOW_SIZE[1]}\n")
    log(f"run {number}: {os.path.basename(program)} {folder}/")
    return Window(program, layout, folder + "/", home, workdir, asan_suppressions, timeout, texts)


def run(program, workdir, timeout, asan_suppressions, args):
    why = share_unavailable()
    if why:
        log(f"SKIP: {why}")
        return SKIPPED
    scan = os.path.abspath(args.scan)
    if not os.access(scan, os.X_OK):
        log(f"not an executable program: {scan}")
        return 2
    layout = Layout(workdir)
    config = os.path.join(workdir, "scan-config")
    os.makedirs(config)

    start_watcher(workdir)
    shares = Shares(workdir)
    texts = driver.PaneTexts()
    window = None
    try:
        shares.mount(layout.slow_source, layout.slow, DELAY_MS)
        # Before the program starts, so that the share's server serves the
        # program alone while it is timed.
        layout.expected_slow = findings_of_scan(scan, layout.slow, config)
        layout.expected_local = findings_of_scan(scan, layout.local, config)

        window = start_window(program, layout, layout.slow, 1, workdir, asan_suppressions,
                              timeout, texts)
        slow_start(window)
        shares.mount(layout.hung_source, layout.hung, 0, "--hang-all", "*")
        shares.mount(layout.hung_source, layout.inner_hung, 0, "--hang-all", "*")
        window = start_window(program, layout, layout.local, 2, workdir, asan_suppressions,
                              timeout, texts)
        hung_beside_and_inside(window)
        log("PASS")
        return 0
    except (Failure, Stop) as e:
        log(f"FAIL: {e}")
    except Exception:
        log("FAIL: unexpected error:\n" + traceback.format_exc())
    finally:
        # The program first: it may be in the middle of a request to a share.
        if window is not None and window.process.poll() is None:
            try:
                if window.app is not None:
                    refresh(window.app)
                    log("the pane's last texts, s from the start:\n  " + "\n  ".join(
                        f"{t - window.started:.3f} {text}" for t, text in texts.texts[-30:]))
                    log("\n".join(dump(window.app)))
            except Exception as e:
                log(f"(no dump: {e})")
            stop_program(window.process)
        shares.end()
    return 1


def main():
    def add_arguments(parser):
        parser.add_argument("--scan", required=True, help="the built sokuro-scan")
    return driver.main_of_program_test(__doc__.splitlines()[0], run, 60, "sokuro-shares-",
                                       add_arguments)


if __name__ == "__main__":
    sys.exit(main())
