#!/usr/bin/python3
"""A local FTP server for the tests and the benchmarks (pyftpdlib).

Two accounts, each with its own login folder: the customer-update account
(read only, as on the vendor's server) and the data-upload account (may
store files). It listens on 127.0.0.1 on a port the system picks and
writes that port into --port-file once it accepts connections.

Every command the server receives is appended to --command-log as
"<user> <COMMAND> <argument>" (the password is never written), so tests can
see which account logged on and which data-connection mode was used.

Faults for the tests: --fault-file names a text file read at every
command; each line is "<remote name> <kind>":
  drop     the server sends half of the file, then closes the data
           connection and answers 426
  short    the server sends half of the file, closes the data connection
           and answers 226 as if the transfer had completed
  stall    the server sends half of the file, then sends nothing more while
           keeping the data connection open (for up to 60 s)
  trickle  the server sends the file at 2 bytes per second
  noreply  the server sends the whole file and closes the data connection,
           but never sends the final reply (226) on the control connection
  crcrlf   in ASCII mode the server puts its own CR before every LF, also
           where the file has one already (a CRLF file arrives as CR CR LF)
  nosize   the server does not tell the file's size (SIZE is refused)
  negsize  SIZE is answered "213 -5"
  hugesize SIZE is answered with a size no file has (thirty nines)
A name may have several lines: a size fault and a content fault together
(nosize and short: a cut transfer of a file whose size is not told).
Lines whose name is "*" concern the whole server:
  * noquit   QUIT is never answered and the connection stays open
  * list450  a listing of a name that is not there is answered 450 (not 550)
  * list450late  ... the same, but only after an empty listing has been sent
           on a data connection (where 226 would end it)
A missing fault file means no faults.

--transfer-log: every transfer the server ends is appended as
"<command> <name> <bytes sent or received> <complete|incomplete>".

--parent-pid: the server ends by itself once that process is gone, so a
test program that crashes leaves no server behind. --exit-at-end-of-input
does the same for a caller that cannot be named by a process id (a Windows
test program under Wine): the server ends when its standard input ends.
--log-file: where the server's own messages go (instead of the caller's
output).
"""
import argparse
import io
import logging
import os
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import ThreadedFTPServer

STALL_SECONDS = 60
# trickle: one byte every half second.
TRICKLE_PAUSE = 0.5
FILE_FAULTS = ("drop", "short", "stall", "trickle", "crcrlf")


def read_faults(path):
    """Each name's set of fault kinds."""
    faults = {}
    if not path:
        return faults
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                parts = line.split()
                if len(parts) == 2:
                    faults.setdefault(parts[0], set()).add(parts[1])
    except OSError:
        pass
    return faults


def file_fault(kinds):
    """The one fault of a file's content among `kinds`, or None."""
    for kind in FILE_FAULTS:
        if kind in kinds:
            return kind
    return None


