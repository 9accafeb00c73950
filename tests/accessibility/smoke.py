#!/usr/bin/python3
"""Smoke test of the desktop program through AT-SPI, as a screen reader sees it.

Runs inside a private X server and session bus (see CMakeLists.txt):
    xvfb-run -a -s "-noreset" dbus-run-session -- /usr/bin/python3 smoke.py PROGRAM

It writes a small folder with Shift_JIS, ISO-2022-JP, UTF-16LE, EUC-JP and ASCII files,
starts PROGRAM on it with accessibility on and a private home, and checks over
the accessibility bus: the menu bar's menus and some of their items, the results
tree's file and finding items (expanded with real clicks and keys through
xdotool, since Qt 6.4 exposes only the rows of expanded items), and the status bar's
"end" once the scan is done. It selects the Shift_JIS file's finding through
the tree's table interface, chooses "選択を表示" in the View menu and checks the
hit viewer that opens: its caption (read from its X window), the file's text in
its text box and its buttons; Escape closes it. It opens the options dialog from
its menu, checks its radio buttons (names, which are checked or disabled), the
binary switch, its lists with their entries, its buttons and edit boxes as they are on fresh
settings, and closes it with its cancel button. It then opens a second window
from the File menu and checks both windows' folder views: the subfolder switch (off), the stop
button, the history showing the window's folder (the fixture, then the home
folder) and the folder tree with its roots and that folder selected. Then it
chooses the exit item of the File menu and expects the program to end with
status 0 (so that a sanitizer build runs its leak check). The program is killed
at the end whatever happened.

Exit status: 0 when everything was found, 1 otherwise (with a dump of the
accessible tree), 2 when something this test needs is missing.
"""

import os
import re
import sys
import time
import traceback

import driver
from driver import (Failure, center, children, describe, dump, expand_file_items,
                    find_application, find_menu_item, first, log,
                    message_pane, poll, press_without_waiting, refresh, role_is,
                    states_of, stop_program, tree_items, walk, x_windows_named, xdotool,
                    caption_shown, x_windows_titled)

FRAME_NAME = "Sokuro"
# The end of a hit viewer's caption: (KIND:START + BYTES)/ SIZE.
HIT_CAPTION = re.compile(r" \([SJUE]:\d+ \+ \d+\)/ \d+$")
TREE_NAME = "検索結果"
SCAN_DONE_MESSAGE = "end"

# The menus while a child window is open. Qt reports a mnemonic as the letter
# in brackets without the ampersand, and a shortcut after a tab.
MENU_TITLES = ["ﾌｧｲﾙ(F)", "表示(V)", "ｳｨﾝﾄﾞｳ(W)", "オプション", "ﾍﾙﾌﾟ(H)"]
MENU_ITEMS = {
    "ﾌｧｲﾙ(F)": ["新規作成(N)\tCtrl+N", "アプリケーションから開く", "フォルダーへ行く",
               "ｱﾌﾟﾘｹｰｼｮﾝの終了(X)"],
    "表示(V)": ["ﾂｰﾙ ﾊﾞｰ(T)", "ｽﾃｰﾀｽ ﾊﾞｰ(S)", "全て展開", "全て省略"],
    "ｳｨﾝﾄﾞｳ(W)": ["重ねて表示(C)", "並べて表示(T)", "ｱｲｺﾝの整列(A)"],
    "オプション": ["オプション"],
    "ﾍﾙﾌﾟ(H)": ["ﾊﾞｰｼﾞｮﾝ情報 (A)...", "取扱説明"],
}
EXIT_MENU, EXIT_ITEM = "ﾌｧｲﾙ(F)", "ｱﾌﾟﾘｹｰｼｮﾝの終了(X)"
NEW_MENU, NEW_ITEM = "ﾌｧｲﾙ(F)", "新規作成(N)\tCtrl+N"

# The folder view, the left column of each window. On Linux Qt names a combo box
# by its current text, not by its accessible name ("フォルダーの履歴"): the
# history is found by its role.
FOLDER_VIEW_NAME = "フォルダー"
SUBFOLDERS_BOX = "サブフォルダーも探す"
STOP_BUTTON = "中止"
STOP_DESCRIPTION = "検索を中止します。見つかった結果は残ります"
FOLDER_TREE_NAME = "フォルダーの木"

