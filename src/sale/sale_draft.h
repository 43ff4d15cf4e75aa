#pragma once

#include "docdb/value.h"
#include "docdb/database.h"
#include "ledger/ledger_entry.h"
#include "orders/commande.h"
#include "orders/customer.h"
#include "orders/panier.h"
#include "session/boutique.h"
#include "session/utilisateur.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

// One sale or order edit as a screen leaves it, before anything is written: what was sold, to
// whom, for how much and how it was paid, and the order it replaces. SaleWrite builds the order
// document from it (each kind of sale keeps its own fields and their order), adds the writer's
// fields (user, search terms, stock record) and builds the one batch.
struct SaleDraft {
    // Which document the sale is: each kind keeps the fields its orders have always had.
    enum class Kind {
        Checkout,      // the payment page's sale
        FreeInvoice,   // a free-form invoice: lines outside the catalogue, no stock
        Restaurant,    // a table's order, open or paid
        ManualCredit,  // a debt recorded as an unpaid sale of one undefined line
    };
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

    // One line as the order keeps it.
    struct Line {
        QString id;
        docdb::Map produit;  // the product's copy the order keeps
        qint64 quantite = 0;
        docdb::Map conditionnement;  // the sale unit (a catalogue line's)
        int course = 1;              // the course it is served with (a catalogue line's)
        QString commentaire;         // a free line's note
    };
    struct Amounts {
        qint64 total = 0;  // "montant_total": before VAT, after the discount
        qint64 ht = 0;
        qint64 tva = 0;
        qint64 ttc = 0;
        double rate = 0;  // "tva": the shop's rate the sale was worked out with
    };
    struct Payments {
        docdb::Array entries;  // PaymentHelpers' entries, in the order they were taken
        docdb::Array methods;  // "methodes"
    };
    struct Discount {
        qint64 amount = 0;
        QString source;  // "remise", "coupon", "prix_modifie", ...; empty for none
    };
    struct Coupon {
        QString id;
        QString code;
    };
    struct Credit {
        qint64 amount = 0;
        docdb::Value reminder;  // "date_rappel": a timestamp, or null
        bool rappel = true;
    };
    struct Table {
        std::optional<docdb::Map> table;  // {"id", "nom", "section"}
        std::optional<Utilisateur> serveur;
    };
    // A cargo shop's shipment; written only where the shop is a cargo one.
    struct Shipment {
        std::optional<QString> from;       // "pays_provenance"
        std::optional<QString> reference;  // "reference_suivi"
        std::optional<QString> status;     // an edit's stored "statut_expedition"
    };
    // A pressing shop's pickup; written only where the shop is a pressing one.
    struct Pressing {
        docdb::Value pickup;  // "date_recuperation_prevue": a timestamp, or null
        std::optional<QString> status;
    };

    Kind kind = Kind::Checkout;
    Boutique shop;

    QString numero;
    qint64 ordre = 0;
    QDateTime date;  // "date_commande"; its day is "date_only"
    bool proFormat = false;
    std::optional<Customer> customer;

    QList<Line> items;  // the order's lines as sold
    QList<Panier> lines;  // the cart grouped by product: the stock they move
    Amounts amounts;
    Payments payments;
    qint64 paid = 0;  // "montant_payer" once saved
    Discount discount;
    std::optional<Coupon> coupon;  // written with a coupon's discount
    Credit credit;
    Table table;
    Shipment shipment;
    std::optional<Pressing> pressing;
    bool wholesale = false;       // "commande_en_gros"
    qint64 wholesaleSaving = 0;   // "economie_gros"
    bool affectsStock = false;    // the checkout's "affecter_stock"
    // A restaurant's open order of an earlier day paid today: moved to today, its day kept here.
    std::optional<QDateTime> movedFrom;

    std::optional<Commande> edit;    // the order this save replaces; none for a new order
    std::optional<docdb::Map> stored;  // the edited order as the screen already read it
    EditWrite editWrite = EditWrite::Merge;
    std::optional<qint64> paidBefore;  // else read from the stored order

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

    // A new order's id chosen by the caller, so a retried write lands on the same order; none
    // draws one.
    std::optional<QString> orderId;
    // The caller's own fields of the order, written with it (over the kind's), so the order is
    // judged as what it is from its first write.
    docdb::Map fields;
    // The caller's own writes that stand or fall with the order (its links, what it replaces),
    // written in the writer's one batch after the order's; one that names the order chooses its
    // id (orderId).
    LedgerEntries alsoWrites;
};
