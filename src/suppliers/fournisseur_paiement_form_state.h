#pragma once

#include "session/boutique.h"
#include "suppliers/fournisseur_paiement_entries.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

struct SessionServices;
namespace platform {
class KeyValueStore;
}

// The payment being typed in either supplier payment form: its currency, the amount, rate,
// reference and note texts, the chosen method, and what follows from them: the amounts in both
// currencies, the fill with what remains, amounts shown in the payment currency and the
// checks before a save. The remaining is the caller's (a balance, a document, an order).
// Every conversion rounds to the nearest stored unit, halves away from zero.
class FournisseurPaiementFormState : public QObject {
    Q_OBJECT
public:
    // store: the device's rate memory; session: what the shop's rate table is written through
    // (none: only the device remembers).
    FournisseurPaiementFormState(platform::KeyValueStore& store, const SessionServices* session, Boutique shop,
                                 QObject* parent = nullptr);

    // The currency last used in the shop, else its supplier currency, and the rate known for it;
    // then, when asked, the amount filled with the remaining.
    void ouvrir(bool remplir);

    const Boutique& shop() const { return shop_; }
    const QString& devisePaiement() const { return devise_; }
    const QString& montantText() const { return montant_; }
    const QString& tauxText() const { return taux_; }
    const QString& reference() const { return reference_; }
    const QString& note() const { return note_; }
    const std::optional<QString>& methode() const { return methode_; }

    qint64 montantRestant() const { return restant_; }
    void setMontantRestant(qint64 restant);
    bool soldeRegle() const { return restant_ < 1; }

    // Remembered, the rate known for it taken and the amount filled again (kept when no rate
    // is known).
    void choisirDevise(const QString& code);
    void setMontantText(const QString& text);
    // A rate above 0 in another currency is remembered at once, before any save.
    void setTauxText(const QString& text);
    void setReference(const QString& text);
    void setNote(const QString& text);
    // With the cheque rule, a method that is not a cheque clears the reference.
    void choisirMethode(const QString& methode, bool regleCheque);
    // "pay_full_balance": the amount becomes what remains, in the payment currency.
    void remplirSolde();

    bool estDeviseEtrangere() const { return devise_ != shop_.devise; }
    double montantSaisi() const;
    double taux() const;
    qint64 montantDeviseStored() const;
    // The amount in the shop currency. The fill of the remaining in another currency counts as
    // the remaining itself: converted back it can pass it by a rounding.
    qint64 montantBoutique() const;
    // The stored amount a of the shop currency written in the payment currency.
    QString formatDansDevisePaiement(qint64 a) const;
    // "12,50 $  ≈  107 500 FG", or the text of "enter_exchange_rate".
    QString conversionLine() const;
    // "1 USD = ? GNF".
    QString tauxHint() const;

    // The first failing check before a save, against that remaining.
    enum class Verification { ok, methodeManquante, montantNul, tauxManquant, montantBoutiqueNul, depasseRestant };
    Verification verifier(qint64 restant) const;
    Verification verifier() const { return verifier(restant_); }
    // The payment to record: the currency fields for another currency only, texts left empty
    // as none.
    NouveauPaiement paiement() const;
    // After a save in another currency: the rate kept on the device and in the shop's table
    // (the latter in the background, its failure ignored).
    void retenirTauxApresEnregistrement() const;

    struct DeviseChoix {
        QString code;
        QString label;  // the shop's own: " • " and "shop_currency" after the name
    };
    std::vector<DeviseChoix> devises() const;

signals:
    void changed();

private:
    void prefillTaux();
    void appliquerMontantRestant();
    std::optional<QString> texteRemplissage() const;

    platform::KeyValueStore& store_;
    const SessionServices* session_;
    Boutique shop_;
    QString devise_;
    QString montant_;
    QString taux_;
    QString reference_;
    QString note_;
    std::optional<QString> methode_;
    qint64 restant_ = 0;
};
