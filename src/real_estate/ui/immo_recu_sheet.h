#pragma once

#include "documents/ui/receipt_sheets.h"
#include "real_estate/immobilier_recu_options.h"
#include "real_estate/immobilier_recu_service.h"

#include <QPointer>

class QPushButton;
class ToastCenter;

// The invoice action sheet of a rent payment or an issued invoice: "Facture", the number and the
// reference, print or download the A4 invoice, or close.
class ImmoRecuSheet : public ReceiptActionSheet {
    Q_OBJECT
public:
    ImmoRecuSheet(const ImmobilierRecu& recu, QWidget* host = nullptr);
    QPushButton* printButton() const { return print_; }
    QPushButton* downloadButton() const { return download_; }
    QPushButton* closeButton() const { return close_; }

    // The sheet's answers.
    static constexpr int kPrint = 1;
    static constexpr int kDownload = 2;

private:
    QPushButton* print_;
    QPushButton* download_;
    QPushButton* close_;
};

// What a payment asks of the view that called it, over that view: the sheet above, the window's
// wait dialog and the error toast titled "Erreur". The service, the toasts and the host outlive it.
class ImmoRecuOptionsView : public ImmobilierRecuOptions {
public:
    ImmoRecuOptionsView(const ImmobilierRecuService& service, ToastCenter& toasts, QWidget* host);

    bool stillShown() const override;
    void closeWait() override;
    void showError(const QString& title, const QString& message) override;
    QCoro::Task<void> showOptions(Boutique shop, ContratLocation lease, qint64 montant, QString periodeLabel,
                                  TransactionImmobiliere transaction, std::optional<Commande> commande) override;

    // The sheet open now, for a test; none when closed.
    ImmoRecuSheet* openSheet() const { return sheet_; }

private:
    const ImmobilierRecuService& service_;
    ToastCenter& toasts_;
    QPointer<QWidget> host_;
    QPointer<ImmoRecuSheet> sheet_;
};
