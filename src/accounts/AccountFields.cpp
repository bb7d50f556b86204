// The editor's fields against account records; see AccountFields.h.
#include "AccountFields.h"

void ZapisEm(const AccountFields& fields, AListEm& em) {
    em.Domain = fields.Domain.trimmed();
    em.UrlVhod = fields.UrlVhod.trimmed();
    em.Login = fields.Login.trimmed();
    em.Parol = fields.Parol.trimmed();
    em.HostIMAP = fields.HostIMAP.trimmed();
    em.PortIMAP = fields.PortIMAP;
    // A changed account starts its check history afresh.
    em.ProvEm = 0;
    em.KolEm = 0;
}

bool sameMailbox(const AccountFields& fields, const AListEm& em) {
    // Host and domain names are case-blind (RFC 4343); a login may not be, so it must match exactly.
    return fields.Login.trimmed() == em.Login && fields.Domain.trimmed().compare(em.Domain, Qt::CaseInsensitive) == 0 &&
           fields.HostIMAP.trimmed().compare(em.HostIMAP, Qt::CaseInsensitive) == 0 && fields.PortIMAP == em.PortIMAP;
}

AccountFields fieldsFromAccount(const AListEm& em) {
    return {em.Domain, em.UrlVhod, em.Login, em.Parol, em.HostIMAP, em.PortIMAP};
}
