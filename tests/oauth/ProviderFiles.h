// The providers files of tst_oauthproviders, kept apart because moc does not read raw strings.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTest>

namespace {

const char* kGood = R"({"providers": [
  {"name": "Test", "imap_hosts": ["IMAP.Example.Test"], "domains": ["example.test"],
   "authorization_endpoint": "https://auth.example.test/authorize",
   "token_endpoint": "http://127.0.0.1:9/token", "scope": "mail", "sasl": "oauthbearer", "client_id": "abc"},
  {"name": "NoId", "domains": ["noid.test"], "authorization_endpoint": "https://a.test/",
   "token_endpoint": "https://a.test/t", "scope": "s", "sasl": "XOAUTH2", "client_id": ""}
]})";

// Rows (content, part of the message) of files that must be refused.
inline void addBadProviderFiles() {
    // The fields of an entry without its braces and without "sasl", so that a row can append a
    // mechanism of its own.
    const QByteArray ok = R"("name": "T", "domains": ["t.test"], "authorization_endpoint": "https://a.test/",
            "token_endpoint": "https://a.test/t", "scope": "s", "client_id": "x")";
    QTest::addRow("not JSON") << QByteArray("{providers: [") << QStringLiteral("not JSON");
    QTest::addRow("no list") << QByteArray(R"({"providers": {}})") << QStringLiteral("a list \"providers\"");
    QTest::addRow("entry not an object") << QByteArray(R"({"providers": [1]})")
                                         << QStringLiteral("provider 1 is not an object");
    QTest::addRow("no name") << QByteArray(R"({"providers": [{"sasl": "XOAUTH2"}]})")
                             << QStringLiteral("\"name\" must be a non-empty text");
    QTest::addRow("unknown mechanism") << ("{\"providers\": [{" + ok + R"(, "sasl": "PLAIN"}]})")
                                       << QStringLiteral("XOAUTH2 or OAUTHBEARER");
    QTest::addRow("plain http endpoint")
        << QByteArray(R"({"providers": [{"name": "T", "domains": ["t.test"], "sasl": "XOAUTH2",
                 "authorization_endpoint": "http://a.test/", "token_endpoint": "https://a.test/t",
                 "scope": "s", "client_id": "x"}]})")
        << QStringLiteral("is not an https address");
    // The endpoints and "sasl" are missing too, so this row also fixes that missing coverage is
    // what gets reported.
    QTest::addRow("covers nothing") << QByteArray(R"({"providers": [{"name": "T", "domains": []}]})")
                                    << QStringLiteral("covers no IMAP host and no domain");
    QTest::addRow("hosts not texts") << QByteArray(R"({"providers": [{"name": "T", "imap_hosts": [3]}]})")
                                     << QStringLiteral("\"imap_hosts\" must be a list of texts");
}

} // namespace
