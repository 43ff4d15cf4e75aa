// The waiting counts' banner without widgets: hidden without entries or with an unreadable list,
// the count after a synchronisation, and which toast each outcome shows.
#include "inventaire_fixture.h"

#include "docdb/json.h"
#include "foundation/local_keys.h"
#include "platform/key_value_store.h"
#include "stock_control/pending_inventaires_state.h"

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// Entries are put in the key-value store by hand, then a banner is built over them; toasts gathers
// what it emits, in order.
class PendingInventairesStateTest : public InventaireFixture {
protected:
    // The entries of a test differ in their stamp and lines; date, shop and user are the same for
    // all.
    static Map entry(const Value& stamp, const Array& lignes) {
        return Map{{"date", "2026-01-14T18:30:00.000"}, {"date_only", 20260114}, {"note", Value()}, {"lignes", lignes},
                   {"boutique", shopMap("B1")}, {"utilisateur", Map{{"id", "u1"}, {"nom", "Awa"}}}, {"offline_timestamp", stamp}};
    }
    // Writes the whole list, replacing what waited before. Each element is itself a JSON text, as
    // text() makes it.
    void queue(const Array& texts) { TestWorld::kv().write(LocalKeys::pendingInventaires, Value(texts)); }
    static Value text(const Map& e) { return Value(QString::fromUtf8(docdb::json::write(Value(e)))); }
    std::unique_ptr<PendingInventairesState> banner() {
        auto b = std::make_unique<PendingInventairesState>(sync());
        // Connected before the first check, so a toast from that check would be caught too. With
        // the banner as context the connection ends with it.
        QObject::connect(b.get(), &PendingInventairesState::toast, b.get(), [this](bool ok, const QString& m, const QString& t) {
            toasts << QStringLiteral("%1|%2|%3").arg(ok ? "ok" : "error", m, t);
        });
        b->check();
        return b;
    }
    QStringList toasts;
};

}  // namespace

TEST_F(PendingInventairesStateTest, NothingWaitingShowsNothing) {
    EXPECT_FALSE(banner()->shown()) << "no key";
    queue({});
    EXPECT_FALSE(banner()->shown()) << "an empty list";
    queue({Value("pas du JSON")});
    EXPECT_FALSE(banner()->shown()) << "a list that cannot be read";
}

TEST_F(PendingInventairesStateTest, WhatCannotBeReplayedStaysCountedWithoutAToast) {
    stocked("p1", 10);
    stocked("p2", 5);
    // This line has quantities but no product, so there is nothing to apply it to.
    const Value noProduct(Map{{"ancien_stock", 1}, {"nouveau_stock", 2}});
    // The first entry's count is the text "7" and must still be applied: p1 goes from 10 to 7.
    queue({text(entry(1, Array{countLine("p1", 10, "7")})), text(entry(2, Array{noProduct})), text(entry(3, Array{countLine("p2", 5, 2)}))});
    auto b = banner();
    EXPECT_TRUE(b->shown());
    EXPECT_EQ(b->text(), "3 inventaires en attente de synchronisation");
    await(b->sync());
    EXPECT_FALSE(b->syncing());
    // Of three entries two are replayed and the one without a product stays. With something left
    // over, no success is announced.
    EXPECT_EQ(b->count(), 1);
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(stockOf("p1"), 7);
}

TEST_F(PendingInventairesStateTest, EachOutcomeHasItsToast) {
    stocked("p1", 10);
    queue({text(entry(1, Array{countLine("p1", 10, 4)}))});
    auto b = banner();
    await(b->sync());
    EXPECT_FALSE(b->shown());
    EXPECT_EQ(toasts, QStringList{"ok|Tous les inventaires ont été synchronisés avec succès|Synchronisation réussie"});

    toasts.clear();
    // The line starts from 4, the stock the first synchronisation left.
    queue({text(entry(2, Array{countLine("p1", 4, 5)}))});
    b->check();
    ASSERT_TRUE(b->shown());
    // The list is spoiled after check() has shown the banner, so the failure comes up inside
    // sync() and takes the error path.
    queue({Value("pas du JSON")});
    await(b->sync());
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts.front().startsWith("error|Erreur lors de la synchronisation: ")) << toasts.front().toStdString();
    EXPECT_TRUE(toasts.front().endsWith("|Erreur de synchronisation"));
    // The user sees the message without the exception's type name.
    EXPECT_FALSE(toasts.front().contains("Exception"));
    EXPECT_FALSE(b->syncing());
}

TEST_F(PendingInventairesStateTest, WhoMayNotCountSeesTheWaitingCountsWithoutReplayingThem) {
    queue({text(entry(1, Array{countLine("p1", 10, 7)}))});
    EXPECT_TRUE(banner()->canSync());
    signInWith({"voirInventaire"});
    // A new banner is built after the change of rights; the test says nothing of one already open.
    auto b = banner();
    EXPECT_TRUE(b->shown());
    EXPECT_FALSE(b->canSync());
}
