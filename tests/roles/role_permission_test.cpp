/*
 * Checks how a role record is read from and written to its two forms: the database document and
 * the local cache entry. Reading is lenient about absent fields and strict about most wrong kinds,
 * and it reports which field failed. The document form carries search terms and a time set by the
 * server, while the cache form carries the id and a plain text time so that it can be read back
 * unchanged.
 */
#include "foundation/record_fields.h"
#include "roles/role_permission.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

// An empty document is a valid record. The id comes from the argument, not from the fields, and
// updatedAt stays unset instead of receiving a made-up time.
TEST(RolePermissionRecord, FromJson_DefaultsForAbsentFields) {
    const RolePermission r = RolePermission::fromJson(QStringLiteral("r1"), Map{});
    EXPECT_EQ(r.id, QStringLiteral("r1"));
    EXPECT_EQ(r.nom, QString());
    EXPECT_TRUE(r.permissions.isEmpty());
    EXPECT_TRUE(r.entreprise.isEmpty());
    EXPECT_FALSE(r.isSystem);
    EXPECT_FALSE(r.updatedAt);
}

TEST(RolePermissionRecord, FromJson_UnreadableKindsFail) {
    // Each map has one field of the wrong kind, paired with the field name the error must report.
    // Nothing is converted: the text "true" is not a boolean, and one number spoils the whole
    // permission list.
    const std::vector<std::pair<const char*, Map>> cases = {
        {"permissions", Map{{"permissions", docdb::Array{Value("vendreDesProduits"), Value(3)}}}},
        {"permissions", Map{{"permissions", Value("vendreDesProduits")}}},
        {"entreprise", Map{{"entreprise", Value("e1")}}},
        {"nom", Map{{"nom", Value(12)}}},
        {"is_system", Map{{"is_system", Value("true")}}},
    };
    for (const auto& [field, map] : cases) {
        try {
            RolePermission::fromJson(QStringLiteral("x"), map);
            // Marks a case that was read without an error, which would otherwise pass silently.
            ADD_FAILURE() << "no error for " << field;
        } catch (const records::RecordError& e) {
            EXPECT_EQ(e.field(), QString::fromLatin1(field));
            EXPECT_EQ(e.messageKey(), records::ErrorKeys::invalidField);
        }
    }
    // Names that match no action are kept as they are.
    const auto kept = RolePermission::fromJson(QStringLiteral("x"), Map{{"permissions", docdb::Array{Value("ancienDroit")}}});
    EXPECT_EQ(kept.permissions, QStringList{QStringLiteral("ancienDroit")});
    // The unknown name survives in permissions but yields no action, so it grants nothing and is
    // still there when the record is saved again.
    EXPECT_TRUE(kept.userActions().empty());
}

TEST(RolePermissionRecord, UpdatedAt_Readings) {
    // A local time with milliseconds, so that a lost fraction or a wrong zone shows up in the
    // comparisons.
    const QDateTime local(QDate(2025, 6, 1), QTime(14, 30, 5, 250));
    struct Case {
        const char* what;
        Value stored;
        std::optional<QDateTime> expected;
    };
    // Unlike the other fields, an unreadable time does not fail the record: text that is no date
    // and a bare number both leave it unset.
    const std::vector<Case> cases = {
        {"timestamp", Value(docdb::Timestamp::fromDateTime(local)), local},
        {"ISO text without offset is local", Value("2025-06-01T14:30:05.250"), local},
        {"ISO text with Z", Value(local.toUTC().toString(Qt::ISODateWithMs)), local},
        {"unparsable text", Value("hier"), std::nullopt},
        {"number", Value(1717252205), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto r = RolePermission::fromJson(QStringLiteral("x"), Map{{"updated_at", c.stored}});
        EXPECT_EQ(r.updatedAt, c.expected) << c.what;
    }
}

TEST(RolePermissionRecord, ToJson_KeysInOrderWithSearchTermsAndServerTime) {
    RolePermission r;
    r.id = QStringLiteral("r9");
    r.nom = QStringLiteral("Chef Cuisine");
    r.permissions = {QStringLiteral("accederEcranCuisine"), QStringLiteral("ancienDroit")};
    r.entreprise = Map{{"id", Value("e1")}, {"nom", Value("Kaloum SARL")}};
    const Map m = r.toJson();
    // The id is set on the record but is not among the keys, because it belongs to the document's
    // path. The list also pins the key order.
    EXPECT_EQ(m.keys(), QStringList({"nom", "permissions", "entreprise", "is_system", "search_terme", "updated_at"}));
    EXPECT_EQ(m.value("permissions"), Value(docdb::Array{Value("accederEcranCuisine"), Value("ancienDroit")}));
    const auto terms = m.value("search_terme").toArray();
    EXPECT_FALSE(terms.empty());
    // The terms are in lower case and start with the first letter of the name, so "Chef Cuisine"
    // begins with "c".
    EXPECT_EQ(terms.front(), Value("c"));
    // The value is an instruction for the database to fill in the time, not a time taken from this
    // machine.
    EXPECT_TRUE(m.value("updated_at").isTransform());
}

TEST(RolePermissionRecord, CacheForm_RoundTrips) {
    RolePermission r;
    r.nom = QStringLiteral("Caissier");
    r.permissions = {QStringLiteral("vendreDesProduits")};
    r.entreprise = Map{{"id", Value("e1")}};
    r.isSystem = true;
    Map unsaved = r.toCacheJson();
    // Unlike the document form, this one has the id and no search terms. Unset values are written
    // as null, so the keys are the same for a saved and an unsaved role.
    EXPECT_EQ(unsaved.keys(), QStringList({"id", "nom", "permissions", "entreprise", "is_system", "updated_at"}));
    EXPECT_TRUE(unsaved.value("id").isNull());
    EXPECT_TRUE(unsaved.value("updated_at").isNull());

    r.id = QStringLiteral("r1");
    r.updatedAt = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 6));
    const Map cached = r.toCacheJson();
    // The text is local time without an offset. It keeps the milliseconds, here 006, without which
    // the comparison of updatedAt below would fail.
    EXPECT_EQ(cached.value("updated_at"), Value("2025-01-02T03:04:05.006"));
    const RolePermission back = RolePermission::fromCacheJson(cached);
    EXPECT_EQ(back.id, r.id);
    EXPECT_EQ(back.nom, r.nom);
    EXPECT_EQ(back.permissions, r.permissions);
    EXPECT_EQ(back.entreprise, r.entreprise);
    EXPECT_TRUE(back.isSystem);
    EXPECT_EQ(back.updatedAt, r.updatedAt);
}