# The hit viewer, opened on the finding of HIT_FILE (Shift_JIS) from the View menu.
SHOW_MENU, SHOW_ITEM = "表示(V)", "選択を表示"
# A viewer is a dialog named by its caption: "PATH (S:OFFSET + BYTES)/ SIZE".
HIT_VIEWER_ROLE = "dialog"
HIT_CAPTION = re.compile(r" \([SJUE]:\d+ \+ \d+\)/ \d+$")
HIT_TEXT_NAME = "ファイルの内容"
HIT_WINDOW_BYTES = 3500  # the bytes a viewer shows at most
# The buttons from left to right: the symbol each shows, the name a screen reader says.
HIT_BUTTONS = [("↑", "前へ移動"), ("↓", "次へ移動"), ("○", "ヒット位置に戻る"),
               ("▽", "次を検索"), ("⇒", "ファイルを開く")]

# The options dialog, opened from its menu, as it is on a fresh settings folder.
OPTIONS_MENU, OPTIONS_ITEM = "オプション", "オプション"
OPTIONS_DIALOG_NAME = "オプション"
# The radio buttons: name, checked, enabled ("指定" waits for a program to be named).
OPTIONS_RADIO_ROLE = "radio button"
OPTIONS_RADIOS = [("除外検索対象", True, True), ("指定検索対象", False, True),
                  ("メモ帳", True, True), ("関連付", False, True), ("指定", False, False)]
OPTIONS_LISTS = {
    "除外検索対象の拡張子": ["EXE", "DLL", "BMP"],
    "指定検索対象の拡張子": ["[NULL]", "LOG", "TXT"],
    "指定プログラムで開く拡張子": ["[NULL]", "LOG", "TXT"],
}
# The arrows ("<==", "==>", "↓↓") are read out by their accessible names.
OPTIONS_BUTTONS = ["除外検索対象の拡張子に追加", "指定検索対象の拡張子に追加", "指定プログラムで開く拡張子に追加",
                   "参照", "OK", "ｷｬﾝｾﾙ", "初期設定"]
OPTIONS_EDITS = ["拡張子", "指定プログラム"]
# The binary switch: name, description, checked.
OPTIONS_CHECK_BOX = ("バイナリ形式のファイルを読まない",
                     "プログラム、ライブラリ、画像、音声、動画、圧縮ファイル、フォントなど、"
                     "文字を持たない形式のファイルは調べません", True)
OPTIONS_CANCEL = "ｷｬﾝｾﾙ"

JAPANESE = "日本語です"
# name -> (content, prefix of the finding's label or None for no finding)
FIXTURE = {
    "a.txt": (b"abc" + JAPANESE.encode("cp932"), "S 3:"),
    "b.txt": (b"x" + (JAPANESE + "\n").encode("iso2022_jp"), "J:1:"),
    "c.dat": ((JAPANESE + "\r\n").encode("utf-16-le"), "U:0:"),
    "e.txt": (b"abc" + JAPANESE.encode("euc_jp"), "E:3:"),
    "d.txt": (b"plain ASCII text, nothing to find\n", None),
}
HIT_FILE = "a.txt"


def write_fixture(folder):
    os.makedirs(folder)
    for name, (content, _) in FIXTURE.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(content)


# ------------------------------------------------------------------ checks


def check_menus(frame, problems):
    menu_bar = first(frame, role_is("menu bar"))
    if menu_bar is None:
        problems.append("no menu bar")
        return None
    menus = {}
    titles = []
    for menu in children(menu_bar):
        titles.append(menu.name)
        menus[menu.name] = menu
    if titles != MENU_TITLES:
        problems.append(f"menu bar titles {titles!r}, expected {MENU_TITLES!r}")
    for title, expected_items in MENU_ITEMS.items():
        menu = menus.get(title)
        if menu is None:
            continue  # already reported
        if menu.getRoleName() != "menu item":
            problems.append(f"menu {title!r} has role {menu.getRoleName()!r}, expected 'menu item'")
        items = [obj for obj in walk(menu) if obj.getRoleName() == "menu item" and obj is not menu]
        names = [item.name for item in items]
        for name in expected_items:
            if name not in names:
                problems.append(f"menu {title!r} has no item {name!r} (items: {names!r})")
    return menus


