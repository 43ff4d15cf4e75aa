#pragma once

#include "order_management/commande_page_state.h"
#include "orders/commande.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// What the order table, the order cards and the restaurant grid show of an order, by the
// shop's kind: columns, badges, lines, the dining room's elapsed time and accent. Pure, so
// a test reads them without a window.
namespace CommandeListCells {

// The order screens' status colours, shared by the badges of every view.
namespace Colors {
inline const QColor green{0x0B, 0x8E, 0x36};
inline const QColor red{0xF4, 0x43, 0x36};
inline const QColor orange{0xFF, 0x57, 0x22};
inline const QColor darkOrange{0xEF, 0x6C, 0x00};
inline const QColor indigo{0x3F, 0x51, 0xB5};
inline const QColor teal{0x00, 0x96, 0x88};
inline const QColor blueGrey{0x60, 0x7D, 0x8B};
inline const QColor grey{0x9E, 0x9E, 0x9E};
inline const QColor kitchenDone{0x16, 0xA3, 0x4A};
inline const QColor kitchenPreparing{0xE6, 0x7E, 0x22};
inline const QColor slate{0x64, 0x74, 0x8B};
inline const QColor late{0xDC, 0x26, 0x26};
inline const QColor rowShade{0xFA, 0xFB, 0xFC};
}  // namespace Colors

enum class Cell {
    date, recipient, sender, livraisonStatus, client, pressingStatus, pickupDate, reference, cargoStatus, table,
    totalHt, server, vat, totalTtc, reduction, deliveryNote, articles, paid, credit, profit, cashier, actions
};
struct Column {
    Cell cell;
    QString headerKey;
    int weight;
};
// In order; the middle ones by the shop's kind, tested as delivery company, dry cleaner, cargo
// agent, then the others.
std::vector<Column> columns(const CommandePageState::ShopKind& kind, bool canSeeProfit);
int tableMinimumWidth();

struct Badge {
    QString text;
    QColor color;
    QString icon;  // the kitchen badge's
};
// "done", "preparing", anything else pending.
Badge kitchenBadge(const QString& status);
QString kitchenStatusLabel(const QString& status);
// "LIVRÉ" in green or "NON LIVRÉ" in red.
Badge deliveredBadge(bool delivered);
Badge pressingBadge(const Commande& order);
Badge cargoBadge(const Commande& order);

// The card's badges in order: online, kitchen, wholesale, pro-forma or in progress, returned,
// delivered when the enterprise shows it.
struct CardFacts {
    bool listedOpenRestaurantOrder = false;
    std::optional<QString> kitchenStatus;
    bool showsDeliveryStatus = false;
    bool hospitality = false;
};
std::vector<Badge> cardBadges(const Commande& order, const CardFacts& facts);

// The card's total: what is due, the TTC the list and the detail show, refunds taken off. Without
// VAT it is the HT, unless a discount came off it, which leaves a plain total (as the detail names it).
struct CardTotal {
    QString labelKey;
    qint64 amount;
};
CardTotal cardTotal(const Commande& order);

// The card's customer line: for a delivery company the recipient, else the customer; none
// without a customer or with a blank name.
std::optional<QString> clientLine(const Commande& order, bool isLivraison);
struct ContextLine {
    QString text;
    QString icon;
    bool awaitingDriver = false;  // drawn in dark orange
};
std::optional<ContextLine> contextLine(const Commande& order, const CommandePageState::ShopKind& kind);

// The table's name, its section's (a map only), the server's; empty when absent.
QString tableName(const Commande& order);
QString sectionName(const Commande& order);
QString serverName(const Commande& order);

// The dining room's wait since date at now: "<1 min" (also for a future date), "N min",
// "Nh", "NhMM", and past a day the date itself.
QString elapsedLabel(const QDateTime& date, const QDateTime& now);
// Slate under 20 minutes, orange to 44, red from 45.
QColor elapsedColor(const QDateTime& date, const QDateTime& now);
// The palette entry of the table's name (else the order number), the same on every machine.
int accentIndex(const Commande& order);
QColor accentColor(const Commande& order);

}  // namespace CommandeListCells
