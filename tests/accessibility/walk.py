#!/usr/bin/python3
"""A new user's walk through the desktop program, in a real X11 window.

Runs inside a private X server and session bus (see CMakeLists.txt):
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" dbus-run-session -- \\
        /usr/bin/python3 walk.py --build BUILD_DIR --screens FOLDER

It installs the build into a temporary prefix (cmake --install) and starts the
installed program with a fresh home and settings folder, a prepared folder tree
and fake programs on PATH that record their arguments: an editor
(gnome-text-editor), the desktop's opener (xdg-open) and a web browser (the
default application for web pages in the fresh home). It then drives the
program only with the pointer and the keyboard (xdotool) and reads what it
shows the way a screen reader does (AT-SPI): it chooses a folder, ticks the
subfolder switch, waits for "end", opens hit viewers, moves one, finds text,
opens the file and the folder, right-clicks both trees, changes the extension
filter in the options, expands and collapses all across two windows, cascades
and tiles them, opens a file with "アプリケーションから開く", picks a window
from the window menu and closes it, shows the about box and the manual,
deletes the settings and exits, and starts again with the defaults. It checks the fake
programs' records and the settings file on the way, and saves a screenshot
after every step into the --screens folder.

Exit status: 0 when every step held, 1 otherwise (with a dump of the accessible
tree), 2 when something this test needs is missing.
"""

import argparse
import configparser
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

import driver
from driver import (Failure, Stop, center, children, describe, dump,
                    expand_file_items, extents, find_application, first, log,
                    message_pane, poll, refresh, states_of, stop_program, tree_items,
                    visible_center, walk, x_windows_named, xdotool,
                    caption_shown, x_windows_titled)

FRAME_NAME = "Sokuro"
RESULTS_TREE = "検索結果"
FOLDER_VIEW = "フォルダー"
FOLDER_TREE = "フォルダーの木"
SUBFOLDERS_BOX = "サブフォルダーも探す"
SCAN_DONE = "end"
SAMPLE = "サンプル"
HIT_FILE = "a.txt"
# A viewer is a dialog named by its caption: "PATH (S:OFFSET + BYTES)/ SIZE".
HIT_VIEWER_ROLE = "dialog"
HIT_CAPTION = re.compile(r" \([SJUE]:\d+ \+ \d+\)/ \d+$")
HIT_TEXT = "ファイルの内容"
HIT_WINDOW_BYTES = 3500
HIT_STEP = 300  # the step a viewer starts with
FIND_BOX = "検索する文字列"
FIND_WORD = "marker"

JAPANESE = "日本語です"
# The prepared folder, below the home folder: name -> (bytes, label prefix or None).
SAMPLE_FILES = {
    # Longer than a viewer's 3500 bytes, so that a viewer can move on in it.
    "a.txt": (b"abc" + (JAPANESE + " marker\r\n").encode("cp932") * 300, "S 3:"),
    "b.txt": (b"x" + (JAPANESE + "\n").encode("iso2022_jp"), "J:1:"),
    "c.dat": ((JAPANESE + "\r\n").encode("utf-16-le"), "U:0:"),
    "d.txt": (b"plain ASCII text, nothing to find\n", None),
    "tool.exe": (b"MZ" + JAPANESE.encode("cp932"), None),  # skipped by the default filter
    "下位/e.log": (JAPANESE.encode("cp932"), "S 0:"),
}

# How long the whole walk may take, and the pause after which a second click on
# the selected item is no longer part of a double click.
DEFAULT_TIMEOUT = 120
SLOW_CLICK_PAUSE = 0.9


def write_files(folder, files):
    for name, (content, _) in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)


FAKE_PROGRAM = """#!/bin/sh
# Records its arguments, one per line, then a line "--".
{{ for a in "$@"; do printf '%s\\n' "$a"; done; printf -- '--\\n'; }} >> '{log}'
"""


