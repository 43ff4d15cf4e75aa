#pragma once

#include "catalogue/produit.h"
#include "docdb/value.h"
#include "session/boutique.h"
#include "stock/emplacement_stock.h"
#include "suppliers/fournisseur.h"
#include "suppliers/livraison_articles.h"
#include "suppliers/livraison_recus.h"
#include "suppliers/paiement_form_issue.h"
#include "suppliers/supplier_sources.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class InternetProbe;
class ReceptionDestinationPickerState;

// What a save of the delivery form came to. A delivery recorded carries its id; when its receipt
// files then failed, the message is the failure's and the form still closes (the delivery and
// its stock exist: a second save would record them twice).
struct LivraisonFormIssue : PaiementFormIssue {
    QString livraisonId;
    bool recusEchoues = false;
};

// The direct delivery being typed, without widgets: its currency and rate, the amount (typed or
// the articles' sum), the articles, where they go, the receipt files and the note; what follows
// from them in both currencies; the checks and the save through LivraisonFournisseurData::create.
// The articles and the receipt files are parts of their own, whose changes it relays.
//
// Money is typed in major units of the delivery's currency and stored to the nearest unit,
// halves away from zero.
class LivraisonFournisseurFormState : public QObject {
    Q_OBJECT
public:
    using Recus = LivraisonRecus::Hooks;

    // sources, probe and the hooks' owners outlive the state.
    LivraisonFournisseurFormState(SupplierSources sources, InternetProbe& probe, Boutique shop, Fournisseur fournisseur, Recus recus = {},
                                  QObject* parent = nullptr);
    ~LivraisonFournisseurFormState() override;

    // Whether the signed-in user is offered the form at all (the record refuses anyone else).
    static bool offert(const SessionUserSource& session);

    // The currency last used in the shop, else its supplier currency, with the rate known for
    // it; then the shop's products are read in the background.
    void open();
    // Completes once the products are read; an empty or failed read leaves none to choose.
    QCoro::Task<void> loadProduits();

    const Boutique& shop() const { return shop_; }
    const Fournisseur& fournisseur() const { return fournisseur_; }

    // ---- Currency and rate
    const QString& devise() const { return devise_; }
    bool estDeviseEtrangere() const { return devise_ != shop_.devise; }
    struct DeviseChoix {
        QString code;
        QString label;  // the shop's own: " • " and "shop_currency" after the name
    };
    // The supplier currencies in their order; a current or shop currency outside them first,
    // under its code.
    std::vector<DeviseChoix> devises() const;
    // Remembered (the shop's own too) and its known rate taken; typed numbers are not converted.
    void choisirDevise(const QString& code);
    const QString& tauxText() const { return taux_; }
    // A rate above 0 in another currency is remembered at once, saved or not.
    void setTauxText(const QString& text);
    double taux() const;
    // "1 USD = ? GNF".
    QString tauxHint() const;
    // "100,00 $  ≈  900 000 FG", or the text of "enter_exchange_rate".
    QString conversionLine() const;

    // ---- Amount
    const QString& montantText() const { return montant_; }
    // The person's own edit: the amount is his while it is not empty.
    void setMontantText(const QString& text);
    bool montantManuel() const { return montantManuel_; }

    // ---- Articles: a first choice's price is its purchase price in the delivery's currency.
    LivraisonArticles& articles() { return articles_; }
    const LivraisonArticles& articles() const { return articles_; }
    // The purchase price in major units of the delivery's currency.
    double prixAchatEnDevise(const Produit& produit) const;
    // That price as money of the delivery's currency.
    QString prixAchatTexte(const Produit& produit) const;

    // ---- Destination (shown while products are chosen; back on the shop floor when none is)
    ReceptionDestinationPickerState& destination() const { return *destination_; }
    const EmplacementStock& emplacement() const { return emplacement_; }

    // ---- Receipt files and note
    LivraisonRecus& recus() { return recus_; }
    const LivraisonRecus& recus() const { return recus_; }
    const QString& note() const { return note_; }
    void setNote(const QString& text);

    // ---- Derived amounts
    double montantSaisiMajeur() const;
    qint64 montantDeviseStored() const;
    // The delivery's amount in the shop's currency (0 in another currency without a rate).
    qint64 montantFinal() const;
    // x as the amount field writes it: "12.50" with cents, "15000" without.
    QString formatMajeur(double x) const;
    QString totalText() const;          // the amount in the delivery's currency
    QString totalBoutiqueText() const;  // "≈ " and the shop amount; empty when not shown

    // ---- Save
    enum class Verification { ok, tauxInvalide, montantRequis };
    Verification verifier() const;
    docdb::Array lignes() const;
    docdb::Map payload() const;
    // Checks, asks the internet, records the delivery (its stock in the same batch), keeps the
    // rate, then hands the files to the upload. A call while one runs is ignored.
    QCoro::Task<LivraisonFormIssue> save();
    bool saving() const { return *saving_; }

signals:
    void changed();
    void selectionChanged();  // a product chosen or removed
    void fichiersChanged();
    void produitsChanged();
    void waiting(bool shown);  // from the probe's yes to the save's end

private:
    void prefillTaux();
    void syncMontantDepuisArticles();
    void selectionChangee();

    SupplierSources s_;
    InternetProbe& probe_;
    Boutique shop_;
    Fournisseur fournisseur_;
    LivraisonRecus recus_;
    ReceptionDestinationPickerState* destination_;
    QString devise_;
    QString montant_;
    QString taux_;
    QString note_;
    bool montantManuel_ = false;
    bool produitsLus_ = false;
    LivraisonArticles articles_;
    EmplacementStock emplacement_ = EmplacementStock::rayon();
    // Shared with a running save, which may outlive the state.
    std::shared_ptr<bool> saving_ = std::make_shared<bool>(false);
};