class FaultyFile(io.RawIOBase):
    """A file whose content ends early in one of the ways listed above.
    It has no fileno(), so the server sends it with plain send() calls
    and the fault takes effect."""

    def __init__(self, real, kind):
        super().__init__()
        self._real = real
        self._kind = kind
        self.name = real.name
        size = os.fstat(real.fileno()).st_size
        self._limit = size if kind in ("trickle", "crcrlf") else max(1, size // 2)
        self._sent = 0

    def readable(self):
        return True

    def read(self, size=-1):
        if self._kind == "trickle" and self._sent < self._limit:
            time.sleep(TRICKLE_PAUSE)
            size = 1
        if self._kind == "crcrlf":
            return self._real.read(size).replace(b"\n", b"\r\n")
        if self._sent >= self._limit:
            if self._kind == "drop":
                raise OSError(5, "connection dropped by the test server")
            if self._kind == "stall":
                time.sleep(STALL_SECONDS)
                raise OSError(5, "stalled transfer given up")
            return b""
        want = self._limit - self._sent
        if size is not None and size >= 0:
            want = min(want, size)
        data = self._real.read(want)
        self._sent += len(data)
        return data

    def seek(self, offset, whence=0):
        return self._real.seek(offset, whence)

    def tell(self):
        return self._real.tell()

    def close(self):
        self._real.close()
        super().close()


def make_filesystem(fault_file):
    class FaultFS(AbstractedFS):
        def open(self, filename, mode):
            f = super().open(filename, mode)
            if "r" in mode:
                kind = file_fault(read_faults(fault_file).get(os.path.basename(filename), ()))
                if kind == "crcrlf" and self.cmd_channel._current_type != "a":
                    kind = None
                if kind in FILE_FAULTS:
                    return FaultyFile(f, kind)
            return f

    return FaultFS


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port-file", required=True)
    p.add_argument("--update-user", required=True)
    p.add_argument("--update-password", required=True)
    p.add_argument("--update-root", required=True)
    p.add_argument("--upload-user", required=True)
    p.add_argument("--upload-password", required=True)
    p.add_argument("--upload-root", required=True)
    p.add_argument("--passive-ports", default="")
    p.add_argument("--command-log", default="")
    p.add_argument("--fault-file", default="")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--parent-pid", type=int, default=0)
    p.add_argument("--exit-at-end-of-input", action="store_true")
    p.add_argument("--log-file", default="")
    p.add_argument("--transfer-log", default="")
    args = p.parse_args()

    if args.log_file:
        log = os.open(args.log_file, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)
        os.dup2(log, 1)
        os.dup2(log, 2)
        os.close(log)
    if args.parent_pid:
        def watch_parent():
            while True:
                time.sleep(0.5)
                try:
                    os.kill(args.parent_pid, 0)
                except ProcessLookupError:
                    os._exit(0)
        threading.Thread(target=watch_parent, daemon=True).start()

    if args.exit_at_end_of_input:
        def watch_input():
            # Wine hands the descriptor over non-blocking.
            os.set_blocking(0, True)
            while True:
                try:
                    if not os.read(0, 4096):
                        break
                except InterruptedError:
                    continue
                except OSError:
                    break
            os._exit(0)
        threading.Thread(target=watch_input, daemon=True).start()

    authorizer = DummyAuthorizer()
    # Customer-update account: list and read only.
    authorizer.add_user(args.update_user, args.update_password, args.update_root, perm="elr")
    # Data-upload account: list, read and store.
    authorizer.add_user(args.upload_user, args.upload_password, args.upload_root, perm="elrw")

    log_lock = threading.Lock()
    log_path = args.command_log
    transfer_log = args.transfer_log

    def faults_of(name):
        return read_faults(args.fault_file).get(name, set())

    class Handler(FTPHandler):
        _retr_name = None

        def pre_process_command(self, line, cmd, arg):
            if log_path:
                shown = "******" if cmd == "PASS" else (arg or "")
                with log_lock, open(log_path, "a", encoding="utf-8") as f:
                    f.write("%s %s %s\n" % (self.username or "-", cmd, shown))
            return super().pre_process_command(line, cmd, arg)

        def ftp_RETR(self, file):
            self._retr_name = os.path.basename(file)
            return super().ftp_RETR(file)

        def ftp_SIZE(self, path):
            # As a server without the command answers: a 550 would say the
            # file is not there.
            faults = faults_of(os.path.basename(path))
            if "nosize" in faults:
                self.respond("502 Command not implemented.")
                return
            if "negsize" in faults:
                self.respond("213 -5")
                return
            if "hugesize" in faults:
                self.respond("213 " + "9" * 30)
                return
            return super().ftp_SIZE(path)

        _late_450 = False

        def ftp_LIST(self, path):
            server_faults = faults_of("*")
            if "list450" in server_faults and not os.path.exists(path):
                self.respond("450 No files found.")
                return
            if "list450late" in server_faults and not os.path.exists(path):
                self._late_450 = True
                self.push_dtp_data(b"", cmd="LIST")
                return
            return super().ftp_LIST(path)

        def ftp_QUIT(self, line):
            if "noquit" in faults_of("*"):
                return
            return super().ftp_QUIT(line)

        def respond(self, resp, logfun=logging.debug):
            if resp.startswith("226") and self._late_450:
                self._late_450 = False
                resp = "450 No files found."
            if (resp.startswith("226") and self._retr_name is not None
                    and "noreply" in faults_of(self._retr_name)):
                self._retr_name = None
                return
            return super().respond(resp, logfun)

        def log_transfer(self, cmd, filename, receive, completed, elapsed, bytes):
            if transfer_log:
                with log_lock, open(transfer_log, "a", encoding="utf-8") as f:
                    f.write("%s %s %d %s\n" % (cmd, os.path.basename(filename), bytes,
                                               "complete" if completed else "incomplete"))
            return super().log_transfer(cmd, filename, receive, completed, elapsed, bytes)

    Handler.authorizer = authorizer
    Handler.abstracted_fs = make_filesystem(args.fault_file)
    Handler.auth_failed_timeout = 0.05
    Handler.banner = "QX test server ready."
    if args.passive_ports:
        first, last = (int(x) for x in args.passive_ports.split("-"))
        Handler.passive_ports = range(first, last + 1)

    server = ThreadedFTPServer(("127.0.0.1", args.port), Handler)
    port = server.address[1]
    tmp = args.port_file + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write("%d\n" % port)
    os.replace(tmp, args.port_file)
    try:
        server.serve_forever(handle_exit=True)
    finally:
        server.close_all()


if __name__ == "__main__":
    logging.basicConfig(level=logging.WARNING, stream=sys.stderr)
    main()
