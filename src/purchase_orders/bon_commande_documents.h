#pragma once

#include "pdf/pdf_printing.h"
#include "printing/tickets/print_feedback.h"
#include "printing/tickets/print_sources.h"
#include "suppliers/bon_commande.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

// The channel a purchase order is shared on, as the share sheet offers them.
enum class ShareType { email, whatsapp, other };

// What the purchase-order screens do with one order's documents: the A4 printed or shared, the
// ticket on the receipt printer. None of them throws: each tells the user through the feedback
// (which outlives every job), so a screen starts them without waiting; a job runs on after the
// object that started it is gone.
class BonCommandeDocuments {
public:
    inline static const QString errorTitle = QStringLiteral("Erreur");

    // devise: the list's shop's currency, for every amount.
    BonCommandeDocuments(PrintSources sources, QString devise, std::shared_ptr<PrintFeedback> feedback);

    // Through the print path, A4 whatever format it proposes; a failure (the shop's read, the
    // print path) shows "print_error".
    QCoro::Task<void> printPdf(BonCommande order) const;
    // The supplier-order ticket; the ticket's own path tells its outcome.
    QCoro::Task<void> printThermal(BonCommande order) const;
    // Hands the order's file to the share service on the channel with the words that go with
    // it; any failure shows "share_error".
    QCoro::Task<void> share(BonCommande order, ShareType type) const;

    // The subject and texts an order is shared with.
    static pdf::ShareTexts shareTexts(const QString& numero);
    static pdf::ShareChannel channelOf(ShareType type);

private:
    PrintSources sources_;
    QString devise_;
    std::shared_ptr<PrintFeedback> feedback_;
};
