#!/usr/bin/env python3
"""A small OAuth 2.0 authorization server for the browser sign-in tests, on 127.0.0.1.

  oauth_server.py PORTFILE [ACCESS_LIFETIME_S]

Writes its port to PORTFILE once it listens. Endpoints:
  GET  /authorize   checks client_id, redirect_uri (loopback), S256 code_challenge and a state, and
                    sends the browser back to redirect_uri with a code and the same state; the user
                    is the login_hint
  POST /token       authorization_code (checks the PKCE verifier, redirect_uri, client_id, one use)
                    and refresh_token grants; a revoked refresh token gets 400 invalid_grant
  POST /introspect  RFC 7662 for Dovecot: {"active": true, "email": user} for a live access token
  POST /admin/revoke     revokes every refresh token
  POST /admin/expire     ends every access token now
  GET  /admin/stats      counts of the grants, as JSON
  GET  /admin/tokens     every access and refresh token issued so far, as JSON lists, so that a
                         test can look for them where they must not be
"""
import base64, hashlib, json, secrets, sys, threading, time, urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

CLIENT_ID = "lorvu-test-client"
LIFETIME = int(sys.argv[2]) if len(sys.argv) > 2 else 3600
lock = threading.Lock()
codes = {}     # code -> (challenge, redirect_uri, user)
access = {}    # token -> (user, expires_at)
refresh = {}   # token -> user
issued = {"access": [], "refresh": []}
stats = {"authorize": 0, "code": 0, "refresh": 0, "refused": 0, "introspect": 0}


def s256(verifier):
    return base64.urlsafe_b64encode(hashlib.sha256(verifier.encode()).digest()).rstrip(b"=").decode()


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def reply(self, status, body, headers=None):
        data = json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        for k, v in (headers or {}).items():
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(data)

    def form(self):
        n = int(self.headers.get("Content-Length", "0"))
        return {k: v[0] for k, v in urllib.parse.parse_qs(self.rfile.read(n).decode()).items()}

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        q = {k: v[0] for k, v in urllib.parse.parse_qs(url.query).items()}
        if url.path == "/admin/stats":
            with lock:
                return self.reply(200, stats)
        if url.path == "/admin/tokens":
            with lock:
                return self.reply(200, issued)
        if url.path != "/authorize":
            return self.reply(404, {"error": "not_found"})
        redirect = q.get("redirect_uri", "")
        ok = (q.get("client_id") == CLIENT_ID and q.get("response_type") == "code"
              and redirect.startswith("http://127.0.0.1:") and q.get("code_challenge_method") == "S256"
              and len(q.get("code_challenge", "")) == 43 and len(q.get("state", "")) >= 16)
        if not ok:
            return self.reply(400, {"error": "invalid_request"})
        code = secrets.token_urlsafe(24)
        with lock:
            stats["authorize"] += 1
            codes[code] = (q["code_challenge"], redirect, q.get("login_hint", "user@example.test"))
        target = redirect + "?" + urllib.parse.urlencode({"code": code, "state": q["state"]})
        self.send_response(302)
        self.send_header("Location", target)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def issue(self, user, with_refresh):
        token = secrets.token_urlsafe(32)
        body = {"access_token": token, "token_type": "Bearer", "expires_in": LIFETIME}
        with lock:
            access[token] = (user, time.time() + LIFETIME)
            issued["access"].append(token)
            if with_refresh:
                r = secrets.token_urlsafe(32)
                refresh[r] = user
                issued["refresh"].append(r)
                body["refresh_token"] = r
        return self.reply(200, body)

    def do_POST(self):
        f = self.form()
        if self.path == "/admin/revoke":
            with lock:
                refresh.clear()
            return self.reply(200, {})
        if self.path == "/admin/expire":
            with lock:
                for t in access:
                    access[t] = (access[t][0], 0)
            return self.reply(200, {})
        if self.path == "/introspect":
            with lock:
                stats["introspect"] += 1
                user, until = access.get(f.get("token", ""), (None, 0))
            if user and until > time.time():
                return self.reply(200, {"active": True, "email": user})
            return self.reply(200, {"active": False})
        if self.path != "/token":
            return self.reply(404, {"error": "not_found"})
        if f.get("client_id") != CLIENT_ID:
            return self.reply(401, {"error": "invalid_client"})
        if f.get("grant_type") == "authorization_code":
            with lock:
                entry = codes.pop(f.get("code", ""), None)
            if (not entry or entry[1] != f.get("redirect_uri")
                    or s256(f.get("code_verifier", "")) != entry[0]):
                with lock:
                    stats["refused"] += 1
                return self.reply(400, {"error": "invalid_grant"})
            with lock:
                stats["code"] += 1
            return self.issue(entry[2], True)
        if f.get("grant_type") == "refresh_token":
            with lock:
                user = refresh.get(f.get("refresh_token", ""))
                stats["refresh" if user else "refused"] += 1
            if not user:
                return self.reply(400, {"error": "invalid_grant", "error_description": "revoked"})
            return self.issue(user, False)
        return self.reply(400, {"error": "unsupported_grant_type"})


srv = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
with open(sys.argv[1] + ".tmp", "w") as out:
    out.write(str(srv.server_address[1]))
import os
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
srv.serve_forever()
