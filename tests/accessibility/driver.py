"""Driving the desktop program as a user does and reading it as a screen reader
does: the program in a private X server and session bus, its accessible objects
over AT-SPI (Debian's python3-pyatspi), real input through xdotool.

Shared by the smoke test and the end-to-end walk.
"""

import argparse
import ctypes
import os
import shutil
import signal
import subprocess
import tempfile
import time

# Set by missing_prerequisite(), after the prerequisites are checked, so that a missing
# package gives a clear message.
pyatspi = None
ObjectGone = None  # GLib.Error, imported with pyatspi

APP_NAME = "sokuro"
MESSAGE_PANE_DESCRIPTION = "メッセージ"
# Roles a tree's items may have over AT-SPI (Qt 6.4 reports table cells).
ITEM_ROLES = ("table cell", "tree item")


def missing_prerequisite():
    """What keeps these tests from running here, or None."""
    for variable, what in (("DISPLAY", "xvfb-run"), ("DBUS_SESSION_BUS_ADDRESS", "dbus-run-session")):
        if not os.environ.get(variable):
            return f"{variable} is not set: run this inside {what} (see CMakeLists.txt)"
    if shutil.which("xdotool") is None:
        return "xdotool is missing (Debian package xdotool; scripts/deps.sh installs it)"
    # Both sides use the private accessibility bus of this session, never one
    # named by the caller's desktop session.
    os.environ.pop("AT_SPI_BUS_ADDRESS", None)
    global pyatspi, ObjectGone
    try:
        import pyatspi as module
        from gi.repository import GLib
    except ImportError as e:
        return f"pyatspi is missing ({e}): Debian package python3-pyatspi, run with /usr/bin/python3"
    pyatspi = module
    # What the library raises when an object went away while it was read
    # (its class is named "Error" although it prints as GLib.GError).
    ObjectGone = GLib.Error
    return None


def handle_signals():
    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, on_signal)


def main_of_program_test(description, run, default_timeout, workdir_prefix, add_arguments=None):
    """The command line of a test given the built program: PROGRAM, --timeout
    and --asan-suppressions. Checks what the test needs, then calls
    run(program, workdir, timeout, suppressions) in a fresh folder that is
    removed afterwards. Returns the exit status: run's, 1 when a signal
    stopped it, 2 when something is missing. With `add_arguments`, it is
    given the parser to add the test's own options, and run gets the parsed
    arguments as `args`."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("program", help="the built sokuro")
    parser.add_argument("--timeout", type=float, default=default_timeout,
                        help=f"seconds for everything up to the exit item (default {default_timeout})")
    parser.add_argument("--asan-suppressions", metavar="FILE",
                        help="AddressSanitizer suppressions for the program")
    if add_arguments:
        add_arguments(parser)
    args = parser.parse_args()

    missing = missing_prerequisite()
    if missing:
        log(missing)
        return 2
    if not os.access(args.program, os.X_OK):
        log(f"not an executable program: {args.program}")
        return 2
    if args.asan_suppressions and not os.path.isfile(args.asan_suppressions):
        log(f"no such suppressions file: {args.asan_suppressions}")
        return 2
    handle_signals()
    workdir = tempfile.mkdtemp(prefix=workdir_prefix)
    try:
        return run(os.path.abspath(args.program), workdir, args.timeout,
                   args.asan_suppressions and os.path.abspath(args.asan_suppressions),
                   **({"args": args} if add_arguments else {}))
    except Stop as e:
        log(f"FAIL: {e}")
        return 1
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


class Failure(Exception):
    """A check that did not hold; the message says which."""


class Stop(BaseException):
    """A signal asked the test to end (not an Exception: nothing catches it on the way)."""


def on_signal(signum, _frame):
    raise Stop(f"stopped by signal {signum}")


def log(message):
    print(message, flush=True)


# ---------------------------------------------------------------- the program


def kill_with_parent():
    # The program dies with this script even if the script is killed outright.
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)



def asan_options(options, suppressions, workdir):
    """ASAN_OPTIONS for the program, with this test's suppressions added (a
    program built without AddressSanitizer ignores them). A suppressions file
    that the caller named already stays in force: both go into one file."""
    flags = [f for f in options.split(":") if f and not f.startswith("suppressions=")]
    given = [f.split("=", 1)[1] for f in options.split(":") if f.startswith("suppressions=")]
    if given:
        merged = os.path.join(workdir, "asan.supp")
        with open(merged, "w") as out:
            for path in (given[-1], suppressions):
                with open(path) as f:
                    out.write(f.read() + "\n")
        suppressions = merged
    return ":".join(flags + [f"suppressions={suppressions}"])



def start_program(argv, home, workdir, asan_suppressions, cwd=None, path_first=None):
    """Starts the program `argv` with accessibility on, on X11, with `home` as
    its home and settings folder and a runtime folder in `workdir`, which
    also holds the merged sanitizer suppressions; `path_first` goes before
    PATH. It dies with this script."""
    runtime = os.path.join(workdir, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env = dict(os.environ)
    env.update({
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_RUNTIME_DIR": runtime,
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        "QT_QPA_PLATFORM": "xcb",
    })
    if path_first:
        env["PATH"] = path_first + os.pathsep + env.get("PATH", "/usr/bin:/bin")
    if asan_suppressions:
        env["ASAN_OPTIONS"] = asan_options(env.get("ASAN_OPTIONS", ""), asan_suppressions, workdir)
    return subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, cwd=cwd,
                            preexec_fn=kill_with_parent)


def stop_program(process):
    """Ends the program if it still runs; returns its exit status."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    return process.returncode


