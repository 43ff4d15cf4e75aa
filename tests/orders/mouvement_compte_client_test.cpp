/*
 * Tests how a customer account movement is read from and written to a stored map. Reading accepts
 * several forms of kind, date, amount and customer or shop reference, and falls back to a default
 * where a value is absent or cannot be read. Writing produces one fixed form, which is then read
 * back to check that nothing was lost.
 */
#include "orders/mouvement_compte_client.h"

#include "support/test_world.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

TEST(MouvementCompteClientRead, KindAndDateInEveryStoredForm) {
    TestWorld world;  // its clock is the reader's "now"
    const QDateTime at(QDate(2024, 1, 31), QTime(15, 45));
    struct Case {
        const char* what;
        Value type;
        Value date;
        bool depot;
        QDateTime when;
    };
    const Case cases[] = {
        {"lower-case withdrawal, timestamp", Value("retrait"), Value(at), false, at},
        {"capitals, local milliseconds", Value("RETRAIT"), Value(at.toMSecsSinceEpoch()), false, at},
        {"mixed case, ISO text", Value("Retrait"), Value(at.toUTC().toString(Qt::ISODateWithMs)), false, at},
        {"deposit", Value("depot"), Value(at), true, at},
        {"no kind is a deposit", Value(), Value(at.toMSecsSinceEpoch()), true, at},
        {"unknown kind is a deposit, no date is now", Value("virement"), Value(), true, world.clock.now()},
        {"unreadable date is now", Value("retrait"), Value("hier"), false, world.clock.now()},
    };
    for (const Case& c : cases) {
        Map stored{{"montant", 5000}};
        // A null in the table means that the key is left out altogether, so these cases test a
        // missing field and not a stored null.
        if (!c.type.isNull()) stored.insert("type", c.type);
        if (!c.date.isNull()) stored.insert("date", c.date);
        const MouvementCompteClient m = MouvementCompteClient::fromJson("m1", stored, world.clock);
        EXPECT_EQ(m.isDepot(), c.depot) << c.what;
        // The test clock stands still, so the "now" taken while reading equals the one in the
        // table. The other dates are compared as moments, which is why the UTC text matches the
        // local time.
        EXPECT_EQ(m.date, c.when) << c.what;
        EXPECT_EQ(m.montant, 5000) << c.what;
    }
}

TEST(MouvementCompteClientRead, FlatOlderShapesReadLikeTheNestedMaps) {
    TestWorld world;
    const Map nested{{"client", Map{{"id", "c1"}, {"nom", "Awa"}}}, {"boutique", Map{{"id", "b1"}}}};
    const Map flat{{"client_id", "c1"}, {"client_nom", "Awa"}, {"boutique_id", "b1"}};
    for (const Map& stored : {nested, flat}) {
        const MouvementCompteClient m = MouvementCompteClient::fromJson("m1", stored, world.clock);
        EXPECT_EQ(m.clientId, "c1");
        EXPECT_EQ(m.clientNom, "Awa");
        EXPECT_EQ(m.boutiqueId, "b1");
    }
    // The nested map wins over a flat copy.
    const MouvementCompteClient both =
        MouvementCompteClient::fromJson("m1", Map{{"client", Map{{"id", "c2"}}}, {"client_id", "c1"}, {"boutique_id", 7}}, world.clock);
    EXPECT_EQ(both.clientId, "c2");
    // A shop id stored as a number is read as text.
    EXPECT_EQ(both.boutiqueId, "7");

    struct Amount {
        Value stored;
        qint64 read;
    };
    // Decimals are cut toward zero: -2500.9 gives -2500, where rounding down would give -2501.
    // Text is read when it is a plain number; "12,5" with its comma gives 0, as does a missing
    // amount.
    for (const Amount& a : {Amount{Value(2500.9), 2500}, Amount{Value(-2500.9), -2500}, Amount{Value("-300"), -300},
                            Amount{Value("12,5"), 0}, Amount{Value(), 0}}) {
        EXPECT_EQ(MouvementCompteClient::fromJson("m1", Map{{"montant", a.stored}}, world.clock).montant, a.read) << a.stored.debugString().toStdString();
    }
}

TEST(MouvementCompteClientWrite, StoresThePartsKeysInOrderAndTrimsTheNote) {
    TestWorld world;
    MouvementCompteClient m;
    m.id = "m1";
    m.type = TypeMouvementCompteClient::retrait;
    m.montant = 5000;
    m.soldeApres = 0;
    m.clientId = "c1";
    m.clientNom = "Awa";
    m.boutiqueId = "b1";
    m.date = QDateTime(QDate(2026, 3, 20), QTime(9, 30));
    m.utilisateur = Map{{"id", "u1"}, {"nom", "Fanta"}};

    m.note = " merci ";
    const Map stored = m.toJson();
    QStringList keys;
    // The map is walked in the order its keys were inserted, so this also checks the order of
    // writing. The movement's id is not among the keys and has to be passed again when reading.
    for (const auto& [k, v] : stored) keys << k;
    EXPECT_EQ(keys, (QStringList{"type", "montant", "solde_apres", "client", "boutique", "date", "note", "utilisateur"}));
    EXPECT_EQ(stored.value("type"), Value("retrait"));
    EXPECT_EQ(stored.value("note"), Value("merci"));
    EXPECT_TRUE(stored.value("date").isTimestamp());
    const MouvementCompteClient back = MouvementCompteClient::fromJson("m1", stored, world.clock);
    EXPECT_EQ(back.date, m.date);
    // The amount is stored as a positive 5000; the minus sign comes from the kind, retrait.
    EXPECT_EQ(back.signedAmount(), -5000);
    EXPECT_EQ(back.utilisateurNom(), "Fanta");

    for (const char* blank : {"", "   "}) {
        m.note = QString::fromLatin1(blank);
        // find gives a null pointer for an absent key: a blank note is left out, not stored as
        // empty text.
        EXPECT_EQ(m.toJson().find("note"), nullptr) << "\"" << blank << "\"";
    }
    m.note.reset();
    m.utilisateur.reset();
    EXPECT_EQ(m.toJson().find("utilisateur"), nullptr);
}
