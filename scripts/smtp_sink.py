#!/usr/bin/python3
"""A local SMTP server for the e-mail tests, the benchmark and the demo.

    smtp_sink.py --dir OUT [--mode plain|starttls|tls] [--cert C --key K]
                 [--user U --password P] [--port N] [--mute] [--summary-only | --eml-only]

Listens on 127.0.0.1 (a free port unless --port), prints "PORT <n>" on standard output once it
accepts connections, and runs until it is killed. Each message it accepts is written to OUT as
NNNN.eml (the bytes as received) and NNNN.json: the envelope, the headers and the parts as
Python's own e-mail parser reads them, so the tests assert on what a mail program would see.
With --user and --password the server offers AUTH LOGIN and PLAIN and accepts only that pair.
--mute accepts connections and never says anything (time-out tests). --summary-only writes no
.eml and only the envelope and sizes in the .json (the benchmark, which sends hundreds of MB);
--eml-only writes the .eml alone (the demo's mailbox, files any mail program opens).
"""
import argparse
import asyncio
import base64
import json
import logging
import os
import socket
import ssl
import sys
import threading
import warnings
from email import policy
from email.parser import BytesParser

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def addresses(header):
    if header is None:
        return None
    return [[a.display_name, a.addr_spec] for a in header.addresses]


def describe(raw, envelope, summary_only):
    out = {
        "envelope_from": envelope.mail_from,
        "envelope_rcpt": list(envelope.rcpt_tos),
        "size": len(raw),
        "eight_bit": any(b > 127 for b in raw),
        "max_line": max((len(l) for l in raw.split(b"\r\n")), default=0),
        "bare_lf": raw.replace(b"\r\n", b"").count(b"\n"),
    }
    if summary_only:
        return out
    msg = BytesParser(policy=policy.default).parsebytes(raw)
    out["headers"] = [[k, str(v)] for k, v in msg.items()]
    out["raw_headers"] = [[k, v] for k, v in msg.raw_items()]
    for name in ("from", "to", "cc", "bcc", "reply-to"):
        out[name] = addresses(msg[name])
    parts = []
    for part in msg.walk():
        if part.is_multipart():
            continue
        payload = part.get_payload(decode=True) or b""
        parts.append({
            "content_type": part.get_content_type(),
            "charset": part.get_content_charset(),
            "cte": part.get("Content-Transfer-Encoding"),
            "disposition": part.get_content_disposition(),
            "filename": part.get_filename(),
            "payload_b64": base64.b64encode(payload).decode("ascii"),
        })
    out["content_type"] = msg.get_content_type()
    out["parts"] = parts
    return out


class Sink:
    def __init__(self, folder, summary_only, eml_only):
        self.folder = folder
        self.summary_only = summary_only
        self.eml_only = eml_only
        # Numbering goes on after the messages already in the folder, so a restarted demo keeps
        # the mail of its earlier runs.
        self.count = max((int(f[:4]) for f in os.listdir(folder)
                          if f[:4].isdigit() and f.endswith((".eml", ".json"))), default=0)
        self.lock = threading.Lock()

    async def handle_DATA(self, server, session, envelope):
        raw = envelope.original_content
        with self.lock:
            self.count += 1
            n = self.count
        base = os.path.join(self.folder, "%04d" % n)
        if not self.summary_only:
            with open(base + ".eml.tmp", "wb") as f:
                f.write(raw)
            os.rename(base + ".eml.tmp", base + ".eml")
        if self.eml_only:
            return "250 Message accepted for delivery"
        with open(base + ".json.tmp", "w", encoding="utf-8") as f:
            json.dump(describe(raw, envelope, self.summary_only), f, ensure_ascii=False)
        os.rename(base + ".json.tmp", base + ".json")
        return "250 Message accepted for delivery"


class Authenticator:
    def __init__(self, user, password):
        self.user = user.encode()
        self.password = password.encode()

    def __call__(self, server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == self.user and
              auth_data.password == self.password)
        return AuthResult(success=ok, handled=False)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def mute(port):
    srv = socket.socket()
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", port))
    srv.listen(16)
    print("PORT %d" % srv.getsockname()[1], flush=True)
    held = []
    while True:
        conn, _ = srv.accept()
        held.append(conn)  # never answered, never closed


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--dir", required=True)
    p.add_argument("--mode", choices=("plain", "starttls", "tls"), default="plain")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--user")
    p.add_argument("--password")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--mute", action="store_true")
    p.add_argument("--summary-only", action="store_true")
    p.add_argument("--eml-only", action="store_true")
    a = p.parse_args()
    # The test server's own notices (AUTH without TLS in plain mode, deprecations) are noise.
    warnings.simplefilter("ignore")
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    os.makedirs(a.dir, exist_ok=True)
    if a.mute:
        mute(a.port)
        return
    port = a.port or free_port()
    if a.port:
        # A fixed port that is taken: say so and end, instead of a traceback from the loop.
        try:
            free = socket.socket()
            free.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            free.bind(("127.0.0.1", a.port))
            free.close()
        except OSError as e:
            print("porta %d em uso: %s" % (a.port, e), file=sys.stderr)
            return 1

    context = None
    if a.mode != "plain":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(a.cert, a.key)
    kw = dict(hostname="127.0.0.1", port=port, data_size_limit=64 * 1024 * 1024,
              server_hostname="smtp.teste.local")
    if a.user:
        kw["authenticator"] = Authenticator(a.user, a.password)
        kw["auth_required"] = True
        # aiosmtpd counts only STARTTLS as TLS; implicit TLS is encrypted from the start.
        kw["auth_require_tls"] = a.mode == "starttls"
    handler = Sink(a.dir, a.summary_only, a.eml_only)
    if a.mode == "tls":
        controller = Controller(handler, ssl_context=context, **kw)
    elif a.mode == "starttls":
        controller = Controller(handler, tls_context=context, require_starttls=True, **kw)
    else:
        controller = Controller(handler, **kw)
    controller.start()
    print("PORT %d" % port, flush=True)
    try:
        threading.Event().wait()
    finally:
        controller.stop()


if __name__ == "__main__":
    sys.exit(main())
