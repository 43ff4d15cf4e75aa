/*
 * Supplies the shared groundwork for writing a numbered supplier document: the permission check,
 * the day key, the search terms and the enterprise id. The functions hold no state and work on the
 * maps and session handed to them.
 */
#include "suppliers/fournisseur_document.h"

#include "foundation/dates.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "session/boutique_keys.h"
#include "session/session_user_source.h"
#include "suppliers/fournisseur_keys.h"
#include "suppliers/supplier_error.h"

namespace FournisseurDocument {

Utilisateur allowed(const SessionUserSource& session, UserAction action) {
    const std::optional<Utilisateur> user = session.user();
    if (!user || !session.can(action)) throw SupplierError(SupplierErrors::accessDenied);
    return *user;
}

qint64 dateOnly(const QDateTime& at) { return Dates::dayKey(at.toLocalTime().date()); }

docdb::Array searchTerms(const QString& numero, const docdb::Map& fournisseur) {
    // A supplier without a readable name counts as an empty text, so the terms are then built from
    // the number alone.
    const QString nom = records::textForm(fournisseur.value(FournisseurKeys::nom)).value_or(QString());
    docdb::Array terms;
    for (const QString& t : SearchTerms::setSearchParam(numero + QLatin1Char(' ') + nom)) terms.push_back(docdb::Value(t));
    return terms;
}

QString idOf(const docdb::Map& embedded) { return records::textForm(embedded.value(FournisseurKeys::id)).value_or(QString()); }

QString entrepriseId(const docdb::Map& boutique, const Utilisateur& user) {
    // The shop copy wins when its enterprise is a map with a non-empty id. Otherwise the user's is
    // taken, and with neither the result is empty.
    if (const docdb::Value e = boutique.value(BoutiqueKeys::entreprise); e.isMap()) {
        const QString id = idOf(e.toMap());
        if (!id.isEmpty()) return id;
    }
    return user.entreprise ? idOf(*user.entreprise) : QString();
}

}  // namespace FournisseurDocument
