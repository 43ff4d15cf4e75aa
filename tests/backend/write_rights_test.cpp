// The write-rights table against the access rules: every collection a device may write has the
// right its screens ask, found by the collection's whole path.
#include "backend/access_rights.h"
#include "backend/access_rules.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace backend::access;
using docdb::Map;

// A collection only the back end writes is covered by its rule; every other one needs its row
// in the table or a rule of its own, else its writes are refused. A row names a collection the
// API knows by its whole path, once, and no row sits beside a rule of its own.
TEST(WriteRights, EveryCollectionDevicesWriteHasItsRight) {
    for (const CollectionRule& rule : collectionRules()) {
        SCOPED_TRACE(rule.path.toStdString());
        const bool serverWritten = rule.scope == CollectionRule::Scope::ServerOnly || rule.readOnly;
        const bool covered = writeRightOf(rule.path) || ownRulePaths().contains(rule.path);
        if (serverWritten) EXPECT_FALSE(covered) << "a right no device can use";
        else EXPECT_TRUE(covered) << "devices may write it, and no right says who";
    }
    QSet<QString> seen;
    for (const WriteRight& right : writeRights()) {
        SCOPED_TRACE(right.path.toStdString());
        EXPECT_FALSE(seen.contains(right.path)) << "two rows";
        seen.insert(right.path);
        const CollectionRule* rule = ruleOf(right.path);
        ASSERT_TRUE(rule) << "no collection of that path";
        EXPECT_EQ(rule->path, right.path);
        EXPECT_FALSE(ownRulePaths().contains(right.path));
    }
    for (const QString& path : ownRulePaths()) {
        const CollectionRule* rule = ruleOf(path);
        EXPECT_TRUE(rule && rule->path == path) << path.toStdString();
    }
}

// A sub-collection is judged by its own path: an archive's rows under ".../caisses" or
// ".../depenses" are no cash session and no expense, whose own rules would let a sales clerk
// write his own. A collection without a right takes no write at all.
TEST(WriteRights, ACollectionIsJudgedByItsWholePath) {
    Rights clerk;
    clerk.uid = QStringLiteral("u1");
    clerk.entrepriseId = QStringLiteral("A");
    clerk.record = Map{{"code", "4444"}, {"role", "Commerciale"}, {"entreprise", Map{{"id", "A"}}}};
    const Map ownSession{{"boutique", Map{{"id", "sa"}}}, {"utilisateur", Map{{"id", "u1"}}}};
    const Map expense{{"boutique", Map{{"id", "sa"}}}, {"montant", 900000}, {"caissier", Map{{"id", "u1"}}}};
    struct Case {
        const char* path;
        Map data;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"caisses/s1", ownSession, true},
        {"currency_change_archives/x1/caisses/s1", ownSession, false},
        {"currency_change_archives/x1/depenses/d1", expense, false},
        {"caisses/s1/transactions/t1", Map{{"transactionId", "t1"}, {"amount", 500}}, true},
        {"boutiques_public/sa", Map{{"nom", "Boutique A"}}, false},
        {"commandes_brouillon/o1", Map{{"boutique", Map{{"id", "sa"}}}}, true},
    };
    const Reader read = [&](const QString& path) -> std::optional<Map> {
        if (path == QLatin1String("caisses/s1")) return ownSession;
        return std::nullopt;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const docdb::Write w{docdb::Write::Kind::Set, QString::fromLatin1(c.path), c.data, {}};
        if (c.allowed) {
            EXPECT_NO_THROW(checkRights(clerk, w, std::nullopt, c.data, read));
        } else {
            try {
                checkRights(clerk, w, std::nullopt, c.data, read);
                ADD_FAILURE() << "written";
            } catch (const docdb::Error& e) {
                EXPECT_EQ(e.code(), QString(docdb::Code::PermissionDenied));
            }
        }
    }
}
