#!/usr/bin/python3
"""Loopback HTTP and FTP servers for the download tests under Wine.

  loopback_servers.py start   starts both servers in the background on free
                              ports of 127.0.0.1 and returns once they listen
  loopback_servers.py stop    stops them and removes their files

The servers keep their state in C:\\lumora-net-servers of the Wine prefix
($WINEPREFIX, else ~/.wine), so each prefix has servers of its own: ports.txt
holds "http PORT" and "ftp PORT", the FTP root lies beside it. They answer
only on 127.0.0.1 and stop by themselves after 15 minutes, so none outlives a
broken run.

HTTP paths: /big.1 and /files/setup/big.1 (20,480 bytes), /nolength.1 (3,000
bytes, no Content-Length), /short.1 (announces 20,480 bytes, sends 5,000 and
closes), /forbidden.1 (403), /error.1 (500), /empty.1 (0 bytes); anything
else is 404. FTP: anonymous, and the user "setup" with the password
"Secret-4711"; the same files under pub/setup.
"""
import http.server
import os
import shutil
import signal
import socket
import socketserver
import sys
import threading
import time

LIFETIME_SECONDS = 900
BIG = bytes((i * 7 + i // 251) % 256 for i in range(20480))
NOLENGTH = bytes((i * 13) % 256 for i in range(3000))
FTP_USER, FTP_PASSWORD = "setup", "Secret-4711"


def state_dir():
    prefix = os.environ.get("WINEPREFIX") or os.path.join(os.path.expanduser("~"), ".wine")
    return os.path.join(prefix, "drive_c", "lumora-net-servers")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, length=True):
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        if length:
            self.send_header("Content-Length", str(len(body)))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.path
        if path in ("/big.1", "/files/setup/big.1"):
            self.reply(200, BIG)
        elif path == "/nolength.1":
            self.reply(200, NOLENGTH, length=False)
        elif path == "/short.1":
            self.send_response(200)
            self.send_header("Content-Length", str(len(BIG)))
            self.end_headers()
            self.wfile.write(BIG[:5000])
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
        elif path == "/forbidden.1":
            self.reply(403, b"<html>403 Forbidden</html>")
        elif path == "/error.1":
            self.reply(500, b"<html>500 Internal Server Error</html>")
        elif path == "/empty.1":
            self.reply(200, b"")
        else:
            self.reply(404, b"<!DOCTYPE html><html><body>Not found</body></html>")


class HttpServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def serve(root, ports_file):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer

    setup = os.path.join(root, "pub", "setup")
    os.makedirs(setup, exist_ok=True)
    for name, data in (("big.1", BIG), ("empty.1", b"")):
        with open(os.path.join(setup, name), "wb") as f:
            f.write(data)

    web = HttpServer(("127.0.0.1", 0), Handler)
    authorizer = DummyAuthorizer()
    authorizer.add_user(FTP_USER, FTP_PASSWORD, root, perm="elr")
    authorizer.add_anonymous(root)
    FTPHandler.authorizer = authorizer
    FTPHandler.passive_ports = None
    ftp = FTPServer(("127.0.0.1", 0), FTPHandler)

    threading.Thread(target=web.serve_forever, daemon=True).start()
    threading.Thread(target=ftp.serve_forever, kwargs={"handle_exit": False}, daemon=True).start()
    tmp = ports_file + ".tmp"
    with open(tmp, "w") as f:
        f.write("http %d\nftp %d\n" % (web.server_address[1], ftp.address[1]))
    os.replace(tmp, ports_file)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    time.sleep(LIFETIME_SECONDS)


def start():
    state = state_dir()
    shutil.rmtree(state, ignore_errors=True)
    root = os.path.join(state, "root")
    os.makedirs(root)
    ports_file = os.path.join(state, "ports.txt")
    pid = os.fork()
    if pid == 0:
        # Detached, without the caller's output pipes: the test runner waits
        # for those to close.
        os.setsid()
        devnull = os.open(os.devnull, os.O_RDWR)
        for fd in (0, 1, 2):
            os.dup2(devnull, fd)
        try:
            serve(root, ports_file)
        finally:
            os._exit(0)
    with open(os.path.join(state, "pid"), "w") as f:
        f.write(str(pid))
    deadline = time.time() + 20
    while not os.path.exists(ports_file):
        if time.time() > deadline or os.waitpid(pid, os.WNOHANG) != (0, 0):
            print("the loopback servers did not start", file=sys.stderr)
            return 1
        time.sleep(0.05)
    print(open(ports_file).read().strip())
    return 0


def stop():
    state = state_dir()
    try:
        pid = int(open(os.path.join(state, "pid")).read())
    except (OSError, ValueError):
        return 0
    try:
        os.kill(pid, signal.SIGTERM)
        deadline = time.time() + 10
        while time.time() < deadline:
            os.kill(pid, 0)
            time.sleep(0.05)
    except ProcessLookupError:
        pass
    shutil.rmtree(state, ignore_errors=True)
    return 0


if __name__ == "__main__":
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "start":
        sys.exit(start())
    if command == "stop":
        sys.exit(stop())
    print(__doc__, file=sys.stderr)
    sys.exit(2)
