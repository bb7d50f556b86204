// Reading a BODYSTRUCTURE (RFC 3501 section 7.4.2) for the one question the check asks of it: which
// sections of a letter are its text parts, so that only those are fetched and never the attachments.
#pragma once

#include "ImapReader.h"

#include <QByteArrayList>

// The section numbers ("1", "1.2", ...) of the leaf parts of type text/* whose disposition is not
// "attachment", in the order of the parts; attached letters (message/rfc822) are not entered, and
// of a multipart/alternative only the part chosen by chosenAlternative() counts.
// Returns false when the structure is malformed. `mimeHeaders`, when given, receives for each of
// those sections a MIME header made from the structure (text subtype, charset, transfer encoding):
// what decodes the part when the server answers its BODY[section.MIME] with NIL, nothing or an
// empty string, as it may for a letter that is not multipart (RFC 3501 section 6.4.5 defines MIME
// only for the parts of a multipart). `sizes`, when given, receives each section's size in bytes as
// the structure states it, or -1 when it states none.
bool textSections(const ImapToken& bodystructure, QByteArrayList& sections, QByteArrayList* mimeHeaders = nullptr,
                  QList<qint64>* sizes = nullptr);