def check_tree(tree, folder, problems):
    items = tree_items(tree)
    by_name = {}
    for item in items:
        by_name.setdefault(item.name, []).append(item)
    roles = sorted({item.getRoleName() for item in items})
    log(f"tree items ({len(items)}, roles {roles}):")
    for item in items:
        log("  " + describe(item))

    for file_name, (_, prefix) in FIXTURE.items():
        path = os.path.join(folder, file_name)
        file_items = by_name.get(path, [])
        if prefix is None:
            if file_items:
                problems.append(f"{file_name} has no Japanese text but has an item {path!r}")
            for item in items:
                if item.description == path:
                    problems.append(f"{file_name} has no Japanese text but a finding {item.name!r}")
            continue
        if len(file_items) != 1:
            problems.append(f"expected one file item {path!r}, found {len(file_items)}")
        findings = [item for item in items if item.description == path]
        matching = [f for f in findings if f.name.startswith(prefix)]
        if len(findings) != 1 or not matching:
            problems.append(f"{file_name}: expected one finding starting with {prefix!r} and "
                            f"described by its path, found {[f.name for f in findings]!r}")
            continue
        if JAPANESE[:3] not in matching[0].name:
            problems.append(f"{file_name}: the finding {matching[0].name!r} does not show "
                            f"{JAPANESE[:3]!r}")
        # The finding's row directly follows its file's row.
        if file_items:
            index = items.index(file_items[0])
            after = items[index + 1] if index + 1 < len(items) else None
            if after is None or after.name != matching[0].name or after.description != path:
                problems.append(f"{file_name}: the finding is not the row after its file")


def hit_viewers(app):
    refresh(app)
    return [w for w in children(app)
            if w.getRoleName() == HIT_VIEWER_ROLE and HIT_CAPTION.search(w.name or "")]


def check_hit_viewer(app, frame, tree, menus, folder, deadline, process, problems):
    """Selects the finding of HIT_FILE, opens a hit viewer on it from the View
    menu, checks the viewer and closes it with Escape."""
    path = os.path.join(folder, HIT_FILE)
    prefix = FIXTURE[HIT_FILE][1]
    findings = [i for i in tree_items(tree) if i.description == path and i.name.startswith(prefix)]
    if len(findings) != 1:
        problems.append(f"no single finding of {path!r} to show (already reported)")
        return
    finding = findings[0]
    # The commands act on the active column: the results tree gets the focus.
    tree.queryComponent().grabFocus()
    poll("the focus in the results tree", deadline,
         lambda: (refresh(frame), "focused" in states_of(tree))[1], process=process)
    # The cells' own action selects by the row under the parent, a file's row
    # for a finding (Qt 6.4); the table selects the row the screen shows.
    table = tree.queryTable()
    table.addRowSelection(table.getRowAtIndex(finding.getIndexInParent()))

    def only_finding_selected():
        refresh(frame)
        selected = [i for i in tree_items(tree) if "selected" in states_of(i)]
        return len(selected) == 1 and selected[0].name == finding.name \
            and selected[0].description == path
    poll(f"the finding {finding.name!r} alone selected", deadline, only_finding_selected,
         process=process)

    if hit_viewers(app):
        problems.append("a hit viewer is open before any was asked for")
        return
    menu, item = (menus or {}).get(SHOW_MENU), find_menu_item(menus, SHOW_MENU, SHOW_ITEM)
    if menu is None or item is None:
        problems.append(f"no item {SHOW_ITEM!r} in the menu {SHOW_MENU!r}")
        return
    # The pop-up opens (its items take their states); pressing the item closes
    # it. The menu's action toggles the pop-up: it is used again only while the
    # pop-up is still open.
    def close_menu():
        refresh(frame)
        if "showing" in states_of(item):
            menu.queryAction().doAction(0)
        poll(f"the menu {SHOW_MENU!r} closed", deadline,
             lambda: (refresh(frame), "showing" not in states_of(item))[1], process=process)
    menu.queryAction().doAction(0)
    poll(f"the item {SHOW_ITEM!r} shown", deadline,
         lambda: (refresh(frame), "showing" in states_of(item))[1], process=process)
    if "enabled" not in states_of(item):
        problems.append(f"{SHOW_ITEM!r} is disabled with a finding selected")
        close_menu()
        return
    item.queryAction().doAction(0)
    viewer = poll("a hit viewer", deadline, lambda: hit_viewers(app),
                  process=process)
    close_menu()
    if len(viewer) != 1:
        problems.append(f"{len(viewer)} hit viewers opened, expected one")
    viewer = viewer[0]
    log(f"hit viewer open: {describe(viewer)}")

    # The caption: the file, the kind and offset the finding's label begins
    # with ("S 3:"), the bytes shown and the file's size.
    match = re.match(r"([SJU])[ :](\d+):", finding.name)
    offset, size = int(match.group(2)), os.path.getsize(path)
    expected = (f"{path} ({match.group(1)}:{offset} + "
                f"{min(HIT_WINDOW_BYTES, size - offset)})/ {size}")
    # The window's title shows the caption, the path's middle perhaps left out.
    windows = poll(f"an X window titled {expected!r}", deadline,
                   lambda: x_windows_titled(process, HIT_CAPTION), process=process)
    titles = [title for _, title in windows]
    if len(titles) != 1 or not caption_shown(titles[0], expected):
        problems.append(f"hit viewer titles {titles!r}, expected one showing {expected!r}")
    if viewer.name != expected:
        problems.append(f"the hit viewer is named {viewer.name!r}, expected its caption {expected!r}")

    text_box = first(viewer, lambda o: o.getRoleName() == "text" and o.name == HIT_TEXT_NAME)
    text = text_box.queryText().getText(0, -1) if text_box is not None else None
    if not text or not re.search("[\u3040-\u30ff\u4e00-\u9fff]", text) or JAPANESE not in text:
        problems.append(f"the text box {HIT_TEXT_NAME!r} holds {text!r}, expected kana and "
                        f"kanji with {JAPANESE!r}")

    buttons = [o for o in walk(viewer) if o.getRoleName() == "push button"]
    names = [name for _, name in HIT_BUTTONS]
    shown = sorted((b for b in buttons if b.name in names), key=lambda b: center(b)[0])
    if [b.name for b in shown] != names:
        problems.append(f"hit viewer buttons {[b.name for b in shown]!r} from left to right, "
                        f"expected {names!r} (the buttons {[s for s, _ in HIT_BUTTONS]!r})")

    # Escape closes the viewer, as its close box.
    xdotool("windowfocus", "--sync", windows[0][0])
    xdotool("key", "Escape")
    poll("the hit viewer to close", deadline,
         lambda: not hit_viewers(app) and not x_windows_titled(process, HIT_CAPTION), process=process)
    log("hit viewer closed")


