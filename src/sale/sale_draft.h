#pragma once

#include "docdb/value.h"
#include "orders/commande.h"
#include "orders/panier.h"
#include "session/boutique.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

// One sale or order edit as a screen leaves it, before anything is written: the order map it
// built, the lines whose stock moves, what is paid, and the order it replaces. SaleWrite adds
// the writer's fields (user, search terms, stock record) and builds the one batch.
struct SaleDraft {
    // What becomes of stock the lines do not take now.
    enum class Unmoved {
        GivesBack,   // a sale that no longer moves stock returns what its order took (checkout)
        Keeps,       // an open order keeps what it took until it is paid (restaurant)
        NotTracked,  // no stock and no stock record at all (free invoice)
    };
    // How an edit reaches the stored order.
    enum class EditWrite {
        Merge,   // the whole document merged over the stored one, storefront fields kept
        Update,  // only the fields the editor shows; the stored identity stays as it is
    };

    Boutique shop;
    docdb::Map order;                // the document as the screen built it, without id
    QList<Panier> lines;             // the cart grouped by product
    std::optional<Commande> edit;    // the order this save replaces; none for a new order
    std::optional<docdb::Map> stored;  // the edited order as the screen already read it
    EditWrite editWrite = EditWrite::Merge;
    docdb::Map editFields;  // an edit's own fields (its number, dates, history), over the stored ones
    qint64 paid = 0;                     // "montant_payer" once saved
    std::optional<qint64> paidBefore;    // else read from the stored order

    bool movesStock = false;  // the lines take their stock now
    Unmoved unmoved = Unmoved::GivesBack;

    // The customers' voucher balances this sale moves (customer id, signed amount).
    QList<QPair<QString, qint64>> voucherMoves;
    std::optional<QString> couponUsed;  // its use counted once the sale is committed

    struct Cash {
        // Whose id scheme the transaction takes: each kind of sale keeps its own.
        enum class Ids {
            Sale,         // "sale_<order>_main", an edit's "edit_<order>_<paid>_<suffix>"
            FreeInvoice,  // "free_<order>_<paid>", posted to the till's open session
        };
        bool posts = false;  // the paid difference goes to a cash session
        Ids ids = Ids::Sale;
        QDateTime at;        // the transaction's time
        std::function<QString(qint64 amount)> description;
        // An earlier day's edit whose paid amount changes asks which day's session receives it
        // (none there: today's); without, it goes to the open session.
        bool asksDayWhenEarlier = false;
        // The session of this day (of dayCashier first) instead of the open one; none refuses.
        std::optional<QDate> day;
        std::optional<QString> dayCashier;
    } cash;

    QString batchTag;
    QString commitRefusedKey = QStringLiteral("stock_batch_failed");
};
