#pragma once

#include "suppliers/fournisseur_compte_service.h"
#include "suppliers/fournisseur_paiement_form_state.h"
#include "suppliers/fournisseur_paiement_screen.h"
#include "suppliers/paiement_form_issue.h"
#include "suppliers/supplier_sources.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class InternetProbe;

// The supplier payment form without its widgets: the mode, the supplier's balance, the five
// method tiles and the save through the supplier account, over the shared payment state.
class FournisseurPaiementState : public QObject {
    Q_OBJECT
public:
    struct MethodeTile {
        QString methode;  // the stored text
        QString picture;  // the payment method's picture
    };
    static const std::vector<MethodeTile>& methodes();

    // probe: asked before each save; it and sources outlive this.
    FournisseurPaiementState(SupplierSources sources, InternetProbe& probe, FournisseurPaiementScreen::Args args,
                             QObject* parent = nullptr);

    FournisseurPaiementFormState& form() { return *form_; }
    const FournisseurPaiementFormState& form() const { return *form_; }
    const FournisseurPaiementScreen::Args& args() const { return args_; }
    bool documentMode() const { return args_.documentId && args_.documentType; }
    // The document's number, else the supplier's name.
    QString subtitle() const;

    // The currency and rate, the document's remaining as the amount, then the balance in the
    // background.
    void open();
    // Completes once the balance is read (kept absent when it cannot be); at the opening the
    // amount is filled with what it says is owed.
    QCoro::Task<void> loadSolde(bool remplir = true);
    const std::optional<FournisseurSolde>& solde() const { return solde_; }
    bool soldeLoaded() const { return solde_.has_value(); }
    // The document's remaining, else what the supplier is owed (0 before the balance).
    qint64 montantRestant() const;
    bool fullyPaid() const { return montantRestant() < 1; }
    bool showsTotalPaye() const { return !documentMode() && solde_.has_value(); }

    // A tile: a method that is not a cheque clears the reference.
    void choisirMethode(const QString& methode) { form_->choisirMethode(methode, true); }
    QString referenceLabelKey() const;

    QCoro::Task<PaiementFormIssue> save();
    bool saving() const { return *saving_; }

signals:
    void changed();
    // Between the probe's yes and the save's end: the wait dialog.
    void waiting(bool shown);

private:
    SupplierSources s_;
    InternetProbe& probe_;
    FournisseurPaiementScreen::Args args_;
    FournisseurPaiementFormState* form_;
    std::optional<FournisseurSolde> solde_;
    std::shared_ptr<bool> saving_ = std::make_shared<bool>(false);
};
