#!/usr/bin/env python3
"""HTTP(S) peer for the communications library's tests.

Binds HOST on a free port, writes the port into PORT_FILE and serves until
it is terminated. With --cert/--key it speaks TLS. Every request is recorded
whole (request line, headers, blank line, body) into DIR/last_request.bin.

Built-in paths: /ok, /404, /500, /empty, /garbage, /slow, /stall, /hang,
/auth (Basic user:pass), /echo, /redirect (to --redirect-target),
/loop/N (N redirects). Any other path is answered from DIR/routes: lines
"PREFIX<TAB>STATUS<TAB>BODYFILE[<TAB>CONTENT-TYPE[<TAB>HEX]]": the first
line whose prefix starts the path (and whose HEX bytes, when given, occur in
the request body) answers; the file is reread on every request.
"""
import argparse
import base64
import os
import socket
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, fmt, *args):
        pass

    def _record(self, body):
        head = self.requestline + "\r\n"
        for k, v in self.headers.items():
            head += "%s: %s\r\n" % (k, v)
        raw = head.encode("latin-1", "replace") + b"\r\n" + body
        path = os.path.join(self.server.dir, "last_request.bin")
        # One file per serving thread: requests served at once must not
        # move each other's half-written record.
        tmp = "%s.%d.tmp" % (path, threading.get_ident())
        with open(tmp, "wb") as f:
            f.write(raw)
        os.replace(tmp, path)
        return raw

    def _send(self, status, body, ctype="text/plain", extra=None):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        for k, v in (extra or []):
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def _handle(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        raw = self._record(body)
        p = self.path.split("?", 1)[0]
        if p == "/ok":
            return self._send(200, b"hello world")
        if p == "/404":
            return self._send(404, b"not found")
        if p == "/500":
            return self._send(500, b"server error")
        if p == "/empty":
            return self._send(200, b"")
        if p == "/garbage":
            self.wfile.write(b"\x00\x01\x02 this is no HTTP \xff\xfe\r\n\r\n")
            self.close_connection = True
            return
        if p == "/slow":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"a" * 500)
            self.wfile.flush()
            time.sleep(0.3)
            self.wfile.write(b"b" * 500)
            return
        if p == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"x" * 10)
            self.wfile.flush()
            time.sleep(60)
            return
        if p == "/hang":
            time.sleep(60)
            return
        if p == "/auth":
            expected = "Basic " + base64.b64encode(b"user:pass").decode()
            if self.headers.get("Authorization") == expected:
                return self._send(200, b"welcome")
            return self._send(401, b"who are you", extra=[("WWW-Authenticate", 'Basic realm="t"')])
        if p == "/echo":
            return self._send(200, raw, "application/octet-stream")
        if p == "/redirect":
            return self._send(302, b"", extra=[("Location", self.server.redirect_target)])
        if p.startswith("/loop/"):
            n = int(p[len("/loop/"):] or "0")
            if n <= 0:
                return self._send(200, b"end of loop")
            return self._send(302, b"", extra=[("Location", "/loop/%d" % (n - 1))])
        routes = os.path.join(self.server.dir, "routes")
        if os.path.exists(routes):
            with open(routes, "r", encoding="utf-8") as f:
                for line in f:
                    parts = line.rstrip("\n").split("\t")
                    if len(parts) < 3 or not self.path.startswith(parts[0]):
                        continue
                    if len(parts) > 4 and parts[4] and bytes.fromhex(parts[4]) not in body:
                        continue
                    with open(parts[2], "rb") as bf:
                        data = bf.read()
                    ctype = parts[3] if len(parts) > 3 else "application/octet-stream"
                    return self._send(int(parts[1]), data, ctype)
        return self._send(404, b"no route")

    def do_GET(self):
        self._handle()

    def do_POST(self):
        self._handle()


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def finish_request(self, request, client_address):
        if self.ctx is not None:
            try:
                request.settimeout(10)
                request = self.ctx.wrap_socket(request, server_side=True)
                request.settimeout(None)
            except (ssl.SSLError, OSError):
                return
        self.RequestHandlerClass(request, client_address, self)


class Server6(Server):
    address_family = socket.AF_INET6


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--port-file", required=True)
    ap.add_argument("--dir", required=True)
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--redirect-target", default="")
    a = ap.parse_args()
    cls = Server6 if ":" in a.host else Server
    srv = cls((a.host, a.port), Handler)
    srv.dir = a.dir
    srv.redirect_target = a.redirect_target
    srv.ctx = None
    if a.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(a.cert, a.key)
        srv.ctx = ctx
    tmp = a.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(srv.server_address[1]))
    os.replace(tmp, a.port_file)
    try:
        srv.serve_forever(poll_interval=0.1)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
