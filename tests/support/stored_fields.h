#pragma once

#include "docdb/value.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

// A stored document compared field by field with what a test expects of it: every key in its
// stored place, each value of the same kind and content, nothing more. A field whose value the
// test cannot know (a server's time, a random id) is checked by what it must be.
struct StoredField {
    QString key;
    docdb::Value value;
    std::function<bool(const docdb::Value&)> check = {};  // replaces the value when given
    QString what = {};                                     // what check asks, for the message

    static StoredField is(QString key, std::function<bool(const docdb::Value&)> check, QString what) {
        return StoredField{std::move(key), docdb::Value(), std::move(check), std::move(what)};
    }
};

inline bool isTimestamp(const docdb::Value& v) { return v.isTimestamp(); }

// Equal and of the same kind all the way down (a stored 5 is not a stored 5.0), maps in one order.
inline bool sameStored(const docdb::Value& a, const docdb::Value& b) {
    if (a.type() != b.type()) return false;
    if (a.isArray()) {
        const docdb::Array &x = a.toArray(), &y = b.toArray();
        if (x.size() != y.size()) return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (!sameStored(x[i], y[i])) return false;
        return true;
    }
    if (a.isMap()) {
        const docdb::Map &x = a.toMap(), &y = b.toMap();
        if (x.size() != y.size()) return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (x.at(i).first != y.at(i).first || !sameStored(x.at(i).second, y.at(i).second)) return false;
        return true;
    }
    return a == b;
}

// The search terms an order number is found by: each of its prefixes.
inline docdb::Array numberPrefixes(const QString& numero) {
    docdb::Array out;
    for (int n = 1; n <= numero.size(); ++n) out.push_back(numero.left(n));
    return out;
}

// Payment entries as the sale core writes them: a random "id", then the date, amount and method.
struct StoredPayment {
    QString methode;
    qint64 montant = 0;
    QDateTime at;
};
inline StoredField storedPayments(QString key, std::vector<StoredPayment> expected) {
    return StoredField::is(
        std::move(key),
        [expected](const docdb::Value& v) {
            const docdb::Array& a = v.toArray();
            if (!v.isArray() || a.size() != expected.size()) return false;
            for (size_t i = 0; i < a.size(); ++i) {
                const docdb::Map& e = a[i].toMap();
                const docdb::Map without{{"date_paiement", docdb::Value(expected[i].at)},
                                         {"montant", docdb::Value(expected[i].montant)},
                                         {"methode", docdb::Value(expected[i].methode)}};
                docdb::Map rest;
                for (qsizetype k = 1; k < e.size(); ++k) rest.insert(e.at(k).first, e.at(k).second);
                if (e.size() == 0 || e.at(0).first != "id" || e.value("id").toString().isEmpty() ||
                    !sameStored(docdb::Value(rest), docdb::Value(without)))
                    return false;
            }
            return true;
        },
        QStringLiteral("%1 payment entries of a random id, date, amount and method").arg(expected.size()));
}

inline void expectStoredFields(const docdb::Map& stored, const std::vector<StoredField>& expected) {
    QStringList storedKeys, expectedKeys;
    for (const auto& [k, v] : stored) storedKeys << k;
    for (const StoredField& f : expected) expectedKeys << f.key;
    EXPECT_EQ(storedKeys.join(", ").toStdString(), expectedKeys.join(", ").toStdString()) << "the fields and their order";
    for (const StoredField& f : expected) {
        if (!stored.contains(f.key)) continue;  // reported above
        const docdb::Value got = stored.value(f.key);
        if (f.check) EXPECT_TRUE(f.check(got)) << f.key.toStdString() << " must be " << f.what.toStdString() << ", is "
                                               << got.debugString().toStdString();
        else EXPECT_TRUE(sameStored(got, f.value)) << f.key.toStdString() << ": " << got.debugString().toStdString() << " instead of "
                                     << f.value.debugString().toStdString();
    }
}
