// Which part of a multipart/alternative gives a letter's text. Its parts are the same content in
// different forms (RFC 2046 section 5.1.4); joining their texts would show the letter twice, so we
// take one, as every mail reader does: a plain text when there is one, else an HTML one. The same
// rule serves a letter read whole and a letter read by its structure, so both give the same text.
#pragma once

#include <QByteArrayList>

#include <vector>

enum class AlternativeKind {
    None,      // holds no text part
    OtherText, // holds text parts, none of them HTML and not all plain (text/enriched, ...)
    Html,      // holds an HTML text part (alone, or in a multipart/related with its pictures)
    Plain,     // holds text parts, all of them text/plain
};

// The kind of one alternative from the subtypes (lower case) of the text parts it holds, in order.
AlternativeKind alternativeKind(const QByteArrayList& textSubtypes);

// The index of the alternative to take: the first plain one, else the first HTML one, else the
// first with any text; -1 when none holds text.
int chosenAlternative(const std::vector<AlternativeKind>& kinds);
