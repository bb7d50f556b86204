// From raw letter bytes to the fields of a letter record: the date, the sender's name and the
// subject from the header, the texts of the text parts, and the short plain text shown in the
// alert (ChistHtml, the blank pass, the 249-unit cut, the trims). GMime does all MIME decoding
// (transfer encodings, charsets, encoded words). The same functions serve a whole letter and the
// pieces of a letter fetched one by one, so both give the same record.
#pragma once

#include "ChistHtml.h"
#include "TrimBlanks.h"

#include <QByteArray>

#include <QString>
#include <QStringList>

#include <optional>

// The header facts of one letter. DT is 0 when the letter has no Date header (or one that cannot
// be read): such a letter is counted but never taken.
struct LetterHeader {
    double DT = 0;
    QString Name;
    QString Subject;
};

// `header` is a header block (all of it, or the fields Date, From, Subject and Content-Type).
LetterHeader parseLetterHeader(const QByteArray& header);

// The decoded texts of the text parts of a whole letter, in the order of the parts: leaf parts of
// type text/* that are not attachments, outside attached letters (message/rfc822); of a
// multipart/alternative only the part chosen by chosenAlternative() (TextAlternatives.h).
QStringList textPartsOfLetter(const QByteArray& letter);

// The decoded text of one part given its MIME header and its body as the server stored them; a null
// QString when the part turns out not to be a text part or to be an attachment.
QString textOfPart(const QByteArray& mimeHeader, const QByteArray& body);

// A part's MIME header as the server sent it, with what it lacks taken from `structureHeader`, the
// header the part's BODYSTRUCTURE describes (ImapStructure.h): the Content-Type when it has none,
// the charset when its Content-Type names none, the Content-Transfer-Encoding when it has none. A
// header that says something keeps its word. A us-ascii charset of the structure is not taken: a
// server reports it for a part that names none.
QByteArray completedMimeHeader(const QByteArray& header, const QByteArray& structureHeader);

// The header block of a whole letter (up to and including the empty line).
QByteArray headerOfLetter(const QByteArray& letter);

// The excerpt of a letter (the beginning of its text that the alert shows) from the texts of its text parts: each
// part's lines each followed by CR LF, joined, made plain, line ends to blanks, pairs of blanks to one, the first 249
// UTF-16 code units, trimmed. A raised `abort` ends the work with ImapError.
QString letterExcerpt(const QStringList& partTexts, const ImapAbort* abort = nullptr);

// The text of a part of which only the first bytes of the body are at hand: what they certainly
// give of the part's text (whole lines of the body, decoded, less a few characters at the end that
// a cut character or encoded group may have spoiled); null as textOfPart when it is no text part.
QString textOfPartBeginning(const QByteArray& mimeHeader, const QByteArray& bodyBeginning);

// The excerpt of a letter when the last of `partTexts` is only the beginning of its part (from
// textOfPartBeginning) and the parts after it are not at hand: the same text as letterExcerpt gives for
// the whole letter, or nullopt when the beginning is too short to be sure of it.
std::optional<QString> letterExcerptOfBeginning(const QStringList& partTexts, const ImapAbort* abort = nullptr);

inline constexpr int kExcerptLength = 249;
