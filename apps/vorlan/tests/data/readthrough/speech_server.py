#!/usr/bin/env python3
"""A stand-in for the speech service over HTTPS, for the client's tests.

Usage: speech_server.py CERT KEY ROUTES LOG

ROUTES is a JSON object mapping "METHOD /path?query" to a list of answers, given in turn (the
last one again once the list is used up):
  {"status": 200, "body": "text", "delay": 0.0, "close": false}
"body_hex" gives a binary body instead of "body"; "close" drops the connection without an answer;
"delay" waits that many seconds first; "cut" announces the whole body but sends only that many
bytes of it before dropping the connection. "@BASE@" in a body stands for the server's own origin,
"https://127.0.0.1:{port}". A request with no route gets 404.
Each request is appended to LOG as one JSON line: method, path, headers, body.
The port is printed on the first line of standard output once the server listens.
"""
import http.server
import json
import ssl
import sys
import time

cert, key, routes_file, log_file = sys.argv[1:5]
with open(routes_file, encoding="utf-8") as f:
    routes = json.load(f)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
        with open(log_file, "a", encoding="utf-8") as f:
            f.write(json.dumps({"method": self.command, "path": self.path,
                                "headers": dict(self.headers.items()), "body": body}) + "\n")
        answers = routes.get(self.command + " " + self.path)
        if answers:
            route = answers.pop(0) if len(answers) > 1 else answers[0]
        else:
            route = {"status": 404, "body": ""}
        time.sleep(route.get("delay", 0))
        if route.get("close"):
            self.close_connection = True
            self.connection.shutdown(2)
            return
        data = bytes.fromhex(route["body_hex"]) if "body_hex" in route else \
            route.get("body", "").encode("utf-8")
        data = data.replace(b"@BASE@", ("https://127.0.0.1:%d" % server.server_address[1]).encode())
        self.send_response(route.get("status", 200))
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if "cut" in route:
            self.wfile.write(data[:int(route["cut"])])
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(2)
            return
        self.wfile.write(data)

    do_GET = answer
    do_POST = answer


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
