// ChistHtml: a letter's text made plain for the alert. Style and script blocks go, then every tag,
// NUL and CR; character references stay as they are.
#pragma once

#include <QString>

class ImapAbort;

// Blocks go first: while the text holds "<style" or "<script" (lower case only), everything from
// the first "<style" through the end of the first "</style>" after it goes, then everything from
// the first "<script" through the "</script" of the first "</script>" after it (its ">" is dropped
// with the tags); a block that is never closed runs to the end of the text. Then every character
// from "<" through ">" goes, and a ">" outside a tag as well. The time grows with n log n, never
// with the square of the text. When `abort` is given and raised the work ends with ImapError.
QString ChistHtml(const QString& text, const ImapAbort* abort = nullptr);