# ------------------------------------------------------------- accessibility


def states_of(obj):
    try:
        return {pyatspi.stateToString(s) for s in obj.getState().getStates()}
    except Exception:  # an object that went away
        return set()


def children(obj):
    result = []
    try:
        for i in range(obj.childCount):
            child = obj.getChildAtIndex(i)
            if child is not None:
                result.append(child)
    except Exception:
        pass
    return result


def walk(obj):
    yield obj
    for child in children(obj):
        yield from walk(child)


def describe(obj):
    try:
        role, name, description = obj.getRoleName(), obj.name, obj.description
    except Exception as e:
        return f"<gone: {e}>"
    states = sorted(states_of(obj) & {"enabled", "showing", "expandable", "expanded",
                                      "selected", "focused", "checked"})
    text = f"[{role}] name={name!r}"
    if description:
        text += f" description={description!r}"
    return text + (f" ({', '.join(states)})" if states else "")


def dump(obj, depth=0, out=None):
    out = [] if out is None else out
    out.append("  " * depth + describe(obj))
    for child in children(obj):
        dump(child, depth + 1, out)
    return out


def refresh(obj):
    # The library caches names, states and children; this test reads them
    # again after each change.
    try:
        obj.clearCache()
    except Exception:
        pass


def poll(what, deadline, probe, interval=0.1, between=None, process=None):
    """Calls probe() until it returns something true; fails at the deadline, or
    as soon as `process` has ended."""
    while True:
        if process is not None and process.poll() is not None:
            raise Failure(f"the program ended (status {process.returncode}) while waiting "
                          f"for {what}")
        try:
            value = probe()
        except ObjectGone:
            # An object went away while it was read (a window closing): the
            # state is changing, so look again.
            value = None
        if value:
            return value
        if time.monotonic() >= deadline:
            raise Failure(f"timed out waiting for {what}")
        if between:
            between()
        time.sleep(interval)


def find_application(process, deadline):
    pid = process.pid

    def probe():
        desktop = pyatspi.Registry.getDesktop(0)
        refresh(desktop)
        for app in children(desktop):
            try:
                if app.name == APP_NAME and app.get_process_id() == pid:
                    return app
            except Exception:
                continue
        return None
    return poll(f"the application {APP_NAME!r} (pid {pid}) on the accessibility bus",
                deadline, probe, interval=0.05, process=process)


def first(root, predicate):
    for obj in walk(root):
        try:
            if predicate(obj):
                return obj
        except Exception:
            continue
    return None


def role_is(role):
    return lambda obj: obj.getRoleName() == role


# ------------------------------------------------------------------- input


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True, timeout=10,
                   stdout=subprocess.DEVNULL)


def center(obj):
    extents = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return extents.x + extents.width // 2, extents.y + extents.height // 2


def focus_window_at(x, y):
    # Without a window manager nothing gives the keyboard focus on a click.
    out = subprocess.run(["xdotool", "mousemove", str(x), str(y), "getmouselocation",
                          "--shell"], check=True, timeout=10, capture_output=True,
                         text=True).stdout
    window = dict(line.split("=", 1) for line in out.split() if "=" in line).get("WINDOW")
    if not window:
        raise Failure(f"no window under the pointer at {x},{y}")
    xdotool("windowfocus", "--sync", window)


def extents(obj):
    """The object's rectangle on the screen: left, top, right, bottom."""
    e = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.x + e.width, e.y + e.height


def visible_center(obj, within):
    """The middle of the part of `obj` that shows inside `within` (a tree's row
    may reach beyond the tree's right edge)."""
    left, top, right, bottom = extents(obj)
    w_left, w_top, w_right, w_bottom = extents(within)
    left, top = max(left, w_left), max(top, w_top)
    right, bottom = min(right, w_right), min(bottom, w_bottom)
    if left >= right or top >= bottom:
        raise Failure(f"{describe(obj)} does not show inside {describe(within)}")
    return (left + right) // 2, (top + bottom) // 2


def expand_file_items(tree, frame, deadline, process):
    """Expands every collapsed item: a click on it, then the Right key. From the
    bottom up, so that the items still to be clicked stay where they are."""
    focused = False
    while True:
        refresh(frame)
        collapsed = [c for c in tree_items(tree)
                     if "expandable" in states_of(c) and "expanded" not in states_of(c)]
        if not collapsed:
            return
        item = collapsed[-1]
        name = item.name
        if "showing" not in states_of(item):
            raise Failure(f"the item {name!r} is not shown on the screen and cannot be clicked")
        x, y = visible_center(item, tree)
        if not focused:
            focus_window_at(x, y)
            focused = True
        xdotool("mousemove", x, y, "click", "1")
        xdotool("key", "Right")

        def expanded():
            refresh(frame)
            return any(c.name == name and "expanded" in states_of(c) for c in tree_items(tree))
        poll(f"the item {name!r} to expand", deadline, expanded, process=process)


