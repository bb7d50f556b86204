#!/usr/bin/env python3
"""Writes the transcripts of checks that fetch only the beginnings of text parts, each beside the
whole letter it was made from (the test compares the check's text with the whole letter's):

    PrefixBase64Cut        base64 UTF-8 text cut mid-line and mid-character; the beginning suffices
    PrefixQuotedPrintable  a short plain part, then windows-1251 quoted-printable HTML cut inside
                           an escape, both parts of a multipart/mixed; the beginning suffices
    PrefixHtmlLongHead     HTML whose style head is longer than the beginning: a second, whole fetch

    python3 tests/data/make-prefix-transcripts.py tests/data
"""
import base64
import os
import quopri
import sys

# The check's textPrefixBytes for each transcript (the test uses the same numbers).
PREFIX = {"PrefixBase64Cut": 1025, "PrefixQuotedPrintable": 1001, "PrefixHtmlLongHead": 300}

HEADER = (b"Date: Mon, 14 Dec 2026 09:00:00 +0000\r\nFrom: Anna <anna@example.org>\r\n"
          b"Subject: Single part\r\n")


def wrap(data, width=76):
    return b"".join(data[i:i + width] + b"\r\n" for i in range(0, len(data), width))


def literal(data):
    return b"{%d}\r\n" % len(data) + data


def transcript(prefix, structure, sections, bodies, mimes, whole_again):
    """The exchange as server lines and client lines."""
    head_fields = HEADER + b"Content-Type: text/plain\r\n\r\n"
    out = [b"S: * OK [CAPABILITY IMAP4rev1 LITERAL+ AUTH=PLAIN] ready",
           b'C: L1 LOGIN "user@example.test" "secret"',
           b"S: L1 OK [CAPABILITY IMAP4rev1] Logged in",
           b"C: L2 EXAMINE INBOX", b"S: * 1 EXISTS", b"S: L2 OK [READ-ONLY] Examine completed",
           b"C: L3 UID SEARCH UNSEEN", b"S: * SEARCH 7", b"S: L3 OK Search completed",
           b"C: L4 UID FETCH 7 (UID BODY.PEEK[HEADER.FIELDS (DATE FROM SUBJECT CONTENT-TYPE)])"]
    server = b"* 1 FETCH (UID 7 BODY[HEADER.FIELDS (DATE FROM SUBJECT CONTENT-TYPE)] " + literal(head_fields)
    server += b")\r\nL4 OK Fetch completed\r\n"
    out += [b"S: " + line for line in server.split(b"\r\n")[:-1]]
    out += [b"C: L5 UID FETCH 7 (UID BODYSTRUCTURE)",
            b"S: * 1 FETCH (UID 7 BODYSTRUCTURE " + structure + b")", b"S: L5 OK Fetch completed"]
    items = b"".join(b" BODY.PEEK[%s.MIME] BODY.PEEK[%s]<0.%d>" % (s, s, prefix) for s in sections)
    out.append(b"C: L6 UID FETCH 7 (UID" + items + b")")
    server = b"* 1 FETCH (UID 7"
    for s, body, mime in zip(sections, bodies, mimes):
        server += b" BODY[%s.MIME] " % s + literal(mime) + b" BODY[%s]<0> " % s + literal(body[:prefix])
    server += b")\r\nL6 OK Fetch completed\r\n"
    tag = 7
    if whole_again:
        out += [b"S: " + line for line in server.split(b"\r\n")[:-1]]
        out.append(b"C: L7 UID FETCH 7 (UID" + b"".join(b" BODY.PEEK[%s]" % s for s in sections) + b")")
        server = b"* 1 FETCH (UID 7"
        for s, body in zip(sections, bodies):
            server += b" BODY[%s] " % s + literal(body)
        server += b")\r\nL7 OK Fetch completed\r\n"
        tag = 8
    out += [b"S: " + line for line in server.split(b"\r\n")[:-1]]
    out += [b"C: L%d LOGOUT" % tag, b"S: * BYE Logging out", b"S: L%d OK Logout completed" % tag]
    return b"\n".join(out) + b"\n"


