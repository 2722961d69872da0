"""An FTP server (pyftpdlib) that misbehaves as a test asks.

--size-delta N   SIZE answers the file's true size plus N (a server that lies)
--stall-after N  after N bytes of a download the whole server goes silent,
                 connections open, as a server behind a dropped link does

It logs like "python3 -m pyftpdlib -D": the commands it receives and
"starting FTP server on 127.0.0.1:<port>" once it listens.
"""

import argparse
import logging
import os
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

parser = argparse.ArgumentParser()
parser.add_argument("--root", required=True)
parser.add_argument("--user", required=True)
parser.add_argument("--password", required=True)
parser.add_argument("--size-delta", type=int, default=0)
parser.add_argument("--stall-after", type=int, default=-1)
args = parser.parse_args()


class StallingFile:
    """Gives the first bytes, then blocks the server's only thread."""

    def __init__(self, inner, limit):
        self._inner = inner
        self._left = limit

    def read(self, size=-1):
        if self._left == 0:
            while True:
                time.sleep(3600)
        if size < 0 or size > self._left:
            size = self._left
        data = self._inner.read(size)
        self._left -= len(data)
        return data

    def __getattr__(self, name):
        return getattr(self._inner, name)


class ScriptedFS(AbstractedFS):
    def open(self, filename, mode):
        inner = super().open(filename, mode)
        if args.stall_after >= 0 and "r" in mode:
            return StallingFile(inner, args.stall_after)
        return inner


class ScriptedHandler(FTPHandler):
    abstracted_fs = ScriptedFS
    use_sendfile = False  # every byte goes through the file's read()

    def ftp_SIZE(self, path):
        if not self.fs.isfile(self.fs.realpath(path)):
            self.respond("550 %s is not retrievable." % self.fs.fs2ftp(path))
            return
        self.respond("213 %d" % (os.path.getsize(path) + args.size_delta))


logging.basicConfig(level=logging.DEBUG, format="[%(levelname)s] %(message)s")
authorizer = DummyAuthorizer()
authorizer.add_user(args.user, args.password, args.root, perm="elr")
ScriptedHandler.authorizer = authorizer
server = FTPServer(("127.0.0.1", 0), ScriptedHandler)
server.serve_forever()
