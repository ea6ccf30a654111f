#!/usr/bin/python3
"""Runs a command beside loopback HTTP and FTP servers, for the download tests.

  loopback_servers.py COMMAND [ARGUMENTS...]

Starts both servers on free ports of 127.0.0.1, runs the command with
LUMORA_NET_HTTP_PORT and LUMORA_NET_FTP_PORT in its environment, and exits
with the command's exit code; the servers end with this process, so none
outlives a run (the command itself is stopped after 10 minutes).

HTTP paths: /big.1 and /files/setup/big.1 (20,480 bytes), /nolength.1 (3,000
bytes, no Content-Length), /short.1 (announces 20,480 bytes, sends 5,000 and
closes), /forbidden.1 (403), /error.1 (500), /empty.1 (0 bytes); anything
else is 404. FTP: anonymous, and the user "setup" with the password
"Secret-4711"; big.1 and empty.1 under pub/setup.
"""
import http.server
import logging
import os
import socket
import socketserver
import subprocess
import sys
import tempfile
import threading

COMMAND_SECONDS = 600
BIG = bytes((i * 7 + i // 251) % 256 for i in range(20480))
NOLENGTH = bytes((i * 13) % 256 for i in range(3000))
FTP_USER, FTP_PASSWORD = "setup", "Secret-4711"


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


def start_servers(root):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer

    setup = os.path.join(root, "pub", "setup")
    os.makedirs(setup)
    for name, data in (("big.1", BIG), ("empty.1", b"")):
        with open(os.path.join(setup, name), "wb") as f:
            f.write(data)

    web = HttpServer(("127.0.0.1", 0), Handler)
    authorizer = DummyAuthorizer()
    authorizer.add_user(FTP_USER, FTP_PASSWORD, root, perm="elr")
    authorizer.add_anonymous(root)
    FTPHandler.authorizer = authorizer
    ftp = FTPServer(("127.0.0.1", 0), FTPHandler)

    threading.Thread(target=web.serve_forever, daemon=True).start()
    threading.Thread(target=ftp.serve_forever, kwargs={"handle_exit": False}, daemon=True).start()
    return web.server_address[1], ftp.address[1]


def main(command):
    if not command:
        print(__doc__, file=sys.stderr)
        return 2
    logging.disable(logging.CRITICAL)
    with tempfile.TemporaryDirectory(prefix="lumora-net-") as root:
        http_port, ftp_port = start_servers(root)
        env = dict(os.environ, LUMORA_NET_HTTP_PORT=str(http_port), LUMORA_NET_FTP_PORT=str(ftp_port))
        try:
            return subprocess.run(command, env=env, timeout=COMMAND_SECONDS).returncode
        except subprocess.TimeoutExpired:
            print("loopback_servers.py: the command did not end in time", file=sys.stderr)
            return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