def options_dialogs(app):
    refresh(app)
    return [w for w in children(app) if w.getRoleName() == "dialog"
            and w.name == OPTIONS_DIALOG_NAME]


def check_options_dialog(app, frame, menus, deadline, process, problems):
    """Opens the options dialog from its menu, checks its controls and closes
    it with "ｷｬﾝｾﾙ"."""
    menu = (menus or {}).get(OPTIONS_MENU)
    item = find_menu_item(menus, OPTIONS_MENU, OPTIONS_ITEM)
    if menu is None or item is None:
        problems.append(f"no item {OPTIONS_ITEM!r} in the menu {OPTIONS_MENU!r}")
        return
    if options_dialogs(app):
        problems.append(f"a dialog {OPTIONS_DIALOG_NAME!r} is open before any was asked for")
        return
    menu.queryAction().doAction(0)
    poll(f"the item {OPTIONS_ITEM!r} shown", deadline,
         lambda: (refresh(frame), "showing" in states_of(item))[1], process=process)
    action = item.queryAction()
    if action.nActions < 1 or action.getName(0) != "Press":
        problems.append(f"the item {OPTIONS_ITEM!r} has no action 'Press' first")
        return
    press_without_waiting(item)
    dialog = poll(f"the dialog {OPTIONS_DIALOG_NAME!r}", deadline, lambda: options_dialogs(app),
                  process=process)[0]
    log(f"options dialog open: {describe(dialog)}")
    controls = children(dialog)

    def named(role):
        return {c.name: c for c in controls if c.getRoleName() == role}

    by_name = {c.name: c for c in controls}
    for name, checked, enabled in OPTIONS_RADIOS:
        radio = by_name.get(name)
        states = states_of(radio)
        if radio is None or radio.getRoleName() != OPTIONS_RADIO_ROLE \
                or ("checked" in states, "enabled" in states) != (checked, enabled):
            problems.append(f"options: {describe(radio) if radio else f'no {name!r}'}; expected a "
                            f"{OPTIONS_RADIO_ROLE}, {'' if checked else 'not '}checked, "
                            f"{'' if enabled else 'not '}enabled")
    lists = named("list")
    for name, entries in OPTIONS_LISTS.items():
        found = ([c.name for c in children(lists[name]) if c.getRoleName() == "list item"]
                 if name in lists else None)
        if found != entries:
            problems.append(f"options, list {name!r}: {found!r}, expected {entries!r}")
    name, description, checked = OPTIONS_CHECK_BOX
    box = named("check box").get(name)
    if box is None or box.description != description or ("checked" in states_of(box)) != checked:
        problems.append(f"options: {describe(box) if box else f'no check box {name!r}'}; expected "
                        f"{'' if checked else 'not '}checked, described as {description!r}")
    for role, expected in (("push button", OPTIONS_BUTTONS), ("text", OPTIONS_EDITS)):
        if sorted(named(role)) != sorted(expected):
            problems.append(f"options, {role}s: {sorted(named(role))!r}, expected {sorted(expected)!r}")

    cancel = named("push button").get(OPTIONS_CANCEL)
    if cancel is None:
        raise Failure(f"no button {OPTIONS_CANCEL!r} to close the dialog {OPTIONS_DIALOG_NAME!r}")
    cancel.queryAction().doAction(0)
    poll(f"the dialog {OPTIONS_DIALOG_NAME!r} to close", deadline,
         lambda: not options_dialogs(app) and not x_windows_named(process, OPTIONS_DIALOG_NAME),
         process=process)
    log("options dialog closed")


