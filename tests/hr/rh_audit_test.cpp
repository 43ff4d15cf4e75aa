// The HR audit trail: one entry per validation logged, none without a company, and never an
// error for the action it records.
#include "employer_fixture.h"
#include "hr/rh_audit_event.h"
#include "hr/rh_audit_service.h"

using docdb::Map;
using docdb::Value;

// The key order is checked as well as the names. created_at is still a transform here, a value to
// be filled in by the write, so it has no date to compare yet.
TEST(RhAuditEventRecord, ItsKeysInOrder) {
    const Map m = RhAuditEvent{"E1", "u1", "bulletin.validated", "bulletin", "b1"}.toJson();
    EXPECT_EQ(m.keys(), (QStringList{"entreprise_id", "actor_id", "action", "target_type", "target_id", "created_at"}));
    EXPECT_EQ(m.value("target_id"), Value("b1"));
    EXPECT_TRUE(m.value("created_at").isTransform());
}

class RhAuditServiceTest : public EmployerFixture {
protected:
    RhAuditService audit{sources()};
    // Reads the whole collection without a filter, so an entry written under a wrong or empty
    // company would be counted too.
    std::vector<Map> entries() {
        std::vector<Map> out;
        const docdb::QuerySnapshot snap = await(world.db().collection("rh_audit_events").get());
        for (const auto& d : snap.docs()) out.push_back(d.data());
        return out;
    }
};

TEST_F(RhAuditServiceTest, EachValidationLoggedAddsAnEntryOfTheSignedInUser) {
    audit.log("E1", "b1");
    audit.log("E1", "b1");
    // log is not awaited, so the entries are waited for. Two identical calls must give two
    // entries: nothing merges repeats.
    waitFor([&] { return entries().size() == 2; }, "two entries");
    for (const Map& e : entries()) {
        EXPECT_EQ(e.value("entreprise_id"), Value("E1"));
        EXPECT_EQ(e.value("actor_id"), Value("u1"));
        EXPECT_EQ(e.value("action"), Value("bulletin.validated"));
        EXPECT_EQ(e.value("target_type"), Value("bulletin"));
        EXPECT_EQ(e.value("target_id"), Value("b1"));
        // The transform of toJson has become a real timestamp once stored.
        EXPECT_TRUE(e.value("created_at").isTimestamp());
    }
}

TEST_F(RhAuditServiceTest, NothingIsLoggedWithoutACompanyOrAUserAndAFailureIsSwallowed) {
    audit.log("", "b1");
    // The company is valid in the next call, so the missing user alone must stop it.
    session.setUser(std::nullopt);
    audit.log("E1", "b1");
    settleFor(50);
    EXPECT_TRUE(entries().empty());

    // The user comes back first, otherwise the missing entry would only repeat the previous case
    // and not show the refused commit.
    session.setUser(manager());
    world.faulty->failWith(HrCall::Commit, docdb::Error(docdb::Code::PermissionDenied, "refused"));
    EXPECT_NO_THROW(audit.log("E1", "b2"));
    settleFor(50);
    world.faulty->clearFailure(HrCall::Commit);
    EXPECT_TRUE(entries().empty());
}