def find_menu_item(menus, title, name):
    menu = (menus or {}).get(title)
    if menu is None:
        return None
    # Below the title only: a pop-up may bear its item's name ("オプション").
    for popup in children(menu):
        item = first(popup, lambda o: o.getRoleName() == "menu item" and o.name == name)
        if item is not None:
            return item
    return None


def message_pane(frame):
    bar = first(frame, role_is("status bar"))
    if bar is None:
        return None
    return first(bar, lambda o: o.description == MESSAGE_PANE_DESCRIPTION)


class PaneTexts:
    """Every text the message pane takes, in order, as the program announces
    it on the bus, also texts that stay for a moment only (a scan's "end"
    that the folder tree's listing text replaces in the next idle period).
    Qt's name-change event names the object, not the text, so the text is
    read as soon as the event comes: pump() waits for events instead of
    sleeping. Listens from its creation on; follow() says which pane."""

    def __init__(self):
        from gi.repository import GLib
        self._glib = GLib
        self._path = None
        self.texts = []  # (time.monotonic(), text)
        pyatspi.Registry.registerEventListener(self._changed,
                                               "object:property-change:accessible-name")

    def follow(self, pane):
        """From now on the texts of `pane` (the message pane of a new program)."""
        self._path = pane.path
        refresh(pane)
        self.texts.append((time.monotonic(), pane.name))

    def _changed(self, event):
        try:
            source = event.source
            if self._path is None or source.path != self._path:
                return
            refresh(source)
            text = source.name
        except Exception:  # the program went away
            return
        if not self.texts or self.texts[-1][1] != text:
            self.texts.append((time.monotonic(), text))

    def mark(self):
        return len(self.texts)

    def since(self, mark):
        return self.texts[mark:]

    def current(self):
        return self.texts[-1][1] if self.texts else None

    def pump(self, seconds):
        """Handles the events that come within `seconds`, each as it comes."""
        context = self._glib.MainContext.default()
        over = []

        def time_is_up():
            over.append(True)
            return False  # once
        self._glib.timeout_add(max(1, int(seconds * 1000)), time_is_up)
        while not over:
            context.iteration(True)


def shown_label(label):
    """A finding's label as the results tree shows it: control characters in
    caret notation, C1 controls and line and paragraph separators as
    U+FFFD (sokuro-scan's jsonl keeps them as they are)."""
    out = []
    for c in label:
        cp = ord(c)
        if cp < 0x20:
            out.append("^" + chr(0x40 + cp))
        elif cp == 0x7F:
            out.append("^?")
        elif 0x80 <= cp <= 0x9F or cp in (0x2028, 0x2029):
            out.append("\ufffd")
        else:
            out.append(c)
    return "".join(out)


def tree_items(tree):
    return [c for c in children(tree) if c.getRoleName() in ITEM_ROLES]



def x_windows_named(process, prefix):
    """The program's shown X windows whose title starts with `prefix`, as (id, title)."""
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid),
                          "--name", "."], timeout=10, capture_output=True, text=True).stdout
    found = []
    for window in ids.split():
        title = subprocess.run(["xdotool", "getwindowname", window], timeout=10,
                               capture_output=True, text=True).stdout.rstrip("\n")
        if title.startswith(prefix):
            found.append((window, title))
    return found



def caption_shown(title, caption):
    """Whether the window title `title` shows a hit viewer's `caption`
    ("PATH (K:START + BYTES)/ SIZE"): whole, or with the middle of the path
    left out as "…" where the title bar is too narrow. The kind, start, bytes
    and size are always whole."""
    if title == caption:
        return True
    head, ellipsis, rest = title.partition("\u2026")
    tail = caption[caption.rindex(" ("):]
    return (bool(ellipsis) and caption.startswith(head) and caption.endswith(rest)
            and rest.endswith(tail) and len(head) + len(rest) < len(caption))


def x_windows_titled(process, pattern):
    """The program's shown X windows whose title `pattern` (a compiled regular
    expression) finds, as (id, title)."""
    return [(window, title) for window, title in x_windows_named(process, "")
            if pattern.search(title)]


def press_without_waiting(obj):
    """Action 0 of `obj`, sent on the accessibility bus without waiting for the
    answer: a command that runs a modal dialog answers only once the dialog
    has closed, and pyatspi would wait for it until its timeout."""
    from gi.repository import Gio, GLib
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000,
                                None).unpack()[0]
    flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
             | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
    bus = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
    message = Gio.DBusMessage.new_method_call(obj.app.bus_name, obj.path,
                                              "org.a11y.atspi.Action", "DoAction")
    message.set_body(GLib.Variant("(i)", (0,)))
    message.set_flags(Gio.DBusMessageFlags.NO_REPLY_EXPECTED)
    bus.send_message(message, Gio.DBusSendMessageFlags.NONE)
    bus.flush_sync(None)
    bus.close_sync(None)
