// Reading a BODYSTRUCTURE (RFC 3501 section 7.4.2) for the one question the check asks of it: which
// sections of a letter are its text parts, so that only those are fetched and never the attachments.
#pragma once

#include "ImapReader.h"

#include <QByteArrayList>

// The section numbers ("1", "1.2", ...) of the leaf parts of type text/* whose disposition is not
// "attachment", in the order of the parts; attached letters (message/rfc822) are not entered.
// Returns false when the structure is malformed.
bool TekstovyeSekcii(const ImapToken& bodystructure, QByteArrayList& sections);
