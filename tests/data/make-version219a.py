#!/usr/bin/env python3
"""Writes Version219a.kvd: a data file as version 2.19a wrote it (no protection switches after the
start-up password), with an account password and a start-up password still in plain. The layout
is written here independently of the program's writer; the compression is the program's codec:

    python3 tests/data/make-version219a.py /tmp/v219a.content
    build/bin/lorvu-mail-tool lzss compress /tmp/v219a.content tests/data/Version219a.kvd
"""
import struct
import sys

TAG = b"2.19a"


def text(s):
    units = s.encode("utf-16-le")
    k = len(units) // 2
    if k == 0:
        return struct.pack("<H", 0)
    return struct.pack("<H", 4 * k) + units + b"\0\0" + b"\0" * (2 * k - 2)


def b(v):
    return struct.pack("<B", v)


def i32(v):
    return struct.pack("<i", v)


def f64(v):
    return struct.pack("<d", v)


out = b(len(TAG) + 1) + b(len(TAG)) + TAG
out += b(12) + i32(120) + b(1) + text("zvuk.wav")          # SkinIndex ProvEmSek IspZvuk FZvuk
out += i32(640) + i32(480) + b(3) + i32(30)                 # sound dialog size and view, alert seconds
out += b(1) + b(1) + b(0) + b(0) + i32(7)                   # VTray OtobrTextEm AutoZagr PovtorZvuk PovtorZvukI
out += text("ABC") + b(1)                                   # computer identifier, ProvVseSrazu
out += i32(0) + text("mail.ru") + text("imap.mail.ru") + i32(993)
out += i32(0) + text("mail.ru") + text("https://e.mail.ru/") + text("ivan") + text("staryi-parol")
out += text("imap.mail.ru") + i32(993)
out += i32(1)
out += text("День рождения") + f64(0.75) + i32(46000) + b(0)
out += text("Планёрка") + f64(0.375) + i32(0) + b(2 + 32)  # Monday and Friday
out += i32(10) + b(1) + b(0) + b(1) + text("budilnik2.wav")  # ZaSkolkPredupr PokSegodSob UdalProshSob IspZvukN FZvukN
out += b(0) + i32(2) + b(2) + text("") + b(1) + text("taina")  # PovtorZvukN PovtorZvukIN Lang FileLang ZapuskPass PassZapusk
out += b"\0" * 5 + i32(0) * 4 + f64(0) * 3 + text("2.19a") * 4 + b(len(TAG) + 1)

with open(sys.argv[1], "wb") as f:
    f.write(out)