def folder_views(frame):
    return [o for o in walk(frame) if o.getRoleName() == "filler" and o.name == FOLDER_VIEW_NAME]


def history_of(view):
    combo = first(view, role_is("combo box"))
    return combo.name if combo is not None else None


def check_folder_view(view, folder, home, problems):
    """`folder`: the path the window was opened on, with a final '/'."""
    where = f"the folder view of {folder!r}:"
    box = first(view, lambda o: o.getRoleName() == "check box" and o.name == SUBFOLDERS_BOX)
    if box is None:
        problems.append(f"{where} no check box {SUBFOLDERS_BOX!r}")
    elif "checked" in states_of(box):
        problems.append(f"{where} {SUBFOLDERS_BOX!r} is on at the start")
    stop = first(view, lambda o: o.getRoleName() == "push button" and o.name == STOP_BUTTON)
    if stop is None or stop.description != STOP_DESCRIPTION:
        problems.append(f"{where} push button {STOP_BUTTON!r}: "
                        f"{describe(stop) if stop else 'missing'}")

    # The entry shown is the first, most recent one.
    combo = first(view, role_is("combo box"))
    entries = [o.name for o in walk(combo) if o.getRoleName() == "list item"]
    if entries[:1] != [folder]:
        problems.append(f"{where} the history's entries are {entries!r}")

    tree = first(view, lambda o: o.getRoleName() == "tree" and o.name == FOLDER_TREE_NAME)
    if tree is None:
        problems.append(f"{where} no tree {FOLDER_TREE_NAME!r}")
        return
    items = tree_items(tree)
    names = [item.name for item in items]
    # The roots "/" and the home folder (no Desktop in the private home); the
    # rows of "/"'s open folders come between them.
    if names[:1] != ["/"] or names[-1:] != [home]:
        problems.append(f"{where} the folder tree's first and last rows are "
                        f"{names[:1]!r} and {names[-1:]!r}, expected the roots '/' and {home!r}")
    # A subfolder shows its name, a root its path.
    chosen = (os.path.basename(folder.rstrip("/")), folder.rstrip("/"))
    selected = [item.name for item in items if "selected" in states_of(item)]
    if len(selected) != 1 or selected[0] not in chosen:
        problems.append(f"{where} selected folder rows {selected!r}, expected one of {chosen!r}")


