#pragma once

#include "docdb/value.h"
#include "real_estate/real_estate_sources.h"

#include <QCoro/QCoroTask>
#include <QString>

class Boutique;
class ImmoLocataireCopiesSync;
class ImmoOrderClientRewriter;

// What is stored about one person: its export (the record, and every lease and transaction of
// the enterprise naming it as tenant) and its anonymisation wherever the shop copied it. Both
// need ajouterModifierActeurs or gererActeurs ("Permission refusée.").
class ImmobilierGdprService {
public:
    static constexpr int kShopsPerQuery = 30;
    static inline const QString acteurIntrouvable = QStringLiteral("Acteur introuvable");
    static inline const QString nomAnonyme = QStringLiteral("ANONYME");
    static inline const QString prenomAnonyme = QStringLiteral("LOCATAIRE");

    // tenantCopies rewrites the leases' and transactions' tenant copies, orders the invoice
    // orders' "client"; both outlive the service.
    ImmobilierGdprService(ImmoSources sources, ImmoLocataireCopiesSync& tenantCopies, ImmoOrderClientRewriter& orders)
        : s_(sources), tenantCopies_(tenantCopies), orders_(orders) {}

    // "exported_at", "acteur", "contrats", "transactions", every timestamp at any depth as its
    // local ISO 8601 text. Fails "Acteur introuvable" for an unknown person; read failures pass.
    QCoro::Task<docdb::Map> exportActeurData(QString acteurId) const;

    // "LOCATAIRE" "ANONYME" without phone, e-mail, address or identity papers, in the record and
    // in the shop's copies: the tenant copies of its leases and transactions, the properties'
    // current tenant and owner, the leases' owner and the "client" of the person's invoice
    // orders; then traces "acteur.anonymized". An unknown person: nothing changes, no trace.
    QCoro::Task<void> anonymizeActeur(QString acteurId, Boutique shop) const;

    // The copy an invoice order's "client" becomes.
    static docdb::Map anonymisedClient(const docdb::Map& client);
    // value with every timestamp, in maps and lists too, as its local ISO 8601 text.
    static docdb::Value withIsoDates(const docdb::Value& value);
    static QString isoText(const QDateTime& at);

private:
    ImmoSources s_;
    ImmoLocataireCopiesSync& tenantCopies_;
    ImmoOrderClientRewriter& orders_;
};