def write_fakes(bin_dir, records, home):
    """The editor, the desktop's opener and a web browser, the last one the
    default application for web pages in `home`'s desktop settings; a file
    manager registered for folders; and a Sokuro entry that the user chose as
    the default application for folders, which "フォルダーへ行く" must pass
    over for the file manager."""
    os.makedirs(bin_dir)
    os.makedirs(records)
    for name in ("gnome-text-editor", "xdg-open", "walk-browser", "walk-sokuro", "walk-files"):
        path = os.path.join(bin_dir, name)
        with open(path, "w") as f:
            f.write(FAKE_PROGRAM.format(log=os.path.join(records, name)))
        os.chmod(path, 0o755)
    applications = os.path.join(home, ".local", "share", "applications")
    os.makedirs(applications)
    with open(os.path.join(applications, "walk-browser.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Browser\n"
                f"Exec={os.path.join(bin_dir, 'walk-browser')} %u\nMimeType=text/html;\n")
    with open(os.path.join(applications, "sokuro.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Sokuro\n"
                f"Exec={os.path.join(bin_dir, 'walk-sokuro')} %F\nMimeType=inode/directory;\n")
    with open(os.path.join(home, ".config", "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\ntext/html=walk-browser.desktop\n"
                "inode/directory=sokuro.desktop\n"
                "[Added Associations]\ninode/directory=sokuro.desktop;walk-files.desktop;\n")
    with open(os.path.join(applications, "walk-files.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Files\n"
                f"Exec={os.path.join(bin_dir, 'walk-files')} %U\nMimeType=inode/directory;\n")


def recorded_calls(records, name):
    """The argument lists the fake program `name` was started with."""
    try:
        with open(os.path.join(records, name), encoding="utf-8", errors="surrogateescape") as f:
            lines = f.read().split("\n")
    except FileNotFoundError:
        return []
    calls, current = [], []
    for line in lines:
        if line == "--":
            calls.append(current)
            current = []
        elif line or current:
            current.append(line)
    return calls


class Walk:
    def __init__(self, prefix, workdir, screens, timeout, asan_suppressions):
        self.asan_suppressions = asan_suppressions
        self.prefix = prefix
        self.program = os.path.join(prefix, "bin", "sokuro")
        self.workdir = workdir
        self.screens = screens
        self.deadline = time.monotonic() + timeout
        self.start_time = time.monotonic()
        self.home = os.path.join(workdir, "home")
        self.sample = os.path.join(self.home, SAMPLE)
        self.bin = os.path.join(workdir, "bin")
        self.records = os.path.join(workdir, "records")
        self.settings = os.path.join(self.home, ".config", "Tarn Mill", "SokuroJ.conf")
        self.process = None
        self.app = None
        self.frame = None
        self.shot = 0
        os.makedirs(os.path.join(self.home, ".config"))
        write_files(self.sample, SAMPLE_FILES)
        write_fakes(self.bin, self.records, self.home)

    # ------------------------------------------------------------ the program

    def start(self):
        self.process = driver.start_program([self.program], self.home, self.workdir,
                                            self.asan_suppressions, cwd=self.home,
                                            path_first=self.bin)
        self.app = find_application(self.process, self.deadline)
        self.frame = self.wait("the window " + FRAME_NAME, lambda: first(
            self.app, lambda o: o.getRoleName() == "frame" and o.name == FRAME_NAME))

    def wait(self, what, probe, between=None):
        def fresh():
            refresh(self.app)
            return probe()
        return poll(what, self.deadline, fresh, between=between, process=self.process)

    def screenshot(self, name):
        self.shot += 1
        path = os.path.join(self.screens, f"{self.shot:02d}-{name}.png")
        subprocess.run(["import", "-window", "root", path], check=True, timeout=30)
        log(f"[{time.monotonic() - self.start_time:5.1f} s] {name}: {path}")

    # ------------------------------------------------------------------ input

    def click(self, obj, button=1, repeat=1, within=None):
        """Clicks the middle of `obj`, or of the part of it that shows inside
        `within` (a tree's row may reach beyond the tree's right edge)."""
        x, y = visible_center(obj, within) if within is not None else center(obj)
        xdotool("mousemove", "--sync", x, y, "click", "--repeat", repeat, button)

    def key(self, *keys):
        xdotool("key", "--delay", 50, *keys)

    def focus_main_window(self):
        window = self.main_window_id()
        xdotool("windowfocus", "--sync", window)

    def main_window_id(self):
        found = x_windows_named(self.process, FRAME_NAME)
        exact = [w for w, title in found if title == FRAME_NAME or title.startswith(FRAME_NAME + " ")]
        if not exact:
            raise Failure(f"no X window titled {FRAME_NAME!r}: {found!r}")
        return exact[0]

    def menu_item(self, title, item_name):
        """Opens the menu `title` and returns its item `item_name`, shown."""
        bar = first(self.frame, lambda o: o.getRoleName() == "menu bar")
        menu = next((m for m in children(bar) if m.name == title), None)
        if menu is None:
            raise Failure(f"no menu {title!r} in {[m.name for m in children(bar)]!r}")
        self.click(menu)

        def shown_item():
            for popup in children(menu):
                item = first(popup, lambda o: o.getRoleName() in ("menu item", "check menu item",
                                                                  "radio menu item")
                             and o.name.split("\t")[0] == item_name)
                if item is not None and "showing" in states_of(item):
                    return item
            return None
        return self.wait(f"the item {item_name!r} of the menu {title!r} shown", shown_item)

    def menu(self, title, item_name):
        """Opens the menu `title` with a click on the menu bar and clicks its item."""
        item = self.menu_item(title, item_name)
        if "enabled" not in states_of(item):
            self.key("Escape")
            raise Failure(f"the item {item_name!r} of the menu {title!r} is disabled")
        self.click(item)
        return item

    # ----------------------------------------------------------- what it shows

    def folder_views(self):
        return [o for o in walk(self.frame) if o.getRoleName() == "filler" and o.name == FOLDER_VIEW]

    def results_trees(self):
        return [o for o in walk(self.frame) if o.getRoleName() == "tree" and o.name == RESULTS_TREE]

    def wait_scan_done(self, tree, wanted):
        """Waits for "end" and the file items `wanted` (paths), touching
        nothing: the scan runs to its end by itself."""
        def done():
            pane = message_pane(self.frame)
            names = {i.name for i in tree_items(tree)}
            return pane is not None and pane.name == SCAN_DONE and set(wanted) <= names
        self.wait(f"{SCAN_DONE!r} and the file items {sorted(wanted)}", done)
        return {i.name for i in tree_items(tree) if "expandable" in states_of(i)}

    # ------------------------------------------------------------------ steps

    def step_start(self):
        self.start()
        # The user makes the window larger (there is no window manager here to
        # drag its border with).
        xdotool("windowsize", "--sync", self.main_window_id(), 1100, 760)
        self.wait("the folder view", self.folder_views)
        self.screenshot("started")

    def choose_sample(self, view):
        """In the folder view `view`: ticks the subfolder switch, opens the home
        folder (selected at the start; a click on it gives the tree the
        keyboard) with Right and clicks "サンプル"."""
        box = first(view, lambda o: o.getRoleName() == "check box" and o.name == SUBFOLDERS_BOX)
        self.click(box)
        self.wait(f"{SUBFOLDERS_BOX!r} ticked", lambda: "checked" in states_of(box))
        tree = first(view, lambda o: o.getRoleName() == "tree" and o.name == FOLDER_TREE)
        home_item = self.wait("the home folder selected in the folder tree", lambda: next(
            (i for i in tree_items(tree) if "selected" in states_of(i)), None))
        if home_item.name not in ("home", self.home):
            raise Failure(f"the folder tree starts on {home_item.name!r}, not the home folder")
        self.click(home_item, within=tree)
        self.key("Right")
        sample = self.wait(f"{SAMPLE!r} in the folder tree", lambda: next(
            (i for i in tree_items(tree) if i.name == SAMPLE and "showing" in states_of(i)), None))
        self.click(sample, within=tree)
        self.wait(f"{SAMPLE!r} selected", lambda: "selected" in states_of(sample))

    def step_choose_folder(self):
        self.focus_main_window()
        self.choose_sample(self.folder_views()[0])
        results = self.results_trees()[0]
        wanted = [os.path.join(self.sample, n) for n, (_, p) in SAMPLE_FILES.items() if p]
        self.wait_scan_done(results, wanted)
        names = [i.name for i in tree_items(results)]
        unwanted = [n for n in names if n.endswith(("d.txt", "tool.exe"))]
        if unwanted:
            raise Failure(f"files without findings, or filtered out, are listed: {unwanted!r}")
        self.screenshot("folder-scanned")

    def hit_viewers(self):
        return [w for w in children(self.app)
                if w.getRoleName() == HIT_VIEWER_ROLE and HIT_CAPTION.search(w.name or "")]

    def viewer_titles(self):
        return sorted(title for _, title in x_windows_titled(self.process, HIT_CAPTION))

    def viewers_show(self, captions):
        """Whether the viewers' window titles show `captions`, one each (a
        title may leave out the middle of the path)."""
        def tail(text):
            return text[text.rindex(" ("):]
        titles = sorted(self.viewer_titles(), key=tail)
        return len(titles) == len(captions) and all(
            caption_shown(t, c) for t, c in zip(titles, sorted(captions, key=tail)))

    def hit_caption(self, offset, size):
        path = os.path.join(self.sample, HIT_FILE)
        return f"{path} (S:{offset} + {min(HIT_WINDOW_BYTES, size - offset)})/ {size}"

    def step_hit_viewers(self):
        results = self.results_trees()[0]
        expand_file_items(results, self.app, self.deadline, self.process)
        self.screenshot("findings-shown")
        path = os.path.join(self.sample, HIT_FILE)
        finding = next(i for i in tree_items(results)
                       if i.description == path and i.name.startswith(SAMPLE_FILES[HIT_FILE][1]))
        if JAPANESE not in finding.name:
            raise Failure(f"the finding {finding.name!r} does not show {JAPANESE!r}")
        self.click(finding, within=results)
        self.wait("the finding selected", lambda: "selected" in states_of(finding))
        self.menu("表示(V)", "選択を表示")
        self.wait("a hit viewer", lambda: len(self.hit_viewers()) == 1)
        size = os.path.getsize(path)
        first_caption = self.hit_caption(3, size)
        self.wait(f"the caption {first_caption!r}", lambda: self.viewers_show([first_caption]))
        self.screenshot("hit-viewer-from-menu")

        # A second, slow click on the selected finding opens one more viewer.
        time.sleep(SLOW_CLICK_PAUSE)
        self.click(finding, within=results)
        self.wait("a second hit viewer", lambda: len(self.hit_viewers()) == 2)
        self.wait("two viewers on the finding", lambda: self.viewers_show([first_caption] * 2))
        self.screenshot("hit-viewer-from-slow-click")

        viewer = self.hit_viewers()[-1]
        self.press(viewer, "次へ移動")
        moved = self.hit_caption(3 + HIT_STEP, size)
        self.wait(f"one viewer moved on to {moved!r}",
                  lambda: self.viewers_show([first_caption, moved]))
        # A screen reader reads the moved caption as the viewer's name.
        self.wait(f"the viewer named {moved!r}", lambda: (refresh(viewer), viewer.name == moved)[1])
        self.screenshot("hit-viewer-moved")
        self.press(viewer, "前へ移動")
        self.wait("the viewer back at the finding",
                  lambda: self.viewers_show([first_caption] * 2))

        find_box = first(viewer, lambda o: o.getRoleName() == "text" and o.name == FIND_BOX)
        self.click(find_box)
        xdotool("type", "--delay", 30, FIND_WORD)
        self.press(viewer, "次を検索")
        text = first(viewer, lambda o: o.getRoleName() == "text" and o.name == HIT_TEXT)

        def selected_word():
            t = text.queryText()
            if t.getNSelections() < 1:
                return None
            start, end = t.getSelection(0)
            return t.getText(start, end)
        self.wait(f"{FIND_WORD!r} selected in the viewer's text", lambda: selected_word() == FIND_WORD)
        self.screenshot("hit-viewer-found")

        self.press(viewer, "ファイルを開く")
        self.wait("the editor started on the file",
                  lambda: recorded_calls(self.records, "gnome-text-editor") == [[path]])

        # Escape closes each viewer (they open where the main window's menu
        # bar is: no window manager places them here).
        for window, _ in x_windows_titled(self.process, HIT_CAPTION):
            xdotool("windowfocus", "--sync", window)
            self.key("Escape")
        self.wait("the viewers closed", lambda: not self.hit_viewers() and not self.viewer_titles())
        self.screenshot("file-opened-viewers-closed")

    def press(self, window, name):
        button = first(window, lambda o: o.getRoleName() == "push button" and o.name == name)
        if button is None:
            raise Failure(f"no button {name!r} in {describe(window)}")
        self.click(button)

    def step_open_folder(self):
        view = self.folder_views()[0]
        tree = first(view, lambda o: o.getRoleName() == "tree" and o.name == FOLDER_TREE)
        sample = next(i for i in tree_items(tree) if i.name == SAMPLE)
        self.click(sample, within=tree, repeat=2)
        self.wait("the file manager started on the folder", lambda: [
            [a.rstrip("/") for a in call] for call in recorded_calls(self.records, "walk-files")]
            == [[self.sample]])
        if recorded_calls(self.records, "walk-sokuro"):
            raise Failure("フォルダーへ行く started Sokuro, the default application for folders")
        self.screenshot("folder-opened")

    def right_click_then_escape(self, item, within, shot):
        """Right-clicks `item`; the menu it opens (which AT-SPI does not list
        here) shows in the screenshot `shot` and is closed with Escape."""
        self.click(item, button=3, within=within)
        time.sleep(0.5)  # the menu opens; a scan it started would have begun
        self.screenshot(shot)
        self.key("Escape")
        time.sleep(0.2)
        refresh(self.app)

    def step_right_clicks(self):
        """A right click opens the menu for the selected item and selects nothing:
        in the folder tree it would start a scan of the folder under the mouse."""
        view = self.folder_views()[0]
        tree = first(view, lambda o: o.getRoleName() == "tree" and o.name == FOLDER_TREE)
        sample = next(i for i in tree_items(tree) if i.name == SAMPLE)
        home_item = next(i for i in tree_items(tree) if i.name in ("home", self.home)
                         and "showing" in states_of(i))
        results = self.results_trees()[0]
        before = sorted(i.name for i in tree_items(results))
        self.right_click_then_escape(home_item, tree, "folder-menu")
        if "selected" not in states_of(sample) or "selected" in states_of(home_item):
            raise Failure("a right click in the folder tree changed the selected folder")
        if sorted(i.name for i in tree_items(results)) != before:
            raise Failure("a right click in the folder tree started another scan")

        files = [i for i in tree_items(results) if "expandable" in states_of(i)]
        self.click(files[0], within=results)
        self.wait("the first file item selected", lambda: "selected" in states_of(files[0]))
        self.right_click_then_escape(files[1], results, "results-menu")
        if "selected" not in states_of(files[0]) or "selected" in states_of(files[1]):
            raise Failure("a right click in the results moved the selection")

    def dialog(self, name):
        return next((w for w in children(self.app)
                     if w.getRoleName() in ("dialog", "alert") and w.name == name), None)

    def stored(self):
        """The settings file as sections of values; empty when there is none."""
        parser = configparser.ConfigParser(interpolation=None, strict=False)
        parser.optionxform = str
        try:
            with open(self.settings, encoding="utf-8") as f:
                parser.read_file(f)
        except FileNotFoundError:
            pass
        return {section: dict(parser[section]) for section in parser.sections()}

    def step_options(self):
        self.focus_main_window()
        self.menu("オプション", "オプション")
        dialog = self.wait("the options dialog", lambda: self.dialog("オプション"))
        excluded = first(dialog, lambda o: o.getRoleName() == "list" and o.name == "除外検索対象の拡張子")
        entries = lambda: [c.name for c in children(excluded) if c.getRoleName() == "list item"]
        if entries() != ["EXE", "DLL", "BMP"]:
            raise Failure(f"the excluded extensions are {entries()!r} on fresh settings")
        # "dat" typed into the entry box goes to the top of the excluded extensions.
        entry = first(dialog, lambda o: o.getRoleName() == "text" and o.name == "拡張子")
        self.click(entry)
        xdotool("type", "--delay", 30, "dat")
        self.press(dialog, "除外検索対象の拡張子に追加")
        self.wait("DAT added to the excluded extensions",
                  lambda: entries() == ["DAT", "EXE", "DLL", "BMP"])
        self.screenshot("options-dat-excluded")
        self.press(dialog, "OK")
        self.wait("the options dialog closed", lambda: self.dialog("オプション") is None)
        lists = self.stored().get("Settings", {})
        excluded_now = [lists.get(f"nList{i}", "") for i in range(4)]
        if excluded_now != ["DAT", "EXE", "DLL", "BMP"]:
            raise Failure(f"the stored excluded extensions are {excluded_now!r}")

        # The home folder, scanned with its subfolders, leaves the .dat file out now.
        view = self.folder_views()[0]
        tree = first(view, lambda o: o.getRoleName() == "tree" and o.name == FOLDER_TREE)
        home_item = next(i for i in tree_items(tree) if i.name == "home" and "showing" in states_of(i))
        self.click(home_item, within=tree)
        results = self.results_trees()[0]
        names = self.wait_scan_done(results, [os.path.join(self.sample, "a.txt"),
                                              os.path.join(self.sample, "下位", "e.log")])
        if os.path.join(self.sample, "c.dat") in names:
            raise Failure("the .dat file is still examined after its extension was excluded")
        self.screenshot("dat-excluded")

    def second_window(self):
        self.focus_main_window()
        self.key("ctrl+n")
        self.wait("a second window", lambda: len(self.folder_views()) == 2)
        self.choose_sample(self.folder_views()[-1])
        # The .dat file stays out: the filter is the program's, not a window's.
        wanted = [os.path.join(self.sample, n) for n, (_, p) in SAMPLE_FILES.items()
                  if p and not n.endswith(".dat")]
        self.wait_scan_done(self.results_trees()[-1], wanted)
        titles = sorted(f.name for f in self.child_frames())
        if titles != sorted([self.home + "/", self.sample + "/"]):
            raise Failure(f"the child windows are titled {titles!r}")
        self.screenshot("second-window")

    def file_item_states(self):
        """For each results tree, the set of states of its file items."""
        return [{("expanded" in states_of(i)) for i in tree_items(t) if "expandable" in states_of(i)}
                for t in self.results_trees()]

    def step_expand_collapse_all(self):
        self.menu("表示(V)", "全て展開")
        self.wait("every file item open in both windows",
                  lambda: self.file_item_states() == [{True}, {True}])
        self.screenshot("all-expanded")
        self.menu("表示(V)", "全て省略")
        self.wait("every file item closed in both windows",
                  lambda: self.file_item_states() == [{False}, {False}])
        self.screenshot("all-collapsed")

    def child_frames(self):
        area = first(self.frame, lambda o: o.getRoleName() == "layered pane")
        return [o for o in children(area) if o.getRoleName() == "frame"] if area else []

    def arranged(self, menu_item, what, holds):
        """Chooses `menu_item` of the window menu and waits until `holds` is true
        of the two child windows' rectangles (left, top, right, bottom), sorted."""
        self.menu("ｳｨﾝﾄﾞｳ(W)", menu_item)

        def check():
            boxes = sorted(extents(f) for f in self.child_frames())
            return len(boxes) == 2 and holds(*boxes)
        self.wait(f"two child windows {what}", check)

    def step_cascade_and_tile(self):
        def side_by_side(a, b):  # apart, and about the same size
            apart = a[2] <= b[0] or a[3] <= b[1] or b[2] <= a[0] or b[3] <= a[1]
            area = [(r - l) * (bottom - t) for l, t, r, bottom in (a, b)]
            return apart and abs(area[0] - area[1]) < (a[2] - a[0]) * 4
        self.arranged("並べて表示(T)", "side by side", side_by_side)
        self.screenshot("tiled")

        def cascaded(a, b):  # the second one lower and further right, over the first
            return a[0] < b[0] < a[2] and a[1] < b[1] < a[3]
        self.arranged("重ねて表示(C)", "cascaded", cascaded)
        self.screenshot("cascaded")

    def step_window_list_and_close(self):
        """The window menu names both windows; choosing the first activates it.
        One click on its close button closes it and leaves the other fully
        active: the command of its active view works at once."""
        first_window = f"1 {self.home}/"
        self.menu("ｳｨﾝﾄﾞｳ(W)", first_window)
        item = self.menu_item("ｳｨﾝﾄﾞｳ(W)", first_window)
        checked = "checked" in states_of(item)
        self.key("Escape")
        if not checked:
            raise Failure(f"the window menu does not check {first_window!r} after choosing it")
        self.screenshot("window-chosen-from-the-list")
        # One click on its close button, at the right end of its title bar.
        frame = next(f for f in self.child_frames() if f.name == f"{self.home}/")
        left, top, right, bottom = extents(frame)
        xdotool("mousemove", "--sync", right - 16, top + 11, "click", 1)
        self.wait("one child window left", lambda: len(self.child_frames()) == 1)
        # The other window is active with the view the user left it in, the
        # results with e.log selected: its command works without a click.
        before = recorded_calls(self.records, "gnome-text-editor")
        self.menu("ﾌｧｲﾙ(F)", "アプリケーションから開く")
        path = os.path.join(self.sample, "下位", "e.log")
        self.wait("the editor started on the remaining window's selected file",
                  lambda: recorded_calls(self.records, "gnome-text-editor") == before + [[path]])
        self.screenshot("other-window-active")

    def step_help(self):
        self.menu("ﾍﾙﾌﾟ(H)", "ﾊﾞｰｼﾞｮﾝ情報 (A)...")
        about = self.wait("the about box", lambda: self.dialog("Pakopa"))
        if first(about, lambda o: o.getRoleName() == "label" and o.name == "Sokuro V 0.21") is None:
            raise Failure(f"the about box does not name the program: {dump(about)!r}")
        self.screenshot("about")
        self.press(about, "OK")
        self.wait("the about box closed", lambda: self.dialog("Pakopa") is None)

        # The manual, from the installed data folder, in the default browser.
        self.menu("ﾍﾙﾌﾟ(H)", "取扱説明")
        manual = os.path.join(self.prefix, "share", "sokuro", "Sokuro.htm")
        self.wait("the browser started on the manual",
                  lambda: recorded_calls(self.records, "walk-browser") == [[manual]])
        if not os.path.isfile(manual):
            raise Failure(f"the manual was not installed at {manual}")

    def step_open_with_application(self):
        """"アプリケーションから開く" on a finding of the active window."""
        results = self.results_trees()[-1]
        path = os.path.join(self.sample, "下位", "e.log")
        file_item = next(i for i in tree_items(results) if i.name == path)
        self.click(file_item, within=results)
        self.wait("the file item selected", lambda: "selected" in states_of(file_item))
        before = recorded_calls(self.records, "gnome-text-editor")
        self.menu("ﾌｧｲﾙ(F)", "アプリケーションから開く")
        self.wait("the editor started on the selected file",
                  lambda: recorded_calls(self.records, "gnome-text-editor") == before + [[path]])
        self.screenshot("opened-with-application")

    def answer(self, caption, button):
        box = self.wait(f"the message box {caption!r}", lambda: self.dialog(caption))
        self.screenshot("question-" + caption)
        self.press(box, button)

    def step_delete_and_exit(self):
        before = self.stored()
        if "Settings" not in before:
            raise Failure(f"no settings stored before delete-and-exit: {before!r}")
        self.focus_main_window()
        self.menu("ﾌｧｲﾙ(F)", "レジスリー削除終了")
        self.answer("Sokuro", self.no)
        self.answer("レジストリーを削除", self.yes)
        poll("the program to end", self.deadline, lambda: self.process.poll() is not None)
        if self.process.returncode != 0:
            raise Failure(f"delete-and-exit ended the program with status {self.process.returncode}")
        left = {k: v for k, v in self.stored().items() if k in ("Settings", "CView", "CfView")}
        if left:
            raise Failure(f"delete-and-exit left settings behind: {left!r}")
        log("the settings are gone")

    def step_start_again(self):
        self.start()
        geometry = subprocess.run(["xdotool", "getwindowgeometry", self.main_window_id()],
                                  capture_output=True, text=True, timeout=10).stdout
        if "Geometry: 500x320" not in geometry:
            raise Failure(f"the window does not start at its default size: {geometry!r}")
        self.screenshot("started-again")
        self.wait("the default lists stored again", lambda: self.stored().get("Settings", {})
                  .get("nList0") == "EXE")
        self.focus_main_window()
        self.menu("ﾌｧｲﾙ(F)", "ｱﾌﾟﾘｹｰｼｮﾝの終了(X)")
        poll("the program to end", self.deadline, lambda: self.process.poll() is not None)
        if self.process.returncode != 0:
            raise Failure(f"the exit item ended the program with status {self.process.returncode}")
        placement = self.stored().get("CView", {})
        if placement.get("CVw") != "500" or placement.get("CVh") != "320":
            raise Failure(f"the placement stored at the end is {placement!r}")

    # Qt labels these buttons itself, in Japanese with its translations.
    yes, no = "はい(Y)", "いいえ(N)"

    def run(self):
        self.step_start()
        self.step_choose_folder()
        self.step_hit_viewers()
        self.step_open_folder()
        self.step_right_clicks()
        self.step_options()
        self.second_window()
        self.step_expand_collapse_all()
        self.step_cascade_and_tile()
        self.step_open_with_application()
        self.step_window_list_and_close()
        self.step_help()
        self.step_delete_and_exit()
        self.step_start_again()


def install(cmake, build, prefix):
    subprocess.run([cmake, "--install", build, "--prefix", prefix], check=True, timeout=300,
                   stdout=subprocess.DEVNULL)
    program = os.path.join(prefix, "bin", "sokuro")
    if not os.access(program, os.X_OK):
        raise Failure(f"the install put no program at {program}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the build tree to install from")
    parser.add_argument("--cmake", default="cmake", help="the cmake that installs it")
    parser.add_argument("--screens", required=True, help="where the screenshots go (emptied)")
    parser.add_argument("--timeout", type=float, default=DEFAULT_TIMEOUT,
                        help=f"seconds for the whole walk (default {DEFAULT_TIMEOUT})")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    parser.add_argument("--asan-suppressions", metavar="FILE",
                        help="AddressSanitizer suppressions for the program")
    args = parser.parse_args()

    missing = driver.missing_prerequisite()
    if not missing and shutil.which("import") is None:
        missing = "ImageMagick's import is missing (Debian package imagemagick)"
    if missing:
        log(missing)
        return 2
    driver.handle_signals()
    shutil.rmtree(args.screens, ignore_errors=True)
    os.makedirs(args.screens)
    workdir = tempfile.mkdtemp(prefix="sokuro-walk-")
    walker = None
    try:
        prefix = os.path.join(workdir, "prefix")
        install(args.cmake, os.path.abspath(args.build), prefix)
        walker = Walk(prefix, workdir, os.path.abspath(args.screens), args.timeout,
                      args.asan_suppressions and os.path.abspath(args.asan_suppressions))
        walker.run()
        log("the walk is complete")
        return 0
    except (Failure, Stop, Exception) as e:  # noqa: BLE001 - reported, then the dump
        if isinstance(e, (Failure, Stop)):
            log(f"FAIL: {e}")
        else:
            log("FAIL: unexpected error:\n" + traceback.format_exc())
        if walker is not None and walker.app is not None:
            try:
                refresh(walker.app)
                for window in [walker.app] + children(walker.app):
                    log("accessible tree:\n" + "\n".join(dump(window)))
                walker.screenshot("failed")
            except Exception as dump_error:  # noqa: BLE001
                log(f"(no dump: {dump_error})")
        return 1
    finally:
        if walker is not None and walker.process is not None:
            stop_program(walker.process)
        if args.keep:
            log(f"kept {workdir}")
        else:
            shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
