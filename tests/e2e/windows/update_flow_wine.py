#!/usr/bin/env python3
"""The Windows utility end to end under Wine, as a store would meet it.

On a virtual display with a window manager (openbox) and a tray host
(trayer): a fresh Wine prefix; the installer run silently; the demo store's
c:\\vintaro put in the prefix; the installed qx_update.exe started against
the demo update server. Then: the window at the lower right with the
banner and the release notes, the update offer, Apply Patch through its
dialogs (answered with xdotool clicks and keys, as a person would), the
files of the update landing in c:\\vintaro, a second start bringing the
hidden window back, and Quit.

What the windows show is read with window_list.exe, a Windows program run
in the same Wine session (texts travel between processes by WM_GETTEXT).
Every wait is on a condition, with margins for a busy two-core machine.

    update_flow_wine.py --bin <Windows build>/bin --lister window_list.exe
                        --source <repository> --work <folder> --version X.Y.Z
"""
import argparse
import datetime
import os
import shutil
import signal
import subprocess
import sys
import time
import zipfile

PYTHON = "/usr/bin/python3"  # the one with pyftpdlib
SCREEN = (1280, 1024)
APP_DIR = r"C:\users\{user}\AppData\Local\Programs\QX Update"


class Failure(Exception):
    pass


def log(text):
    print(f"[wine-e2e {time.strftime('%H:%M:%S')}] {text}", flush=True)


def wait_for(what, probe, timeout=60.0, interval=0.25):
    end = time.monotonic() + timeout
    while True:
        got = probe()
        if got:
            return got
        if time.monotonic() > end:
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


class Window:
    def __init__(self, fields, title):
        self.hwnd, self.pid = int(fields[1]), int(fields[2])
        self.x, self.y, self.w, self.h = (int(v) for v in fields[3:7])
        self.cls = fields[7]
        self.title = title
        self.children = []

    def text(self):
        return "\n".join(c.text for c in self.children)

    def child(self, text=None, cid=None, cls=None):
        for c in self.children:
            if text is not None and c.text != text:
                continue
            if cid is not None and c.id != cid:
                continue
            if cls is not None and c.cls != cls:
                continue
            return c
        return None


class Child:
    def __init__(self, fields, text):
        self.hwnd, self.id = int(fields[1]), int(fields[2])
        self.x, self.y, self.w, self.h = (int(v) for v in fields[3:7])
        self.visible = fields[7] == "1"
        self.cls = fields[8]
        self.text = text.replace("\\n", "\n")

    def centre(self):
        return self.x + self.w // 2, self.y + self.h // 2


class Session:
    def __init__(self, args):
        self.args = args
        self.work = os.path.abspath(args.work)
        self.procs = []
        self.env = dict(os.environ)

    # --- the desktop ------------------------------------------------------
    def start_display(self):
        r, w = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
             "-nolisten", "tcp"], pass_fds=(w,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(w)
        self.procs.append(xvfb)
        number = b""
        with os.fdopen(r, "rb") as f:
            number = f.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number.decode()
        log(f"display {self.env['DISPLAY']}")
        self.procs.append(subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL))
        self.procs.append(subprocess.Popen(
            ["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
             "--height", "24", "--transparent", "false", "--tint", "0xc0c0c0"],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        # The window manager owns the screen once it answers for its root.
        wait_for("openbox", lambda: subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
            capture_output=True, text=True).stdout.find("window id") >= 0, 30)

    def wine_env(self):
        home = os.path.join(self.work, "home")
        os.makedirs(home, exist_ok=True)
        self.env.update({
            "HOME": home,
            "WINEPREFIX": os.path.join(self.work, "prefix"),
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "winemenubuilder.exe=d;mscoree,mshtml=",
            "DBUS_SESSION_BUS_ADDRESS": "disabled:",
        })
        self.env.pop("WINESERVER", None)

    def wine(self, *args, timeout=120):
        """Runs a Windows program to its end and returns its output. The
        output goes through a file: Wine's own processes that a first
        program starts (the server, the desktop) inherit a pipe and would
        keep it open long after the program ended."""
        out_path = os.path.join(self.work, "wine.out")
        with open(out_path, "w") as out:
            done = subprocess.run(["wine", *args], env=self.env, stdout=out,
                                  stderr=subprocess.DEVNULL, timeout=timeout)
        with open(out_path, encoding="utf-8", errors="replace") as f:
            done.stdout = f.read()
        return done

    def windows(self):
        out = self.wine(self.args.lister, timeout=60).stdout
        found = []
        for line in out.splitlines():
            head, _, text = line.partition("\t")
            fields = head.split(" ")
            if fields[0] == "W" and len(fields) >= 8:
                found.append(Window(fields, text))
            elif fields[0] == "C" and len(fields) >= 9 and found:
                found[-1].children.append(Child(fields, text))
        return found

    def window(self, title=None, cls=None, containing=None):
        for w in self.windows():
            if title is not None and w.title != title:
                continue
            if cls is not None and w.cls != cls:
                continue
            if containing is not None and containing not in w.text():
                continue
            return w
        return None

    def click(self, x, y):
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"],
                       env=self.env, check=True)

    def press(self, control):
        self.click(*control.centre())

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True)
        for p in reversed(self.procs):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()


