#!/usr/bin/python3
"""A folder of a few hundred files, chosen in the real window and then left alone.

Runs inside a private X server and session bus (see CMakeLists.txt):
    xvfb-run -a -s "-screen 0 1024x768x24 -noreset" dbus-run-session -- \\
        /usr/bin/python3 pace.py PROGRAM

It writes 300 files into a folder below a fresh home folder: Shift_JIS,
ISO-2022-JP and UTF-16LE text, ASCII text without Japanese and program files
that the default filter skips. It starts PROGRAM, opens the home folder in the
folder tree with a click and the Right key and clicks the folder, then touches
nothing: no pointer moves, no keys, only reading over AT-SPI. The status bar's
message pane must say "end" and the results tree must hold an item for every
file with Japanese text, and for no other, well within the time limit (at one
file a second, as when nothing but a clock drove the scan, it would take five
minutes). It then ends the program from its File menu and expects status 0.

Exit status: 0 when everything held, 1 otherwise (with a dump of the
accessible tree), 2 when something this test needs is missing.
"""

import os
import sys
import time
import traceback

import driver
from driver import (Failure, Stop, children, dump, find_application, first,
                    log, message_pane, poll, refresh, role_is, states_of,
                    stop_program, tree_items, visible_center, xdotool)

FRAME_NAME = "Sokuro"
RESULTS_TREE = "検索結果"
FOLDER_TREE = "フォルダーの木"
SCAN_DONE = "end"
FOLDER = "数百の文書"
FILES = 300
EXIT_MENU, EXIT_ITEM = "ﾌｧｲﾙ(F)", "ｱﾌﾟﾘｹｰｼｮﾝの終了(X)"

TEXT = "会議の資料を明日までに送ってください。"


def file_for(i):
    """The name and contents of the i-th file, and whether it has a finding."""
    kind = i % 5
    if kind == 0:
        return f"{i:03d}-sjis.txt", b"memo " + TEXT.encode("cp932"), True
    if kind == 1:
        return f"{i:03d}-jis.eml", b"Subject: x\n\n" + (TEXT + "\n").encode("iso2022_jp"), True
    if kind == 2:
        return f"{i:03d}-utf16.log", (TEXT + "\r\n").encode("utf-16-le"), True
    if kind == 3:
        return f"{i:03d}-plain.txt", b"plain ASCII text, nothing to find\n" * 20, False
    return f"{i:03d}-tool.exe", b"MZ" + TEXT.encode("cp932"), False  # skipped by the filter


def write_folder(folder):
    os.makedirs(folder)
    wanted = set()
    for i in range(FILES):
        name, content, found = file_for(i)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(content)
        if found:
            wanted.add(os.path.join(folder, name))
    return wanted


def click(obj, within):
    x, y = visible_center(obj, within)
    xdotool("mousemove", "--sync", x, y, "click", "1")


def run(program, workdir, timeout, asan_suppressions):
    deadline = time.monotonic() + timeout
    home = os.path.join(workdir, "home")
    os.makedirs(os.path.join(home, ".config"))
    folder = os.path.join(home, FOLDER)
    wanted = write_folder(folder)
    process = driver.start_program([program], home, workdir, asan_suppressions, cwd=home)
    app = None
    try:
        app = find_application(process, deadline)

        def wait(what, probe):
            def fresh():
                refresh(app)
                return probe()
            return poll(what, deadline, fresh, process=process)

        frame = wait(f"the window {FRAME_NAME!r}", lambda: first(
            app, lambda o: o.getRoleName() == "frame" and o.name == FRAME_NAME))
        folders = wait(f"the tree {FOLDER_TREE!r}", lambda: first(
            frame, lambda o: o.getRoleName() == "tree" and o.name == FOLDER_TREE))
        results = wait(f"the tree {RESULTS_TREE!r}", lambda: first(
            frame, lambda o: o.getRoleName() == "tree" and o.name == RESULTS_TREE))
        # The home folder's own scan (nothing in it but the folder) ends first.
        wait(f"{SCAN_DONE!r} after the home folder", lambda: (
            (pane := message_pane(frame)) is not None and pane.name == SCAN_DONE))

        # Without a window manager nothing gives the window the keyboard on a click.
        home_item = wait("the home folder selected", lambda: next(
            (i for i in tree_items(folders) if "selected" in states_of(i)), None))
        click(home_item, folders)
        driver.focus_window_at(*visible_center(home_item, folders))
        xdotool("key", "Right")
        item = wait(f"{FOLDER!r} in the folder tree", lambda: next(
            (i for i in tree_items(folders) if i.name == FOLDER and "showing" in states_of(i)),
            None))
        click(item, folders)
        chosen = time.monotonic()
        log(f"chose {folder} ({FILES} files); touching nothing from now on")

        # From here on only reading: no pointer moves, no keys.
        def done():
            pane = message_pane(frame)
            if pane is None or pane.name != SCAN_DONE:
                return False
            return wanted <= {i.name for i in tree_items(results)}
        wait(f"{SCAN_DONE!r} and {len(wanted)} file items", done)
        log(f"{SCAN_DONE!r} and every file item read over AT-SPI "
            f"{time.monotonic() - chosen:.2f} s after the click")

        names = {i.name for i in tree_items(results) if "expandable" in states_of(i)}
        if names != wanted:
            raise Failure(f"file items not expected: {sorted(names - wanted)[:5]!r}, "
                          f"missing: {sorted(wanted - names)[:5]!r}")

        bar = first(frame, role_is("menu bar"))
        menu = next(m for m in children(bar) if m.name == EXIT_MENU)
        exit_item = first(menu, lambda o: o.getRoleName() == "menu item" and o.name == EXIT_ITEM)
        if exit_item is None:
            raise Failure(f"no item {EXIT_ITEM!r} in the menu {EXIT_MENU!r}")
        exit_item.queryAction().doAction(0)
        poll("the program to end", time.monotonic() + 20, lambda: process.poll() is not None)
        if process.returncode != 0:
            raise Failure(f"the program ended with status {process.returncode}")
        log("PASS")
        return 0
    except (Failure, Stop) as e:
        log(f"FAIL: {e}")
        if app is not None and process.poll() is None:
            try:
                log("\n".join(dump(app)))
            except Exception:
                log(traceback.format_exc())
        return 1
    finally:
        stop_program(process)


def main():
    return driver.main_of_program_test(__doc__.splitlines()[0], run, 60, "sokuro-pace-")


if __name__ == "__main__":
    sys.exit(main())