def single(ctype, cte, body):
    mime = b"Content-Type: " + ctype + b"\r\nContent-Transfer-Encoding: " + cte + b"\r\n\r\n"
    return HEADER + b"MIME-Version: 1.0\r\n" + mime + body, mime


def main(folder):
    # Cyrillic and Latin mixed, so that decoded bytes end inside a two-byte character.
    words = "Привет, это длинное письмо. Hello again! Третья строка текста; "
    text = "".join(f"{i}: {words}\r\n" for i in range(12)).encode("utf-8")
    b64 = wrap(base64.b64encode(text))
    prefix = PREFIX["PrefixBase64Cut"]
    assert 0 < prefix % 78 < 76, "the beginning must end inside a line"
    decoded = base64.b64decode(b"".join(b64[:prefix].split(b"\r\n")[:-1]))
    try:
        decoded.decode("utf-8")
        assert False, "the whole lines must end inside a character"
    except UnicodeDecodeError:
        pass
    letter, mime = single(b"text/plain; charset=utf-8", b"base64", b64)
    structure = b'("text" "plain" ("charset" "utf-8") NIL NIL "base64" %d %d NIL NIL NIL NIL)' % (
        len(b64), b64.count(b"\n"))
    files = {"PrefixBase64Cut": (letter, transcript(prefix, structure, [b"1"], [b64], [mime], False))}

    html = "".join(f"<p>Абзац номер {i}: «кавычки» и ещё немного текста.</p>\r\n" for i in range(10))
    qp = quopri.encodestring(html.encode("windows-1251").replace(b"\r\n", b"\n")).replace(b"\n", b"\r\n")
    prefix = PREFIX["PrefixQuotedPrintable"]
    cut = qp[:prefix]
    assert b"=" in cut[-3:], "the beginning must end inside an escape"
    plain = b"Short.\r\n"
    m1 = b"Content-Type: text/plain; charset=us-ascii\r\n\r\n"
    m2 = b"Content-Type: text/html; charset=windows-1251\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
    letter = (HEADER + b'MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary="B"\r\n\r\n--B\r\n' +
              m1 + plain + b"--B\r\n" + m2 + qp + b"--B--\r\n")
    structure = (b'(("text" "plain" ("charset" "us-ascii") NIL NIL "7bit" %d 1 NIL NIL NIL NIL)'
                 b'("text" "html" ("charset" "windows-1251") NIL NIL "quoted-printable" %d %d NIL NIL NIL NIL)'
                 b' "mixed" ("boundary" "B") NIL NIL NIL)') % (len(plain), len(qp), qp.count(b"\n"))
    files["PrefixQuotedPrintable"] = (letter, transcript(prefix, structure, [b"1", b"2"], [plain, qp], [m1, m2],
                                                                    False))

    head = "<html><head><style>" + "".join(f".c{i} {{ color: #{i:06x}; }}\r\n" for i in range(30)) + "</style></head>"
    body = head + "<body>" + "".join(f"<p>Line {i} of the letter that follows a long head.</p>\r\n" for i in range(8))
    body = (body + "</body></html>\r\n").encode("utf-8")
    assert body.index(b"</style>") > PREFIX["PrefixHtmlLongHead"], "the head must be longer than the beginning"
    letter, mime = single(b"text/html; charset=utf-8", b"8bit", body)
    structure = b'("text" "html" ("charset" "utf-8") NIL NIL "8bit" %d %d NIL NIL NIL NIL)' % (
        len(body), body.count(b"\n"))
    files["PrefixHtmlLongHead"] = (letter, transcript(PREFIX["PrefixHtmlLongHead"], structure, [b"1"], [body], [mime],
                                                                 True))

    for name, (eml, imap) in files.items():
        with open(os.path.join(folder, name + ".eml"), "wb") as f:
            f.write(eml)
        with open(os.path.join(folder, name + ".imap"), "wb") as f:
            f.write(imap)


if __name__ == "__main__":
    main(sys.argv[1])
