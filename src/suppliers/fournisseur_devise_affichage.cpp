/*
 * Holds the currency in which a shop's supplier amounts are displayed and turns a supplier's
 * balance into what a view shows. The currency starts from the shop's settings, changes through
 * choisir and is used by montant and choix; amounts themselves stay in the shop currency.
 * FournisseurSoldeVue is independent of it and is built afresh from each balance.
 */
#include "suppliers/fournisseur_devise_affichage.h"

#include "catalogue/boutique_devise.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/currencies.h"
#include "session/local_session.h"

FournisseurDeviseAffichage::FournisseurDeviseAffichage(platform::KeyValueStore& store, Boutique shop, QObject* parent)
    : QObject(parent), store_(store), shop_(std::move(shop)) {
    const std::optional<Boutique> local = LocalSession::getLocalBoutiqueById(store_, shop_.id);
    devise_ = (local ? *local : shop_).deviseFournisseurEffective();
}

void FournisseurDeviseAffichage::choisir(const QString& code) {
    // Choosing the current code again emits nothing, so views are not redrawn for no change.
    if (code == devise_) return;
    devise_ = code;
    emit changed();
}

QString FournisseurDeviseAffichage::montant(qint64 stored) const {
    return BoutiqueDevise::formatMontantAffichage(store_, shop_, stored, devise_);
}

std::vector<FournisseurDeviseAffichage::Choix> FournisseurDeviseAffichage::choix() const {
    const auto labelOf = [](const QString& code) {
        for (const Money::CurrencyInfo& c : Money::currencies())
            if (c.code == code) return Money::currencyName(c);
        // A code absent from the currency table is shown as it is, so the shop's own entry always
        // has a label.
        return code;
    };
    std::vector<Choix> out;
    // The shop's currency comes first and needs no check, as amounts are stored in it.
    out.push_back({shop_.devise, labelOf(shop_.devise) + QStringLiteral(" • ") + AppTranslations::tr(trKey("shop_currency")),
                   shop_.devise == devise_});
    // Skipping the shop's code avoids listing it twice; the others appear only if amounts can be
    // displayed in them.
    for (const Money::CurrencyInfo& c : Money::currencies())
        if (c.code != shop_.devise && BoutiqueDevise::peutAfficherEnDevise(store_, shop_, c.code))
            out.push_back({c.code, Money::currencyName(c), c.code == devise_});
    return out;
}

FournisseurSoldeVue FournisseurSoldeVue::of(const std::optional<FournisseurSolde>& solde) {
    FournisseurSoldeVue v;
    // No balance yet: charge is not set, which tells this apart from a balance of zero.
    if (!solde) return v;
    v.charge = true;
    v.montantDu = solde->montantDu;
    // Amounts are whole numbers, so 0 or a negative balance counts as paid and 1 is still owed.
    v.entierementPaye = solde->montantDu < 1;
    // Two unpaid deliveries and one unpaid order give 3.
    v.documentsImpayes = solde->nbLivraisonsImpayees + solde->nbBonsImpayes;
    return v;
}

// Returns a translation key, not text; the caller translates it.
QString FournisseurSoldeVue::statutKey() const { return entierementPaye ? trKey("supplier_fully_paid") : trKey("supplier_amount_owed"); }

QString FournisseurSoldeVue::documentsText() const {
    return CountText::tr(QStringLiteral("unpaid_documents_count"), documentsImpayes);
}
