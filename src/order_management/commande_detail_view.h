#pragma once

#include "orders/commande.h"
#include "session/boutique.h"
#include "session/utilisateur.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

// What the order's detail sheet shows, from the order and what the screen knows: the quick
// figures, the rows of each step and which footer buttons stand. Pure, so a test reads them
// without a window; texts are translation keys beside formatted values.
namespace CommandeDetailView {

enum class Tone { neutral, green, darkGreen, red, orange };

// The currency of every amount of the sheet: the order's shop copy's, and the screen's shop's in
// archive mode (the archive's old currency) or when the copy names none.
QString devise(const Commande& order, const Boutique& screenShop, bool archiveMode);
QString money(qint64 amount, const QString& devise);
// "dd/MM/yyyy HH:mm" of a stored timestamp or ISO text; empty for anything else.
QString dateText(const docdb::Value& value);
QString dateText(const QDateTime& value);

// The pager starts again at its first step whenever this changes.
QString pagerKey(const Commande& order);

struct Figure {
    QString labelKey;
    QString value;     // formatted, or a translation key when valueIsKey
    bool valueIsKey = false;
    Tone tone = Tone::neutral;
    QString icon;
};
std::array<Figure, 3> quickFigures(const Commande& order, const QString& devise);
// The name of what is due (montantTtcNet) on the detail's first figure and the list's card:
// "total_ttc" with VAT; without, "total_ht", or "total" once a discount came off the HT.
QString totalDueKey(const Commande& order);

struct Row {
    QString labelKey;
    QString value;
    Tone tone = Tone::neutral;
};

// Step "payment": the badge, then the rows in order; the history follows when there are payments.
struct PaymentStep {
    bool paid = false;  // "paid" badge, else "pending"
    std::vector<Row> rows;
    bool history = false;
};
PaymentStep paymentStep(const Commande& order, const QString& devise);

// One row of the payment history.
struct PaymentTile {
    bool refund = false;  // an after-sales refund line: replay icon in orange, only the print button
    QString method;
    QString when;  // "dd/MM/yyyy HH:mm"; now when the stored date cannot be read
    std::optional<QString> cheque;
    QString amount;
    bool negative = false;     // orange, else green
    bool corrections = false;  // the edit and delete buttons stand
};
PaymentTile paymentTile(const docdb::Map& entry, const QString& devise, bool admin, const QDateTime& now);

// The chips of step "actions", in their order.
enum class Chip { receipt, pressingStatus, cargoSlip, delivery, cargoStatus, onlineStatus, livreur, kitchenTicket, credit };
struct ChipFacts {
    bool archiveMode = false;
    bool isPressing = false;
    bool isCargo = false;
    bool suivreLivraison = false;
    bool isHospitality = false;
    bool mayPrintKitchen = false;  // imprimerTicketCuisine
    bool mayPay = false;           // effectuerDesPaiements
};
std::vector<Chip> chips(const Commande& order, const ChipFacts& facts);

// Step "actions": the delivery-person card of an online delivery that has a person or waits for
// one; none otherwise (a pickup never has one).
struct LivreurCard {
    bool assigned = false;  // the person's name and phone; else waiting ("storefront_livraison_awaiting_driver")
    QString text;
};
std::optional<LivreurCard> livreurCard(const Commande& order);

// Step "actions": the customer's card; none without a customer.
std::optional<std::vector<Row>> clientRows(const Commande& order);

// Step "details": the additional information, and the status card when it stands.
std::vector<Row> detailsRows(const Commande& order);
struct StatusCard {
    bool delivered = false;
    bool deliveryBadge = false;  // the shop follows deliveries
    std::optional<QString> reminder;
};
std::optional<StatusCard> statusCard(const Commande& order, bool followsDelivery);

// What the footer is told of the screen and the user.
struct FooterFacts {
    bool archiveMode = false;
    bool hospitality = false;
    bool mayPay = false;     // effectuerDesPaiements
    bool mayReturn = false;  // creerRetourDefectueux
    bool mayEditOrDelete = false;  // the order-actions rule
};
struct Footer {
    std::optional<QString> creditKey;  // "pay_credit" or "settle_credit"
    bool retourDef = false;
    bool editDelete = false;
    // Why nothing is offered: a rent invoice is paid from its lease ("order_rent_paid_from_lease").
    std::optional<QString> noteKey;
    bool isEmpty() const { return !creditKey && !retourDef && !editDelete && !noteKey; }
};
Footer footer(const Commande& order, const FooterFacts& facts);

// The replaced version's card: its number and total, in the screen's shop currency.
struct OriginalCard {
    QString numero;
    QString total;
};
std::optional<OriginalCard> originalCard(const Commande& order, const Boutique& screenShop);

}  // namespace CommandeDetailView
