#pragma once

#include "orders/commande.h"
#include "real_estate/contrat_location.h"
#include "real_estate/transaction_immobiliere.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// What a payment asks of the view that called it: the invoice action sheet (print or download
// the A4 invoice), the caller's wait overlay and its error toast. The service draws nothing.
class ImmobilierRecuOptions {
public:
    virtual ~ImmobilierRecuOptions() = default;
    // False once the calling view is gone: nothing more is shown.
    virtual bool stillShown() const = 0;
    virtual void closeWait() = 0;
    virtual void showError(const QString& title, const QString& message) = 0;
    // Completes when the sheet is closed.
    virtual QCoro::Task<void> showOptions(Boutique shop, ContratLocation lease, qint64 montant, QString periodeLabel,
                                          TransactionImmobiliere transaction, std::optional<Commande> commande) = 0;
};