def check_folder_views(frame, menus, folder, home, deadline, process, problems):
    """Opens a second window, which starts on the home folder, and checks both
    windows' folder views."""
    expected = sorted([folder + "/", home + "/"])
    new_item = find_menu_item(menus, NEW_MENU, NEW_ITEM)
    if new_item is None:
        problems.append(f"no item {NEW_ITEM!r} to open a second window")
        return
    new_item.queryAction().doAction(0)

    def two_views():
        refresh(frame)
        views = folder_views(frame)
        return views if sorted(history_of(v) or "" for v in views) == expected else None
    views = poll(f"two folder views with the histories {expected!r}", deadline, two_views,
                 process=process)
    log(f"folder views with the histories {expected!r}")
    for view in views:
        check_folder_view(view, history_of(view), home, problems)


# -------------------------------------------------------------------- main


def run(program, workdir, timeout, asan_suppressions):
    start = time.monotonic()
    deadline = start + timeout
    folder = os.path.join(workdir, "fixture")
    home = os.path.join(workdir, "home")
    write_fixture(folder)
    os.makedirs(os.path.join(home, ".config"))
    process = driver.start_program([program, folder], home, home, asan_suppressions)
    app = None
    try:
        app = find_application(process, deadline)
        log(f"on the bus after {time.monotonic() - start:.1f} s")
        frame = poll(f"the window {FRAME_NAME!r}", deadline,
                     lambda: (refresh(app), first(app, lambda o: o.getRoleName() == "frame"
                                                  and o.name == FRAME_NAME))[1],
                     process=process)
        tree = poll(f"the tree {TREE_NAME!r}", deadline,
                    lambda: first(frame, lambda o: o.getRoleName() == "tree"
                                  and o.name == TREE_NAME), process=process)

        wanted = {os.path.join(folder, n) for n, (_, p) in FIXTURE.items() if p}

        def scan_done():
            refresh(frame)
            pane = message_pane(frame)
            names = {item.name for item in tree_items(tree)}
            return pane is not None and pane.name == SCAN_DONE_MESSAGE and wanted <= names
        poll(f"the status bar's {SCAN_DONE_MESSAGE!r} and the items {sorted(wanted)}",
             deadline, scan_done, process=process)
        log(f"scan done after {time.monotonic() - start:.1f} s")

        problems = []
        menus = check_menus(frame, problems)
        expand_file_items(tree, frame, deadline, process)
        refresh(frame)
        check_tree(tree, folder, problems)
        pane = message_pane(frame)
        if pane is None or pane.getRoleName() != "label" or pane.name != SCAN_DONE_MESSAGE:
            problems.append(f"message pane: {describe(pane) if pane else 'missing'}")
        check_hit_viewer(app, frame, tree, menus, folder, deadline, process, problems)
        check_options_dialog(app, frame, menus, deadline, process, problems)
        check_folder_views(frame, menus, folder, home, deadline, process, problems)
        if problems:
            raise Failure("\n  ".join(["missing or wrong:"] + problems))

        # The exit item ends the program normally.
        exit_item = find_menu_item(menus, EXIT_MENU, EXIT_ITEM)
        action = exit_item.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "Press" not in names:
            raise Failure(f"the item {EXIT_ITEM!r} has no action 'Press' (actions: {names!r})")
        log(f"all found after {time.monotonic() - start:.1f} s; choosing {EXIT_ITEM!r}")
        try:
            action.doAction(names.index("Press"))
        except Exception as e:  # the program may be gone before it answers
            log(f"(no answer to the action: {e})")
        app = None
        exit_deadline = max(deadline, time.monotonic() + 20)
        poll("the program to exit after the exit item", exit_deadline,
             lambda: process.poll() is not None)
        if process.returncode != 0:
            raise Failure(f"the program exited with status {process.returncode}")
        log(f"the program exited with status 0 after {time.monotonic() - start:.1f} s")
        return 0
    except Exception as e:  # a Failure, or anything unexpected
        if isinstance(e, Failure):
            log(f"FAIL: {e}")
        else:
            log("FAIL: unexpected error:\n" + traceback.format_exc())
        if app is not None:
            try:
                refresh(app)
                log("accessible tree of the program:\n" + "\n".join(dump(app)))
            except Exception as dump_error:
                log(f"(no dump: {dump_error})")
        return 1
    finally:
        status = stop_program(process)
        if status not in (0, None):
            log(f"program exit status: {status}")


def main():
    return driver.main_of_program_test(__doc__.splitlines()[0], run, 30, "sokuro-a11y-")


if __name__ == "__main__":
    sys.exit(main())
