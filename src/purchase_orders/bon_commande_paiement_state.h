#pragma once

#include "purchase_orders/bon_commande_paiement_screen.h"
#include "suppliers/fournisseur_paiement_form_state.h"
#include "suppliers/paiement_form_issue.h"
#include "suppliers/supplier_sources.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class InternetProbe;

// The purchase-order payment form without its widgets: the order's summary and payment history,
// the drop-down's five methods and the save onto the order, over the shared payment state. The
// save reads the order again just before appending, so a payment recorded elsewhere meanwhile
// bounds this one and is kept. Only a user who may change purchase orders gets the entry part.
class BonCommandePaiementState : public QObject {
    Q_OBJECT
public:
    // A stored method in the screen's language.
    static QString methodeLabel(const QString& methode);
    static const QStringList& methodes();

    // One entry of the history: the stored amount in the shop currency, its method and, when
    // they are there, its foreign amount ("paid_in: 12,50 $"), date, reference and note.
    struct LigneHistorique {
        QString montant;
        QString methode;
        std::optional<QString> payeEn;
        std::optional<QString> date;
        std::optional<QString> reference;
        std::optional<QString> note;
    };

    // probe: asked before each save; it and sources outlive this.
    BonCommandePaiementState(SupplierSources sources, InternetProbe& probe, BonCommandePaiementScreen::Args args,
                             QObject* parent = nullptr);

    FournisseurPaiementFormState& form() { return *form_; }
    const FournisseurPaiementFormState& form() const { return *form_; }
    const BonCommande& order() const { return order_; }
    const Boutique& shop() const { return shop_; }

    // The currency, the rate, and the amount filled with the order's remaining.
    void open();

    QString fournisseurNom() const;
    // "Bon N° BC000042".
    QString bonLabel() const;
    // The three summary amounts in the payment currency.
    QString totalText() const { return form_->formatDansDevisePaiement(order_.total); }
    QString dejaPayeText() const { return form_->formatDansDevisePaiement(order_.montantPaye); }
    QString resteText() const { return form_->formatDansDevisePaiement(order_.montantRestant); }
    bool fullyPaid() const { return order_.montantRestant < 1; }
    // The entries not deleted, in stored order, as "Déjà payé" counts them.
    std::vector<LigneHistorique> historique() const;
    bool peutPayer() const;
    bool showsEntry() const { return peutPayer() && !fullyPaid(); }

    // A method only selects: the reference stays.
    void choisirMethode(const QString& methode) { form_->choisirMethode(methode, false); }

    QCoro::Task<PaiementFormIssue> save();
    bool saving() const { return *saving_; }

signals:
    void changed();
    void waiting(bool shown);

private:
    void takeOrder(BonCommande order);

    SupplierSources s_;
    InternetProbe& probe_;
    BonCommande order_;
    Boutique shop_;
    FournisseurPaiementFormState* form_;
    std::shared_ptr<bool> saving_ = std::make_shared<bool>(false);
};
