#!/usr/bin/python3
"""The demo update server: a real FTP server (pyftpdlib) on 127.0.0.1 with
the update server's two accounts, each in its own login folder.

  demo_ftp_server.py --update-root DIR --upload-root DIR --port-file FILE
                     [--port N] [--log FILE]
                     [--update-user U] [--upload-user U]

The customer-update account may list and read; the data-upload account may
also store. The port (0: the system picks one) is written to --port-file
once the server accepts connections. --log gets one line per transfer and
log-on, so a person can follow what the utility did. Ends on SIGTERM or
SIGINT.
"""
import argparse
import logging
import os
import signal
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

# The program's fixed passwords for the two accounts.
UPDATE_PASSWORD = "8157#RxP$"
UPLOAD_PASSWORD = "KpT_UpGrAdE&"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--update-root", required=True)
    p.add_argument("--upload-root", required=True)
    p.add_argument("--port-file", required=True)
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--log", default="")
    p.add_argument("--update-user", default="customer@vintaro.example")
    p.add_argument("--upload-user", default="upload@vintaro.example")
    args = p.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.update_user, UPDATE_PASSWORD, args.update_root, perm="elr")
    authorizer.add_user(args.upload_user, UPLOAD_PASSWORD, args.upload_root, perm="elrw")

    log = open(args.log, "a", encoding="utf-8", buffering=1) if args.log else None

    def note(handler, text):
        if log:
            log.write("%s %s %s\n" % (time.strftime("%H:%M:%S"), handler.username or "-", text))

    class Handler(FTPHandler):
        def on_login(self, username):
            note(self, "logged on")

        def on_login_failed(self, username, password):
            note(self, "log-on refused for %s" % username)

        def on_logout(self, username):
            note(self, "logged off")

        def on_file_sent(self, file):
            note(self, "sent %s (%d bytes)" % (os.path.basename(file), os.path.getsize(file)))

        def on_file_received(self, file):
            note(self, "received %s (%d bytes)" % (os.path.basename(file), os.path.getsize(file)))

        def on_incomplete_file_sent(self, file):
            note(self, "transfer of %s broken off" % os.path.basename(file))

    Handler.authorizer = authorizer
    Handler.banner = "Vintaro POS demo update server ready."
    Handler.auth_failed_timeout = 0.2

    server = FTPServer(("127.0.0.1", args.port), Handler)
    tmp = args.port_file + ".tmp"
    with open(tmp, "w", encoding="ascii") as f:
        f.write("%d\n" % server.address[1])
    os.replace(tmp, args.port_file)

    def stop(signum, frame):
        server.close_all()
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    logging.basicConfig(level=logging.WARNING, stream=sys.stderr)
    main()
