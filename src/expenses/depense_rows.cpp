/*
 * Turns one movement into what the screen draws, and decides whether a delivered document is drawn
 * at all. data answers role by role for list rows and cards, and detailRows takes its date from
 * it, so the two agree. shownOnList chains the device's tests after the query: the filters the
 * query left out, cancellation, archiving, and the category and product pair.
 */
#include "expenses/depense_rows.h"

#include "expenses/depense_keys.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/record_fields.h"

namespace DK = DepenseKeys;

namespace DepenseRows {

QColor kindColor(bool entree) { return entree ? QColor(0xFF10B981) : QColor(0xFFEF4444); }

QVariant data(const Depense& d, int role, const QString& currency, bool actions) {
    using Q = QueryListModel;
    switch (role) {
    case Q::SubtitleRole: {
        // Built from the other roles, so the line can't differ from the separate fields. Without a
        // cashier only type and date are joined, leaving no trailing separator.
        QStringList parts{data(d, TypeRole, currency, actions).toString(), data(d, DateRole, currency, actions).toString()};
        const QString cashier = data(d, CashierRole, currency, actions).toString();
        if (!cashier.isEmpty()) parts << cashier;
        return parts.join(QStringLiteral(" · "));
    }
    case Q::DetailRole: return d.description;
    case Q::LeadingIconRole: return d.isEntree() ? QStringLiteral("arrow_downward") : QStringLiteral("arrow_upward");
    case Q::AccentColorRole: return kindColor(d.isEntree());
    case Q::TrailingIconRole: return d.justificatifUrl && !d.justificatifUrl->isEmpty() ? QStringLiteral("image") : QString();
    case Q::MenuRole: return actions;
    case AmountRole: return Money::moneyFormat(docdb::Value(d.montant), currency);
    case EntreeRole: return d.isEntree();
    case DateRole: return d.dateDepense.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    case ReferenceRole: return d.numeroDepense;
    // A missing type marks a cash entry. The label is translated here, while detailRows uses a
    // fixed French text.
    case TypeRole: return d.typeMouvementCash ? d.typeMouvementCash->nom : AppTranslations::tr(QStringLiteral("money_in"));
    case DescriptionRole: return d.description;
    case CashierRole: return records::textForm(d.caissier.value(DepenseKeys::nom)).value_or(QString());
    case ReceiptRole: return d.justificatifUrl && !d.justificatifUrl->isEmpty();
    case ActionsRole: return actions;
    default: return {};
    }
}

bool holdsCategoryAndProduct(const Depense& d, const DepenseFilters& f) {
    // With at most one of the two chosen there is nothing left to test: the query or localTest has
    // dealt with it.
    if (f.categorie.isEmpty() || f.produit.isEmpty()) return true;
    return d.holdsCategorie(f.categorie) && d.holdsProduit(f.produit);
}

bool shownOnList(const docdb::DocumentSnapshot& doc, const DepenseFilters& filters) {
    if (!Depense::localTest(filters)(doc)) return false;
    // Read again because localTest returns only a yes or no, and the cancelled flag is needed
    // here.
    const std::optional<Depense> d = Depense::tryFromJson(doc.id(), doc.data());
    if (!d || d->annulee) return false;
    // The archive's id is taken from the raw document; missing and empty both mean not archived.
    const std::optional<QString> archive = records::textForm(doc.data().value(DK::currencyArchiveId));
    if (archive && !archive->isEmpty()) return false;
    return holdsCategoryAndProduct(*d, filters);
}

}  // namespace DepenseRows

namespace DepenseRows {

namespace {
// An absent list and an empty one both give "", which makes detailRows leave the row out.
QString names(const std::optional<docdb::Array>& list) {
    QStringList out;
    if (list)
        for (const docdb::Value& v : *list)
            if (v.isMap()) out << v.toMap().value(DepenseKeys::nom).toString();
    return out.join(QStringLiteral(", "));
}
}  // namespace

std::vector<DetailRow> detailRows(const Depense& d) {
    std::vector<DetailRow> rows;
    rows.push_back({QStringLiteral("Type"), d.typeMouvementCash ? d.typeMouvementCash->nom : QStringLiteral("Entrée d'argent")});
    rows.push_back({QStringLiteral("Source"), d.source});
    if (const QString c = names(d.categoriesDisplay); !c.isEmpty()) rows.push_back({QStringLiteral("Catégories liées"), c});
    if (const QString p = names(d.produitsDisplay); !p.isEmpty()) rows.push_back({QStringLiteral("Produits liés"), p});
    rows.push_back({QStringLiteral("Description"), d.description.isEmpty() ? QStringLiteral("Aucune description") : d.description});
    // The date role uses neither the currency nor the actions flag, so placeholders are passed.
    rows.push_back({QStringLiteral("Date"), data(d, DateRole, QString(), false).toString()});
    rows.push_back({QStringLiteral("Utilisateur"), d.caissier.value(DepenseKeys::nom).toString()});
    return rows;
}

}  // namespace DepenseRows
