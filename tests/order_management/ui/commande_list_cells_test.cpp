/*
 * Checks the functions that work out what an order's row or card shows: initials, waiting time,
 * accent, columns, badges, total and context line. Most tests build an order from a small map with
 * order(), pass it to one function and compare the result with a written-out expectation; no
 * widget is created. Where time matters the present moment is an argument, so results do not
 * depend on when the tests run. The functions choose by the order's fields and by the kind of
 * shop, which is why many cases differ in a single flag.
 */
#include "order_management/ui/commande_list_cells.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "ui/pos_table_ui.h"

#include <gtest/gtest.h>

using docdb::Map;
namespace C = CommandeListCells;

namespace {

// Dates an order read without its date.
const platform::FakeClock kClock;

// A plain order with a number, a shop and a date but no table, client or delivery, so order({})
// stands for the case with nothing special to show. A test adds the fields it is about.
Commande order(Map extra) {
    Map m{{"numero_commande", "N-17"}, {"boutique", Map{{"id", "B1"}, {"nom", "B"}, {"entreprise", Map{{"id", "E1"}}}}},
          {"date_commande", QDateTime(QDate(2026, 1, 15), QTime(10, 0))}};
    for (const auto& [k, v] : extra) m.insert(k, v);
    return Commande::fromJson("c", m, kClock);
}

TEST(CommandeListCells, InitialsOfANameForItsAvatar) {
    // A blank name gives a question mark, a single word its first two letters, and several words
    // the initials of the first two: "awa diallo bah" gives AD, the third word being left out.
    // Extra spaces do not count as words.
    const std::vector<std::pair<QString, QString>> cases = {
        {"", "?"}, {"   ", "?"}, {"a", "A"}, {"Mamadou", "MA"}, {"awa diallo bah", "AD"}, {"  Fanta   Camara ", "FC"}};
    for (const auto& [name, initials] : cases) EXPECT_EQ(PosTableUi::initialsFor(name), initials) << name.toStdString();
    // A name keeps its colour from run to run.
    EXPECT_EQ(PosTableUi::avatarColorFor("Mamadou"), PosTableUi::avatarColorFor("Mamadou"));
}

TEST(CommandeListCells, TheDiningRoomsWaitAndItsColour) {
    const QDateTime now(QDate(2026, 1, 15), QTime(12, 0));
    struct Case {
        qint64 minutes;  // before now; negative: in the future
        QString label;
        QColor color;
    };
    // The cases sit on both sides of each limit: the colour changes at 20 and 45 minutes, the
    // label turns to hours at 60 and to a date at 24 hours. Minutes after the hour take two
    // digits, so 125 = 2 × 60 + 5 reads 2h05, while a full hour shows none. A time in the future
    // reads as no wait.
    const std::vector<Case> cases = {
        {0, "<1 min", C::Colors::slate},
        {-30, "<1 min", C::Colors::slate},
        {19, "19 min", C::Colors::slate},
        {20, "20 min", C::Colors::kitchenPreparing},
        {44, "44 min", C::Colors::kitchenPreparing},
        {45, "45 min", C::Colors::late},
        {59, "59 min", C::Colors::late},
        {60, "1h", C::Colors::late},
        {65, "1h05", C::Colors::late},
        {125, "2h05", C::Colors::late},
        {24 * 60, Dates::formatDateLong(now.addSecs(-24 * 3600).toString(Qt::ISODateWithMs)), C::Colors::late},
    };
    for (const Case& c : cases) {
        // The minus turns an age into a moment: 45 gives 11:15, and -30 gives 12:30, after now.
        const QDateTime at = now.addSecs(-c.minutes * 60);
        EXPECT_EQ(C::elapsedLabel(at, now), c.label) << c.minutes;
        EXPECT_EQ(C::elapsedColor(at, now), c.color) << c.minutes;
    }
    // Whole minutes, the seconds dropped.
    EXPECT_EQ(C::elapsedLabel(now.addSecs(-59), now), "<1 min");
    // 20 × 60 - 1 = 1199 seconds, one short of 20 minutes; rounding would give 20, and with it the
    // next colour.
    EXPECT_EQ(C::elapsedLabel(now.addSecs(-(20 * 60 - 1)), now), "19 min");
}

TEST(CommandeListCells, OrdersOfOneTableShareTheirAccentOnEveryRun) {
    // The two numbers differ on purpose: if the number counted when a table is set, the accents
    // could part.
    const Commande a = order({{"table", Map{{"nom", "Terrasse 4"}}}, {"numero_commande", "A"}});
    const Commande b = order({{"table", Map{{"nom", "Terrasse 4"}}}, {"numero_commande", "B"}});
    EXPECT_EQ(C::accentIndex(a), C::accentIndex(b));
    // FNV-1a of the name's UTF-8 bytes, into eight.
    EXPECT_EQ(C::accentIndex(a), int(PosTableUi::fnv1a(QByteArray("Terrasse 4")) % 8));
    // Without a table the number picks it.
    EXPECT_EQ(C::accentIndex(order({})), int(PosTableUi::fnv1a(QByteArray("N-17")) % 8));
    // The É takes two bytes in UTF-8, so hashing the name in another encoding would give another
    // value.
    EXPECT_EQ(C::accentIndex(order({{"table", Map{{"nom", "Salle É"}}}})), int(PosTableUi::fnv1a(QString("Salle É").toUtf8()) % 8));
}

// Reduces the columns to their header keys, so one comparison checks which are present and in what
// order.
std::vector<QString> headers(const CommandePageState::ShopKind& k, bool profit) {
    std::vector<QString> out;
    for (const auto& c : C::columns(k, profit)) out.push_back(c.headerKey);
    return out;
}

TEST(CommandeListCells, TheTablesColumnsByTheShopsKind) {
    using K = CommandePageState::ShopKind;
    const std::vector<QString> tail = {"articles", "paid_label"};
    // Before the shop's document: a delivery company's columns in hospitality wording.
    EXPECT_EQ(headers(K{}, false), (std::vector<QString>{"date", "recipient", "sender", "status", "articles", "paid_label",
                                                          "amount_due", "cashier", "actions"}));
    // The flags are positional, so a field added or moved in ShopKind changes what these lines
    // mean. Here the fourth is set, and the profit argument puts its column right after the
    // credit.
    EXPECT_EQ(headers(K{false, false, false, true, false}, true),
              (std::vector<QString>{"date", "client", "pressing_update_status", "pressing_pickup_date", "articles", "paid_label",
                                    "credit", "profit", "cashier", "actions"}));
    EXPECT_EQ(headers(K{false, false, true, false, false}, false),
              (std::vector<QString>{"date", "reference", "cargo_update_status", "articles", "paid_label", "credit", "user",
                                    "actions"}));
    EXPECT_EQ(headers(K{false, false, false, false, true}, false),
              (std::vector<QString>{"date", "client", "table", "server", "total_ttc", "articles", "paid_label", "amount_due",
                                    "cashier", "actions"}));
    EXPECT_EQ(headers(K{true, false, false, false, false}, true),
              (std::vector<QString>{"date", "client", "total_ht", "vat", "total_ttc", "reduction", "delivery_note", "articles",
                                    "paid_label", "credit", "profit", "cashier", "actions"}));
    // A delivery company wins over the other kinds, as it is tested first.
    EXPECT_EQ(headers(K{false, true, true, true, false}, false)[1], "recipient");
}

TEST(CommandeListCells, TheCardsBadgesInTheirOrder) {
    // Everything is set at once, so that the order of the badges can be seen. CardFacts brings
    // what is passed beside the order, such as the kitchen status.
    const Commande o = order({{"vitrine", true}, {"commande_en_gros", true}, {"pro_format", true}, {"status", true}});
    C::CardFacts f;
    f.hospitality = true;
    f.kitchenStatus = QStringLiteral("done");
    f.showsDeliveryStatus = true;
    f.listedOpenRestaurantOrder = true;
    QStringList texts;
    for (const auto& b : C::cardBadges(o, f)) texts << b.text;
    EXPECT_EQ(texts, (QStringList{AppTranslations::tr("online_order"), AppTranslations::tr("kitchen_status_done"),
                                  AppTranslations::tr("wholesale").toUpper(), AppTranslations::tr("in_progress"),
                                  AppTranslations::tr("delivered")}));
    EXPECT_TRUE(C::cardBadges(order({}), C::CardFacts{}).empty());
}

// The phone card shows what is due, the figure the list and the detail end on: a coupon comes off
// before the VAT computed on the net, and a refund comes off after.
TEST(CommandeListCells, TheCardsTotalIsWhatIsDue) {
    using docdb::Array;
    const auto lineOf = [](const char* id, qint64 prix, qint64 quantite) {
        return Map{{"produit", Map{{"id", id}, {"nom", id}, {"prix_vente", prix}}}, {"quantite", quantite}};
    };
    // 300 000 taxed and 25 000 untaxed, 10 % off: 18 % of the taxed 270 000 left.
    const Array lines{lineOf("riz", 150000, 2), lineOf("sucre", 5000, 5)};
    // A refund is a payment with a negative amount. The stored total stays at 325 000, so the card
    // has to take off the 5 000 itself to reach 320 000.
    const Map refund{{"montant", -5000}, {"retour_defectueux", true}, {"produit_id", "sucre"}, {"quantite", 1}};
    const struct {
        const char* name;
        Map fields;
        QString labelKey;
        qint64 amount;
    } cases[] = {
        {"coupon on a partly taxed sale",
         Map{{"lignes", lines}, {"reduction", 32500}, {"reduction_source", "coupon"}, {"montant_tva", 48600},
             {"montant_ttc", 341100}, {"montant_total", 341100}, {"montant_payer", 341100}},
         "total_ttc", 341100},
        {"voucher without VAT",
         Map{{"lignes", lines}, {"reduction", 32500}, {"reduction_source", "bon_achat"}, {"montant_ttc", 292500},
             {"montant_total", 292500}, {"montant_payer", 292500}},
         "total", 292500},
        {"no VAT, a unit refunded",
         Map{{"lignes", lines}, {"montant_ttc", 325000}, {"montant_total", 325000}, {"montant_payer", 325000},
             {"paiements", Array{refund}}},
         "total_ht", 320000},
    };
    for (const auto& k : cases) {
        const C::CardTotal total = C::cardTotal(order(k.fields));
        EXPECT_EQ(total.labelKey, k.labelKey) << k.name;
        EXPECT_EQ(total.amount, k.amount) << k.name;
    }
}

TEST(CommandeListCells, TheCardsContextLine) {
    using K = CommandePageState::ShopKind;
    // The fifth flag makes the table the context; the online orders below are tried with no flag
    // set.
    const K restaurant{false, false, false, false, true};
    const auto withTable = order({{"table", Map{{"nom", "T2"}, {"section", Map{{"nom", "Terrasse"}}}}}});
    EXPECT_EQ(C::contextLine(withTable, restaurant)->text, AppTranslations::tr("table") + ": T2, Terrasse");
    const auto noSection = order({{"table", Map{{"nom", "T2"}}}});
    EXPECT_EQ(C::contextLine(noSection, restaurant)->text, AppTranslations::tr("table") + ": T2");
    const auto awaiting = order({{"vitrine", true}, {"client", Map{{"nom", "K"}, {"mode_retrait", "livraison"}}},
                                 {"livraison_en_attente_livreur", true}});
    const auto line = C::contextLine(awaiting, K{false, false, false, false, false});
    // The result is optional, so the test stops here rather than read through an empty one.
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->awaitingDriver);
    const auto driven = order({{"vitrine", true}, {"client", Map{{"nom", "K"}, {"mode_retrait", "livraison"}}},
                               {"livreur_nom", " Ibrahima "}, {"livreur_telephone", "620000000"}});
    // The spaces around the stored name are dropped before the phone number is joined to it.
    EXPECT_EQ(C::contextLine(driven, K{false, false, false, false, false})->text, "Ibrahima · 620000000");
    EXPECT_FALSE(C::contextLine(order({}), K{false, false, false, false, false}));
}

}  // namespace
