// The read rights of the modules against what they hold: a collection of personal or pay data
// is read by its right, never by the selling roles.
#include "backend/access_rights.h"
#include "backend/access_rules.h"
#include "app_indexes/application_modules.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace backend::access;
using docdb::Map;

namespace {
// Staff files, pay, time and leave; tenants, leases and rents; payouts. A new collection of such
// data goes on this list, and so must declare its read right.
const QStringList kPersonalOrPay = {
    "employes",          "contrats_employes",   "pointages",           "absences",
    "conges",            "primes",              "bulletins",           "rh_audit_events",
    "biens_immobiliers", "acteurs_immobiliers", "contrats_location",   "transactions_immobilieres",
    "immo_audit_events", "decaissements_djomy",
};

Rights ofRole(const QString& role) {
    Rights r;
    r.uid = QStringLiteral("u1");
    r.entrepriseId = QStringLiteral("A");
    r.record = Map{{"code", "4444"}, {"role", role}, {"entreprise", Map{{"id", "A"}}}};
    return r;
}
}  // namespace

TEST(ReadRights, EveryCollectionOfPersonalOrPayDataHasItsReadRight) {
    QSet<QString> seen;
    for (const Module& module : applicationModules())
        for (const ModuleCollection& c : module.collections) {
            if (!kPersonalOrPay.contains(c.access.path)) continue;
            SCOPED_TRACE(c.access.path.toStdString());
            seen.insert(c.access.path);
            EXPECT_FALSE(c.access.readRights.empty()) << "read by every user of the enterprise";
            EXPECT_FALSE(c.access.publicReads);
            for (const char* role : {"Caissier", "Commerciale", "Serveur", "Cuisinier"})
                EXPECT_FALSE(ofRole(role).mayAny(c.access.readRights)) << role;
            // What an employee reads of his own without the right names him by a field of its own.
            if (!c.access.ownEmployeeField.isEmpty() || !c.access.ownUserField.isEmpty())
                EXPECT_TRUE(c.access.path == "employes" || c.access.path == "pointages") << "no screen shows it to its employee";
        }
    for (const QString& path : kPersonalOrPay) EXPECT_TRUE(seen.contains(path)) << path.toStdString() << " is declared by no module";
}
