// The write-rights table against the modules and the access rules: every collection a device
// may write has the right its screens ask, found by the collection's whole path.
#include "backend/access_rights.h"
#include "backend/access_rules.h"
#include "app_indexes/application_modules.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace backend::access;
using docdb::Map;

// Every module's collection is the server's rule of its path, declared once. One only the back
// end writes has no right; every other one has its rights or a rule of its own the back end
// has, or both when that rule starts from the table (the real-estate sweeps), never neither,
// else its writes are refused. The table holds the modules'
// rights and nothing else.
TEST(WriteRights, EveryModulesCollectionHasItsRightOrItsOwnRule) {
    QSet<QString> declared, own;
    for (const Module& module : applicationModules()) {
        for (const ModuleCollection& c : module.collections) {
            const QString& path = c.access.path;
            SCOPED_TRACE((module.name + QLatin1Char(' ') + path).toStdString());
            EXPECT_FALSE(declared.contains(path)) << "declared twice";
            declared.insert(path);
            const CollectionRule* rule = ruleOf(path);
            ASSERT_TRUE(rule) << "the server knows no such collection";
            EXPECT_EQ(rule->path, path);
            EXPECT_EQ(rule->ownRule, c.ownRule);
            const bool serverWritten = c.access.scope == CollectionAccess::Scope::ServerOnly || c.access.readOnly;
            if (serverWritten) EXPECT_FALSE(c.rights || c.ownRule) << "a right no device can use";
            else EXPECT_TRUE(c.rights.has_value() || c.ownRule) << "devices may write it: its rights, or a rule of its own";
            if (c.ownRule) {
                EXPECT_TRUE(ownRulePaths().contains(path)) << "no rule of the back end's judges it";
                own.insert(path);
            }
            const WriteRight* right = writeRightOf(path);
            EXPECT_EQ(right != nullptr, c.rights.has_value());
            if (right && c.rights) {
                EXPECT_EQ(right->fields.size(), c.rights->fields.size());
                for (std::size_t i = 0; i < right->fields.size() && i < c.rights->fields.size(); ++i)
                    EXPECT_EQ(bool(right->fields[i].keptEqual), c.rights->fields[i].keptEqual != FieldWriters::KeptEqual::never);
            }
        }
    }
    EXPECT_EQ(std::size_t(declared.size()), collectionRules().size()) << "a rule no module declares";
    QSet<QString> rows;
    for (const WriteRight& right : writeRights()) {
        EXPECT_TRUE(declared.contains(right.path)) << right.path.toStdString();
        EXPECT_FALSE(rows.contains(right.path)) << "two rows: " << right.path.toStdString();
        rows.insert(right.path);
    }
    for (const QString& path : ownRulePaths()) EXPECT_TRUE(own.contains(path)) << "no module says so: " << path.toStdString();
}

// What a device indexes it stores: every collection a module's index table names is a
// collection some module declares, so the server has its rule.
TEST(WriteRights, EveryIndexedCollectionIsDeclared) {
    QSet<QString> ids;
    for (const CollectionRule& rule : collectionRules()) ids.insert(rule.path.section(QLatin1Char('/'), -1));
    for (const Module& module : applicationModules()) {
        for (const auto& d : module.indexes.indexedFields)
            EXPECT_TRUE(ids.contains(d.collectionId)) << module.name.toStdString() << ": " << d.collectionId.toStdString();
        for (const auto& c : module.indexes.composites)
            EXPECT_TRUE(ids.contains(c.collectionId)) << module.name.toStdString() << ": " << c.collectionId.toStdString();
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
