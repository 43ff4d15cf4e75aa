#pragma once

#include "checkout/checkout_args.h"
#include "docdb/database.h"
#include "orders/commande.h"
#include "selling/selling_neighbours.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class WriteGuardService;
namespace platform {
class Clock;
}

// What follows a sale saved through the checkout: the purchase SMS when asked for, the draft
// it came from finalised, and the receipt printed or the print sheet shown.
class AfterSaleStep {
public:
    // The window's part; each may be left empty.
    struct Views {
        std::function<void(QString title, QString text)> errorToast;
        // Waits for the end of the frame and of a running page transition.
        std::function<QCoro::Task<void>()> deferOverlayPresentation;
        // Completes when the sheet is closed.
        std::function<QCoro::Task<void>(Commande commande)> showPrintSheet;
    };

    // db, guard and clock: where, through what and when a resumed draft is marked finished.
    AfterSaleStep(Boutique shop, docdb::Database db, WriteGuardService& guard, const platform::Clock& clock,
                  std::shared_ptr<PrintingServices> printing, SellingSmsSender sms, Views views);

    QCoro::Task<void> run(CheckoutResult result) const;

private:
    Boutique shop_;
    docdb::Database db_;
    WriteGuardService& guard_;
    const platform::Clock& clock_;
    std::shared_ptr<PrintingServices> printing_;
    SellingSmsSender sms_;
    Views views_;
};
