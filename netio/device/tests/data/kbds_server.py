#!/usr/bin/env python3
"""The device web service's attribute query for the identification tests.

Serves plain HTTP on ADDRESS:0, prints "PORT <n>", and answers
GET /get-printer-attributes?... with an XML document the first --good
times, 500 afterwards. Every request is counted in --count-file. With
--drip the answer announces the document and sends it one byte a second.
"""
import argparse
import http.server
import socketserver
import time

XML = (b'<?xml version="1.0" encoding="utf-8"?>\n'
       b'<ipp-attributes><printer><sys-obj-id>1.3.6.1.4.1.908.2.9</sys-obj-id>'
       b'<printer-name>web-printer</printer-name>'
       b'<printer-make-and-model>Kovra Web 9</printer-make-and-model></printer></ipp-attributes>')


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--address", default="127.0.0.1")
    ap.add_argument("--good", type=int, default=1000)
    ap.add_argument("--count-file", required=True)
    ap.add_argument("--drip", action="store_true")
    a = ap.parse_args()
    state = {"n": 0}

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            state["n"] += 1
            with open(a.count_file, "w") as f:
                f.write(str(state["n"]))
            if self.path.startswith("/get-printer-attributes?") and state["n"] <= a.good:
                body = XML
                self.send_response(200)
            else:
                body = b"no"
                self.send_response(500)
            self.send_header("Content-Type", "text/xml")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if not a.drip:
                self.wfile.write(body)
                return
            for i in range(len(body)):
                self.wfile.write(body[i:i + 1])
                self.wfile.flush()
                time.sleep(1)

        def log_message(self, *args):
            pass

    with socketserver.TCPServer((a.address, 0), Handler) as server:
        print("PORT %d" % server.server_address[1], flush=True)
        server.serve_forever()


if __name__ == "__main__":
    main()
