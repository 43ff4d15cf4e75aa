#pragma once

#include "checkout/paiement_page_state.h"
#include "session/utilisateur.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the checkout screen shows for a page state and the signed-in user: every decision of
// the views, so that they only draw. Texts are translation keys unless said otherwise.
namespace PaiementPageView {

enum class Special { none, cargo, pressing };
Special special(const Boutique& shop);

// The app bar: a title, and a subtitle for a special checkout.
struct AppBar {
    QString titleKey;
    QString subtitleKey;
    bool voucher = false;      // "gift_voucher": a customer is chosen
    bool voucherEnabled = false;
    bool invoiceDate = false;  // administrators, and a user without a role
};
AppBar appBar(const PaiementPageState& page, const std::optional<Utilisateur>& user);

bool showsVatSwitch(const PaiementPageState& page);
bool showsSmsSwitch(const PaiementPageState& page);
// "apply_vat" with the rate as a percent.
QString vatSwitchLabel(const PaiementPageState& page);
// Under the switch: the VAT applies only to the products flagged for it, and how many of the
// cart's lines are; when none is, that the switch changes nothing and where to flag them.
QString vatSwitchHint(const PaiementPageState& page);

// One line of the summary card, its text already filled in.
struct SummaryLine {
    enum class Kind { invoiceDate, totalHt, wholesale, discount, vat, finalAmount };
    Kind kind;
    QString text;
    QString amount;           // the final amount's figure
    bool removable = false;   // the invoice date's clear button, the coupon's remove button
};
std::vector<SummaryLine> summaryLines(const PaiementPageState& page);

// The buttons beside or under the amount field.
struct Action {
    QString key;  // "pay", "discount", "coupon"
    bool primary = true;
    bool enabled = true;
};
std::vector<Action> actions(const PaiementPageState& page, const std::optional<Utilisateur>& user);
QString saveButtonKey(const PaiementPageState& page, const std::optional<Utilisateur>& user);

// One cart line as the wide layout lists it; amounts without symbol.
struct CartLine {
    QString title;
    QString quantity;      // "x3"
    bool gros = false;     // the "GROS" badge
    QString unitPrice;
    QString struckPrice;   // the normal price, struck through; empty when none
    QString lineTotal;
    QString image;         // the product's picture path or address; empty for none
    QChar initial;
};
CartLine cartLine(const PaiementPageState& page, const Panier& line);
// The product's name, with the packaging in brackets when it has two or more.
QString cartItemTitle(const docdb::Map& produit, const docdb::Map& conditionnement);

// The customer card: its title and the picker's recipient option.
QString customerCardTitleKey(const Boutique& shop);
bool pickerAllowsCargoRecipient(const Boutique& shop);
// The banner's round badge: the name's first letter in capitals, "?" for an empty name.
QString customerInitial(const QString& nom);

// What choosing a customer in the picker does: a delivery business settles the recipient.
enum class Pick { choose, chooseThenRecipientSheet, confirmRecipient };
Pick pick(const Boutique& shop, const Customer& customer);

// The total banner of special checkouts: the amount, and the line count (none when empty).
struct Banner {
    QString amount;
    std::optional<int> lines;
};
std::optional<Banner> banner(const PaiementPageState& page);
// The pickup-date button: the date "dd/MM/yyyy HH:mm", else the card's title.
QString pickupButtonText(const PaiementPageState& page);

}  // namespace PaiementPageView
