#include "orders/mouvement_compte_client.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

TEST(MouvementCompteClientRead, KindAndDateInEveryStoredForm) {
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
        {"capitals, milliseconds", Value("RETRAIT"), Value(at.toMSecsSinceEpoch()), false, at},
        {"mixed case, ISO text", Value("Retrait"), Value(at.toUTC().toString(Qt::ISODateWithMs)), false, at},
        {"deposit", Value("depot"), Value(at), true, at},
        {"no kind is a deposit", Value(), Value(at.toMSecsSinceEpoch()), true, at},
        {"unknown kind is a deposit", Value("virement"), Value(), true, QDateTime()},
        {"unreadable date", Value("retrait"), Value("hier"), false, QDateTime()},
    };
    for (const Case& c : cases) {
        Map stored{{"montant", 5000}};
        if (!c.type.isNull()) stored.insert("type", c.type);
        if (!c.date.isNull()) stored.insert("date", c.date);
        const MouvementCompteClient m = MouvementCompteClient::fromJson("m1", stored);
        EXPECT_EQ(m.isDepot(), c.depot) << c.what;
        EXPECT_EQ(m.date, c.when) << c.what;
        EXPECT_EQ(m.montant, 5000) << c.what;
    }
}
