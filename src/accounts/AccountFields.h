// The account editor's fields and how they go into and out of an account record. Records keep
// their run-time Id through edits that still name the same mailbox (sameMailbox).
#pragma once

#include "State.h"

// The editor's six fields as the user typed them (untrimmed); the port is the spin edit's value.
struct AccountFields {
    QString Domain;
    QString UrlVhod;
    QString Login;
    QString Parol;
    QString HostIMAP;
    qint32 PortIMAP = 993;
};

// Writes the trimmed fields into the record and clears its check state. Id is left alone.
void ZapisEm(const AccountFields& fields, AListEm& em);

// Do the fields still name the account's mailbox: the same login, domain, IMAP host and port?
// The web address and the password do not change which mailbox is checked.
bool sameMailbox(const AccountFields& fields, const AListEm& em);

// The fields that a click on an account loads into the editor.
AccountFields fieldsFromAccount(const AListEm& em);