def box_with(session, text, timeout=90):
    return wait_for(f'the box "{text}"',
                    lambda: session.window(cls="#32770", containing=text), timeout)


def answer(session, box, button):
    control = box.child(text=button, cls="Button")
    if control is None:
        raise Failure(f'no button "{button}" on the box "{box.text()}"')
    session.press(control)
    wait_for(f'the box "{box.text()}" to close',
             lambda: all(w.hwnd != box.hwnd for w in session.windows()), 30)


def expect(condition, text):
    if not condition:
        raise Failure(text)
    log("ok: " + text)


def anchor(main):
    return main.x + 75, main.y + main.h // 2


def run(args):
    s = Session(args)
    if os.path.exists(s.work):
        shutil.rmtree(s.work)
    os.makedirs(s.work)
    user = os.environ.get("USER") or subprocess.run(["id", "-un"], capture_output=True,
                                                    text=True).stdout.strip()
    app_dir = APP_DIR.format(user=user)
    try:
        s.start_display()
        s.wine_env()
        log("new Wine prefix")
        subprocess.run(["wineboot", "-i"], env=s.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=180)
        # One server for the whole session, so that no program's output
        # stays held by a server it happened to start.
        subprocess.run(["wineserver", "-p"], env=s.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

        log("silent install")
        s.wine(os.path.join(args.bin, "qx_update-setup.exe"), "/S")
        installed = os.path.join(s.env["WINEPREFIX"], "drive_c", "users", user, "AppData",
                                 "Local", "Programs", "QX Update")
        # The installer's exit code says nothing under Wine: look at the files.
        wait_for("the installed files", lambda: all(
            os.path.isfile(os.path.join(installed, f)) for f in
            ("qx_update.exe", "instructions.pdf", "loadupdate.wmv", "checkupdate.wmv",
             "applyupdate.wmv", "uninstall.exe")), 60)
        expect(True, "the installer put the utility, its guide and videos in " + app_dir)
        run_key = s.wine("reg", "query", r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run",
                         "/v", "QXUpdate").stdout
        expect(app_dir.lower() + r"\qx_update.exe" in run_key.lower(),
               "it starts at log-on (HKCU Run)")
        menu = os.path.join(s.env["WINEPREFIX"], "drive_c", "users", user, "AppData", "Roaming",
                            "Microsoft", "Windows", "Start Menu", "Programs", "QX Update",
                            "QX Update.lnk")
        expect(os.path.isfile(menu), "a Start-menu entry")

        log("demo store and update server")
        demo = os.path.join(s.work, "demo")
        subprocess.run([PYTHON, os.path.join(args.source, "demo", "make_demo.py"), "--out", demo,
                        "--utility", os.path.join(installed, "qx_update.exe"),
                        "--pos-version", "2.9.6", "--sys-type", "1"],
                       check=True, capture_output=True)
        vintaro = os.path.join(s.env["WINEPREFIX"], "drive_c", "vintaro")
        shutil.copytree(os.path.join(demo, "prefix", "drive_c", "vintaro"), vintaro)
        port_file = os.path.join(demo, "server.port")
        s.procs.append(subprocess.Popen(
            [PYTHON, os.path.join(args.source, "demo", "demo_ftp_server.py"),
             "--update-root", os.path.join(demo, "server", "update"),
             "--upload-root", os.path.join(demo, "server", "upload"),
             "--port-file", port_file, "--port", "0", "--log", os.path.join(demo, "server.log")],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        wait_for("the demo server", lambda: os.path.exists(port_file) and
                 os.path.getsize(port_file) > 0, 30)
        with open(port_file) as f:
            s.env["QX_UPDATE_SERVER"] = "127.0.0.1:" + f.read().strip()

        log("start the installed utility")
        exe = app_dir + r"\qx_update.exe"
        first = subprocess.Popen(["wine", exe], env=s.env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        s.procs.append(first)
        main = wait_for("the main window", lambda: s.window(cls="Tmain_frm"), 90)
        expect(main.title == "QX Updater ver " + args.version,
               f'the caption is "QX Updater ver {args.version}"')
        offer = box_with(s, "Patch is available Version 300")
        main = s.window(cls="Tmain_frm")
        expect((main.x, main.y) == (SCREEN[0] - main.w - 25, SCREEN[1] - main.h - 50),
               "the window sits at the lower right of the screen")
        banner = main.child(cid=1003)
        expect(banner is not None and banner.text == "Local Liquor Version 296 Web Version 300",
               'the banner reads "Local Liquor Version 296 Web Version 300"')
        notes = main.child(cid=1012)
        expect(notes is not None and notes.visible and "Version 3.0.0" in notes.text,
               "the release notes of 3.0.0 are shown")
        answer(s, offer, "OK")

        log("Apply Patch")
        s.press(main.child(cid=1008))
        today = datetime.date.today().weekday()
        if today in (4, 5, 6):  # Friday, Saturday, Sunday: the support code first
            warn = box_with(s, "It is not advised to run updates on Friday")
            answer(s, warn, "OK")
            prompt = wait_for("the override prompt",
                              lambda: s.window(title="Weekend Override"), 60)
            field = prompt.child(cls="Edit")
            s.press(field)
            subprocess.run(["xdotool", "type", "--delay", "50", "QRT#7364"], env=s.env,
                           check=True)
            wait_for("the code in the field", lambda: (lambda p: p is not None and p.child(
                cls="Edit").text == "QRT#7364")(s.window(title="Weekend Override")), 30)
            s.press(prompt.child(text="OK", cls="Button"))
            log("ok: the weekend warning, and the support code typed into its prompt")
        question = box_with(s, "Apply the update now?", 180)
        main = s.window(cls="Tmain_frm")
        expect((question.x, question.y) == anchor(main),
               "the download question opens at the dialog anchor")
        answer(s, question, "&Yes")
        all_out = box_with(s, "Be sure ALL machines are out of Vintaro.")
        answer(s, all_out, "OK")
        done = box_with(s, "The Patch is complete", 180)
        expect((done.x, done.y) == anchor(s.window(cls="Tmain_frm")),
               "the completion box opens at the dialog anchor")
        answer(s, done, "OK")

        with zipfile.ZipFile(os.path.join(demo, "server", "update", "version300.zip")) as z:
            names = [n for n in z.namelist() if not n.endswith("/")]
            for name in names:
                target = os.path.join(s.env["WINEPREFIX"], "drive_c", *name.split("/"))
                with open(target, "rb") as f:
                    if f.read() != z.read(name):
                        raise Failure(f"{name} in c:\\ differs from the archive's")
        expect(bool(names), f"the {len(names)} files of the update landed in c:\\vintaro")

        wait_for("the window to fade into the tray",
                 lambda: s.window(cls="Tmain_frm") is None, 60)
        log("second start")
        second = subprocess.run(["wine", exe], env=s.env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, timeout=120)
        expect(second.returncode == 0, "the second start ends by itself")
        main = wait_for("the window back", lambda: s.window(cls="Tmain_frm"), 60)
        expect(first.poll() is None, "the first instance still runs")

        log("Quit")
        s.press(main.child(cid=1011))
        close = box_with(s, "Close QX Updater, Are you sure")
        expect((close.x, close.y) == anchor(main), "the quit question opens at the dialog anchor")
        answer(s, close, "&Yes")
        wait_for("the utility to end", lambda: first.poll() is not None, 60)
        expect(True, "the utility ended after Quit")
        return 0
    except Failure as e:
        log("FAILED: " + str(e))
        try:
            for w in s.windows():
                log(f"  window {w.cls} '{w.title}' at {w.x},{w.y}: {w.text()[:200]!r}")
            shot = os.path.join(s.work, "failure.png")
            subprocess.run(["import", "-window", "root", shot], env=s.env, capture_output=True)
            log("  screen: " + shot)
        except Exception:  # the report of a failure must not hide it
            pass
        return 1
    finally:
        s.stop()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--bin", required=True)
    p.add_argument("--lister", required=True, help="window_list.exe")
    p.add_argument("--source", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--version", required=True)
    args = p.parse_args()
    args.bin = os.path.abspath(args.bin)
    args.source = os.path.abspath(args.source)
    args.lister = os.path.abspath(args.lister)
    sys.exit(run(args))


if __name__ == "__main__":
    main()
