#!/usr/bin/env python3
"""A small HTTPS file server for the directory download tests.

Serves DIR over TLS with the given certificate on 127.0.0.1 and a free port, prints the port on
its first line of output, and appends the path of every request to LOG. Two extra paths:
/redirect-http and /redirect-https answer 302 to the directory file over http or https, and
/hang never answers (for the time-out)."""
import argparse, functools, http.server, ssl, sys, time

p = argparse.ArgumentParser()
p.add_argument("--dir", required=True)
p.add_argument("--cert", required=True)
p.add_argument("--key", required=True)
p.add_argument("--log", required=True)
a = p.parse_args()

FILE = "/download/lorvumailimap.txt"


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        with open(a.log, "a") as log:
            log.write(self.path + "\n")
        port = self.server.server_address[1]
        if self.path in ("/redirect-http", "/redirect-https"):
            scheme = "http" if self.path.endswith("http") else "https"
            self.send_response(302)
            self.send_header("Location", f"{scheme}://localhost:{port}{FILE}")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if self.path == "/hang":
            time.sleep(30)
            return
        super().do_GET()

    def log_message(self, *args):
        pass


srv = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=a.dir))
srv.daemon_threads = True
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(a.cert, a.key)
srv.socket = ctx.wrap_socket(srv.socket, server_side=True)
print(srv.server_address[1], flush=True)
srv.serve_forever()
