#!/usr/bin/python3
"""Looks at and works a running program the way a person would: it reads
what the program shows through the accessibility bus (AT-SPI, as a screen
reader does) and presses the mouse and keys with xdotool (real X input
events). Used by the end-to-end tests and the tutorial recorder.

  qx_screen.py tree PID
      one line per element the program shows:
      depth<TAB>role<TAB>name<TAB>x<TAB>y<TAB>width<TAB>height<TAB>flags<TAB>text
      (flags: "v" when showing; text: a text element's content, line ends
      written as \\n)
  qx_screen.py wait PID ROLE NAME [--timeout S] [--gone]
      waits until an element with that role and name is showing (or, with
      --gone, until none is); exit status 1 on time-out
  qx_screen.py click PID ROLE NAME [--right] [--timeout S] [--slow] [--move-only]
      waits for the element, moves the pointer to its centre and clicks
      (--slow glides the pointer there, for recordings; --move-only
      points at it without clicking)
  qx_screen.py tray-click WINDOW-NAME [--double] [--right] [--slow]
      clicks the tray icon whose window is named WINDOW-NAME

NAME is matched exactly, after line ends are written as \\n; a NAME
that starts with "~" matches when the rest is contained in the name.
"""
import argparse
import re
import subprocess
import sys
import time

import pyatspi


def clean(value):
    return (value or "").replace("\\", "\\\\").replace("\t", " ").replace("\r\n", "\\n") \
        .replace("\r", "\\n").replace("\n", "\\n")


class Element:
    def __init__(self, depth, role, name, x, y, w, h, showing, text):
        self.depth, self.role, self.name = depth, role, name
        self.x, self.y, self.w, self.h = x, y, w, h
        self.showing, self.text = showing, text

    def line(self):
        return "%d\t%s\t%s\t%d\t%d\t%d\t%d\t%s\t%s" % (
            self.depth, self.role, self.name, self.x, self.y, self.w, self.h,
            "v" if self.showing else "-", self.text)


def walk(node, depth, out):
    try:
        role = node.getRoleName()
        name = node.name
        showing = node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return  # the element went away while we looked
    x = y = w = h = 0
    try:
        x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except Exception:
        pass
    text = ""
    try:
        t = node.queryText()
        text = t.getText(0, min(t.characterCount, 2000))
    except Exception:
        pass
    out.append(Element(depth, clean(role), clean(name), x, y, w, h, showing, clean(text)))
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            walk(child, depth + 1, out)


def tree(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    out = []
    for i in range(desktop.childCount):
        try:
            app = desktop.getChildAtIndex(i)
            if app is None or app.get_process_id() != pid:
                continue
        except Exception:
            continue
        walk(app, 0, out)
    return out


def matches(element, role, name):
    if element.role != role or not element.showing:
        return False
    if name.startswith("~"):
        return name[1:] in element.name
    return element.name == name


def find(pid, role, name, timeout):
    end = time.monotonic() + timeout
    while True:
        for e in tree(pid):
            if matches(e, role, name) and e.w > 0 and e.h > 0:
                return e
        if time.monotonic() >= end:
            return None
        time.sleep(0.1)


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


def glide_to(x, y, steps=15):
    out = subprocess.run(["xdotool", "getmouselocation", "--shell"], capture_output=True,
                         text=True).stdout
    pos = dict(line.split("=", 1) for line in out.split() if "=" in line)
    x0, y0 = int(pos.get("X", x)), int(pos.get("Y", y))
    for i in range(1, steps + 1):
        xdotool("mousemove", x0 + (x - x0) * i // steps, y0 + (y - y0) * i // steps)
        time.sleep(0.03)


def main():
    p = argparse.ArgumentParser()
    sub = p.add_subparsers(dest="command", required=True)
    t = sub.add_parser("tree")
    t.add_argument("pid", type=int)
    w = sub.add_parser("wait")
    w.add_argument("pid", type=int)
    w.add_argument("role")
    w.add_argument("name")
    w.add_argument("--timeout", type=float, default=20)
    w.add_argument("--gone", action="store_true")
    c = sub.add_parser("click")
    c.add_argument("pid", type=int)
    c.add_argument("role")
    c.add_argument("name")
    c.add_argument("--timeout", type=float, default=20)
    c.add_argument("--right", action="store_true")
    c.add_argument("--slow", action="store_true")
    c.add_argument("--move-only", action="store_true")
    d = sub.add_parser("tray-click")
    d.add_argument("window_name")
    d.add_argument("--double", action="store_true")
    d.add_argument("--right", action="store_true")
    d.add_argument("--slow", action="store_true")
    args = p.parse_args()

    if args.command == "tree":
        sys.stdout.write("".join(e.line() + "\n" for e in tree(args.pid)))
        return 0
    if args.command == "wait":
        if not args.gone:
            if find(args.pid, args.role, args.name, args.timeout):
                return 0
            # What was there instead, for the person reading the log.
            sys.stderr.write("no %s %r showing; the program shows:\n" % (args.role, args.name))
            sys.stderr.write("".join(e.line() + "\n" for e in tree(args.pid) if e.showing))
            return 1
        end = time.monotonic() + args.timeout
        while any(matches(e, args.role, args.name) for e in tree(args.pid)):
            if time.monotonic() >= end:
                return 1
            time.sleep(0.1)
        return 0
    if args.command == "click":
        e = find(args.pid, args.role, args.name, args.timeout)
        if e is None:
            sys.stderr.write("no %s %r showing; the program shows:\n" % (args.role, args.name))
            sys.stderr.write("".join(e.line() + "\n" for e in tree(args.pid) if e.showing))
            return 1
        x, y = e.x + e.w // 2, e.y + e.h // 2
        if args.slow:
            glide_to(x, y)
            time.sleep(0.3)
        else:
            xdotool("mousemove", x, y)
        if not args.move_only:
            xdotool("click", 3 if args.right else 1)
        return 0
    if args.command == "tray-click":
        # The icon is a window of that name with a real size, embedded in
        # the tray host (xdotool's search does not look inside it).
        listing = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True,
                                 text=True).stdout
        pattern = re.compile(r'^\s*(0x[0-9a-f]+) "%s": .*?(\d+)x(\d+)[+-]\d+[+-]\d+\s+'
                             r'\+(-?\d+)\+(-?\d+)\s*$' % re.escape(args.window_name))
        for line in listing.splitlines():
            m = pattern.match(line)
            if not m:
                continue
            w, h, x, y = (int(v) for v in m.group(2, 3, 4, 5))
            if w < 8 or h < 8:
                continue
            cx, cy = x + w // 2, y + h // 2
            if args.slow:
                glide_to(cx, cy)
                time.sleep(0.3)
            xdotool("mousemove", cx, cy)
            button = 3 if args.right else 1
            if args.double:
                xdotool("click", "--repeat", 2, "--delay", 80, button)
            else:
                xdotool("click", button)
            return 0
        sys.stderr.write("no tray icon named %r\n" % args.window_name)
        return 1
    return 2


if __name__ == "__main__":
    sys.exit(main())
