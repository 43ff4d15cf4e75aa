#pragma once

#include "session/boutique.h"
#include "suppliers/fournisseur_compte_service.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace platform {
class KeyValueStore;
}

// The currency one supplier screen shows its amounts in: each screen holds its own, starting
// from the shop's supplier currency (the copy kept on the device when there is one), so a
// choice made on one screen does not follow the user to the next.
class FournisseurDeviseAffichage : public QObject {
    Q_OBJECT
public:
    struct Choix {
        QString code;
        QString label;  // the shop's own: " • " and "shop_currency" after it
        bool courant = false;
    };

    FournisseurDeviseAffichage(platform::KeyValueStore& store, Boutique shop, QObject* parent = nullptr);

    const Boutique& shop() const { return shop_; }
    const QString& devise() const { return devise_; }
    // Only the chooser changes it.
    void choisir(const QString& code);

    // A stored amount of the shop's currency in the chosen one; in the shop's currency when the
    // chosen one has no usable rate.
    QString montant(qint64 stored) const;
    // The shop's currency, then each currency of the supplier list it can show amounts in.
    std::vector<Choix> choix() const;

signals:
    void changed();

private:
    platform::KeyValueStore& store_;
    Boutique shop_;
    QString devise_;
};

// How one supplier's balance reads on every display: fully paid below 1 owed, a missing
// summary (still loading, or failed) counting as nothing owed.
struct FournisseurSoldeVue {
    bool entierementPaye = true;
    qint64 montantDu = 0;
    int documentsImpayes = 0;
    bool charge = false;  // a summary is at hand

    static FournisseurSoldeVue of(const std::optional<FournisseurSolde>& solde);
    // "supplier_fully_paid" or "supplier_amount_owed".
    QString statutKey() const;
    // The count of unpaid documents in its number: "3 documents impayés", "1 document impayé".
    QString documentsText() const;
};
