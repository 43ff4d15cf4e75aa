/*
 * Works out what the order views display from an order and the shop's kind, and returns plain
 * values: columns, badges, lines and colours. The functions store nothing from one call to the
 * next, and the current time is passed in as now. Missing and blank texts both come out of textIn
 * as an empty string, so the functions built on it need only one test. Columns and the card's
 * total carry translation keys, while badges and context lines carry text ready to show.
 */
#include "order_management/ui/commande_list_cells.h"

#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/record_fields.h"
#include "order_management/commande_detail_view.h"
#include "orders/boutique_cargo.h"
#include "orders/boutique_pressing.h"
#include "orders/client_keys.h"
#include "orders/commande_keys.h"
#include "printing/tickets/storefront_fulfillment.h"
#include "session/section_keys.h"
#include "session/utilisateur_keys.h"
#include "ui/pos_table_ui.h"

namespace CommandeListCells {

namespace {

// An absent map, an absent key and a value without a text form all give an empty string. Trimming
// makes a name of spaces count as absent, and "  Ana " becomes "Ana".
QString textIn(const std::optional<docdb::Map>& map, const QString& key) {
    if (!map) return {};
    return records::textForm(map->value(key)).value_or(QString()).trimmed();
}

// Whole minutes, rounded down: 119 seconds give 1. A date after now gives 0, as does an invalid
// one, for which secsTo returns 0, so the result is never negative.
qint64 minutesSince(const QDateTime& date, const QDateTime& now) {
    const qint64 secs = date.secsTo(now);
    return secs <= 0 ? 0 : secs / 60;
}
}  // namespace

// The kinds are tested in turn and the first match decides, so a shop with two flags set gets the
// columns of the earlier test. A restaurant that shows neither delivery notes nor profit gets ten:
// date, client, table, server, total_ttc, articles, paid_label, amount_due, cashier and actions.
std::vector<Column> columns(const CommandePageState::ShopKind& k, bool canSeeProfit) {
    std::vector<Column> out{{Cell::date, QStringLiteral("date"), 3}};
    if (k.isLivraison) {
        out.push_back({Cell::recipient, QStringLiteral("recipient"), 3});
        out.push_back({Cell::sender, QStringLiteral("sender"), 2});
        out.push_back({Cell::livraisonStatus, QStringLiteral("status"), 2});
    } else if (k.isPressing) {
        out.push_back({Cell::client, QStringLiteral("client"), 3});
        out.push_back({Cell::pressingStatus, QStringLiteral("pressing_update_status"), 2});
        out.push_back({Cell::pickupDate, QStringLiteral("pressing_pickup_date"), 2});
    } else if (k.isCargo) {
        out.push_back({Cell::reference, QStringLiteral("reference"), 3});
        out.push_back({Cell::cargoStatus, QStringLiteral("cargo_update_status"), 2});
    } else {
        out.push_back({Cell::client, QStringLiteral("client"), 3});
        if (k.isHospitality) {
            out.push_back({Cell::table, QStringLiteral("table"), 2});
            out.push_back({Cell::server, QStringLiteral("server"), 2});
        } else {
            out.push_back({Cell::totalHt, QStringLiteral("total_ht"), 2});
            out.push_back({Cell::vat, QStringLiteral("vat"), 2});
        }
        // Shared by restaurants and ordinary shops, and pushed between the two tests so that it
        // follows whichever pair came before. The reduction must come after it, hence the second
        // test of the same flag.
        out.push_back({Cell::totalTtc, QStringLiteral("total_ttc"), 2});
        if (!k.isHospitality) out.push_back({Cell::reduction, QStringLiteral("reduction"), 2});
        // Inside the last branch on purpose of order: suivreLivraison adds no column for a
        // delivery company, a dry cleaner or a cargo agent.
        if (k.suivreLivraison) out.push_back({Cell::deliveryNote, QStringLiteral("delivery_note"), 2});
    }
    out.push_back({Cell::articles, QStringLiteral("articles"), 4});
    out.push_back({Cell::paid, QStringLiteral("paid_label"), 2});
    // The cell is the same for each kind; only its heading differs.
    out.push_back({Cell::credit, k.isHospitality ? QStringLiteral("amount_due") : QStringLiteral("credit"), 2});
    if (canSeeProfit) out.push_back({Cell::profit, QStringLiteral("profit"), 2});
    out.push_back({Cell::cashier, k.isCargo ? QStringLiteral("user") : QStringLiteral("cashier"), 2});
    out.push_back({Cell::actions, QStringLiteral("actions"), 3});
    return out;
}

int tableMinimumWidth() { return 1360; }

QString kitchenStatusLabel(const QString& status) {
    if (status == QLatin1String("done")) return T("kitchen_status_done");
    if (status == QLatin1String("preparing")) return T("kitchen_status_preparing");
    return T("kitchen_status_pending");
}

Badge kitchenBadge(const QString& status) {
    if (status == QLatin1String("done")) return {kitchenStatusLabel(status), Colors::kitchenDone, QStringLiteral("check_circle")};
    if (status == QLatin1String("preparing"))
        return {kitchenStatusLabel(status), Colors::kitchenPreparing, QStringLiteral("local_fire_department")};
    return {kitchenStatusLabel(status), Colors::slate, QStringLiteral("schedule")};
}

Badge deliveredBadge(bool delivered) {
    return delivered ? Badge{QStringLiteral("LIVRÉ"), Colors::green, {}} : Badge{QStringLiteral("NON LIVRÉ"), Colors::red, {}};
}

// The colour is chosen from the stored status and not from its label, so it does not change with
// the language. An absent or unlisted status keeps the blue-grey set first.
Badge pressingBadge(const Commande& order) {
    const QString s = order.statutPressing.value_or(QString());
    QColor c = Colors::blueGrey;
    if (s == QLatin1String("recupere")) c = Colors::green;
    else if (s == QLatin1String("pret")) c = Colors::teal;
    else if (s == QLatin1String("en_traitement")) c = Colors::orange;
    return {BoutiquePressing::statutPressingLabel(order.statutPressing), c, {}};
}

// Works like pressingBadge, with grey for an absent or unlisted status. Transit and customs share
// the orange.
Badge cargoBadge(const Commande& order) {
    const QString s = order.statutExpedition.value_or(QString());
    QColor c = Colors::grey;
    if (s == QLatin1String("livre")) c = Colors::green;
    else if (s == QLatin1String("en_transit") || s == QLatin1String("en_douane")) c = Colors::orange;
    else if (s == QLatin1String("annule")) c = Colors::red;
    return {BoutiqueCargo::statutExpeditionLabel(order.statutExpedition), c, {}};
}

// The tests are independent, so badges add up, and the order of the pushes is the order on the
// card. A wholesale pro-forma with a return gives wholesale, pro-forma and returned, in that
// order.
std::vector<Badge> cardBadges(const Commande& order, const CardFacts& f) {
    std::vector<Badge> out;
    if (StorefrontFulfillment::isStorefrontCommande(order)) out.push_back({T("online_order"), Colors::indigo, {}});
    // Both conditions are needed: a kitchen status on an order outside a restaurant shows no
    // badge, and the status is read only once it is known to exist.
    if (f.hospitality && f.kitchenStatus) out.push_back(kitchenBadge(*f.kitchenStatus));
    if (order.commandeEnGros) out.push_back({T("wholesale").toUpper(), Colors::green, {}});
    if (order.proFormat) out.push_back({f.listedOpenRestaurantOrder ? T("in_progress") : T("proforma"), Colors::orange, {}});
    if (order.hasRetourDefectueux()) out.push_back({T("retour_def_button"), Colors::orange, {}});
    if (f.showsDeliveryStatus)
        out.push_back(order.status ? Badge{T("delivered"), Colors::green, {}} : Badge{T("not_delivered"), Colors::red, {}});
    return out;
}

CardTotal cardTotal(const Commande& order) {
    return {CommandeDetailView::totalDueKey(order), order.montantTtcNet()};
}

// For a delivery company a blank recipient gives no line at all: the customer's own name is not
// used in its place.
std::optional<QString> clientLine(const Commande& order, bool isLivraison) {
    if (!order.client) return std::nullopt;
    const QString name = isLivraison ? textIn(order.client, ClientKeys::nomDestinataire) : textIn(order.client, ClientKeys::nom);
    if (name.isEmpty()) return std::nullopt;
    return name;
}

QString tableName(const Commande& order) { return textIn(order.table, CommandeKeys::tableNom); }

// A section stored as something other than a map is ignored, not turned into text; the name inside
// a map is trimmed as textIn does.
QString sectionName(const Commande& order) {
    if (!order.table) return {};
    const docdb::Value section = order.table->value(CommandeKeys::tableSection);
    if (!section.isMap()) return {};
    return records::textForm(section.toMap().value(SectionKeys::nom)).value_or(QString()).trimmed();
}

QString serverName(const Commande& order) { return textIn(order.serveur, UtilisateurKeys::nom); }

// Returns a single line, the first that applies: status, then driver, then table, then tracking
// reference. A cargo order with a status therefore shows that status, and its reference has a
// chance only when the status is missing or empty.
std::optional<ContextLine> contextLine(const Commande& order, const CommandePageState::ShopKind& k) {
    if (k.isPressing && order.statutPressing && !order.statutPressing->isEmpty())
        return ContextLine{BoutiquePressing::statutPressingLabel(order.statutPressing), QStringLiteral("local_laundry_service")};
    if (k.isCargo && order.statutExpedition && !order.statutExpedition->isEmpty())
        return ContextLine{BoutiqueCargo::statutExpeditionLabel(order.statutExpedition), QStringLiteral("local_shipping")};
    // A storefront delivery with neither a driver's name nor a wait for one gives no line here and
    // goes on to the table and reference tests below.
    if (StorefrontFulfillment::isStorefrontDelivery(order)) {
        if (const auto driver = StorefrontFulfillment::commandeLivreurDisplay(order); driver && !driver->isEmpty())
            return ContextLine{*driver, QStringLiteral("delivery_dining")};
        if (StorefrontFulfillment::commandeAwaitingLivreur(order))
            return ContextLine{T("storefront_livraison_awaiting_driver"), QStringLiteral("delivery_dining"), true};
    }
    const QString table = tableName(order);
    if (k.isHospitality && !table.isEmpty()) {
        // A table kept without a section shows its name alone.
        const QString section = sectionName(order);
        QString text = T("table") + QStringLiteral(": ") + table;
        if (!section.isEmpty()) text += QStringLiteral(", ") + section;
        return ContextLine{text, QStringLiteral("restaurant")};
    }
    // Trimmed first, so a reference made of spaces counts as none.
    const QString ref = order.referenceSuivi.value_or(QString()).trimmed();
    if (k.isCargo && !ref.isEmpty())
        return ContextLine{T("cargo_tracking_ref") + QStringLiteral(": ") + ref, QStringLiteral("local_shipping")};
    return std::nullopt;
}

// 59 minutes give "59 min", 60 give "1h", 65 give "1h05" and 1439 give "23h59"; at 1440 the date
// takes over.
QString elapsedLabel(const QDateTime& date, const QDateTime& now) {
    const qint64 m = minutesSince(date, now);
    const qint64 h = m / 60;
    if (m < 1) return QStringLiteral("<1 min");
    if (m < 60) return QString::number(m) + QStringLiteral(" min");
    // Tested before the two hour forms, or exactly one day would read "24h".
    if (h >= 24) return Dates::formatDateLong(date.toString(Qt::ISODateWithMs));
    if (m % 60 == 0) return QString::number(h) + QLatin1Char('h');
    // The minutes are padded to two digits, without which 1 hour 5 would read "1h5".
    return QString::number(h) + QLatin1Char('h') + QStringLiteral("%1").arg(m % 60, 2, 10, QLatin1Char('0'));
}

// Compares the same rounded-down minutes as the label, so the two agree: 19 min 59 s is still 19
// and slate, and the next second turns it to the second colour.
QColor elapsedColor(const QDateTime& date, const QDateTime& now) {
    const qint64 m = minutesSince(date, now);
    if (m < 20) return Colors::slate;
    if (m < 45) return Colors::kitchenPreparing;
    return Colors::late;
}

// Orders of one table share a colour because the table's name is the key; only without one does
// the order number serve. A fixed hash over the UTF-8 bytes is needed here, as Qt's own qHash may
// be seeded differently in each run. With 8 results, different tables can share a colour.
int accentIndex(const Commande& order) {
    const QString table = tableName(order);
    const QString key = table.isEmpty() ? order.numeroCommande : table;
    return int(PosTableUi::fnv1a(key.toUtf8()) % 8U);
}

// The palette's size and the modulo in accentIndex go together: fewer than 8 entries would let the
// index run past the end. Reordering them changes the colour each table is known by.
QColor accentColor(const Commande& order) {
    static const QColor palette[8] = {QColor(0x25, 0x63, 0xEB), QColor(0x16, 0xA3, 0x4A), QColor(0xE6, 0x7E, 0x22),
                                      QColor(0x93, 0x33, 0xEA), QColor(0x0D, 0x94, 0x88), QColor(0xDC, 0x26, 0x26),
                                      QColor(0xCA, 0x8A, 0x04), QColor(0x47, 0x55, 0x69)};
    return palette[accentIndex(order)];
}

}  // namespace CommandeListCells
