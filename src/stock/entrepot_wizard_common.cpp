/*
 * Turns the texts typed per product into numbers and document lines, and builds the toasts; the
 * text is what is kept, and a number is parsed from it on demand.
 */
#include "stock/entrepot_wizard_common.h"

#include "foundation/app_translations.h"
#include "stock/transfert_emplacement_keys.h"

// " 12 " gives 12; "", "2.5" and a number beyond 64 bits give 0.
qint64 WizardQuantities::read(const QString& text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

void WizardQuantities::enter(const std::vector<Produit>& selection) {
    for (const Produit& p : selection)
        if (!has(p.id)) set(p.id, qint64(1));
}

// The result is empty when no quantity reaches 1, which callers must check before committing.
docdb::Array WizardQuantities::lines(const std::vector<Produit>& selection) const {
    docdb::Array out;
    for (const Produit& p : selection) {
        const qint64 q = value(p.id);
        if (q >= 1) out.emplace_back(docdb::Map{{TransfertEmplacementKeys::produit, p.toJson()}, {TransfertEmplacementKeys::quantite, q}});
    }
    return out;
}

namespace WizardToasts {
WizardToast emptySelection() {
    return {true, AppTranslations::tr(QStringLiteral("must_choose_at_least_one_article")),
            AppTranslations::tr(QStringLiteral("empty_product_list"))};
}
// Takes a text already translated, where success() takes a key.
WizardToast error(const QString& message) { return {true, message, AppTranslations::tr(QStringLiteral("error"))}; }
WizardToast success(const QString& key) {
    return {false, AppTranslations::tr(key), AppTranslations::tr(QStringLiteral("success"))};
}
}  // namespace WizardToasts
