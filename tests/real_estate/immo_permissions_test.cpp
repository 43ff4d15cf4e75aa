// What the real-estate screens may show: a domain's broad right opens its narrower checks, the
// payments and documents rights stand alone, and a root user or one without a code holds all.
#include "real_estate/immo_permissions.h"
#include "real_estate_fixture.h"

#include <gtest/gtest.h>

namespace {

class ImmoPermissionsTest : public RealEstateFixture {
protected:
    // The checks in one line, in their declared order, "1" for each that passes.
    std::string checks() const {
        const ImmoPermissions p(session);
        const bool all[] = {p.canConsultBiens(),        p.canModifyBiens(),      p.canConsultActeurs(), p.canModifyActeurs(),
                            p.canDeleteActeurs(),       p.canConsultContrats(),  p.canModifyContrats(), p.canConsultTransactions(),
                            p.canAddPaiements(),        p.canGenerateDocuments(), p.canConsultDocuments()};
        std::string out;
        for (bool b : all) out += b ? '1' : '0';
        return out;
    }
};

TEST_F(ImmoPermissionsTest, EachRightOpensItsChecks) {
    //                                          biens  acteurs contrats tx pay gen cons
    const struct {
        const char* right;
        const char* expected;
    } cases[] = {
        {"gererBiensImmobiliers", "11000000000"},
        {"consulterBiensImmobiliers", "10000000000"},
        {"ajouterModifierBiens", "01000000000"},
        {"gererActeurs", "00111000000"},
        {"supprimerActeurs", "00001000000"},
        {"gererContrats", "00000110000"},
        {"consulterTransactionsImmobilieres", "00000001000"},
        {"ajouterPaiementsImmobiliers", "00000000100"},
        {"consulterDocumentsImmobiliers", "00000000001"},
        {"genererDocumentsImmobiliers", "00000000011"},
    };
    for (const auto& c : cases) {
        signInWith({QString::fromLatin1(c.right)});
        EXPECT_EQ(checks(), c.expected) << c.right;
    }
}

TEST_F(ImmoPermissionsTest, TerminationAsksItsOwnRightAndOwnersHoldEverything) {
    signInWith({QStringLiteral("gererContrats")});
    const ImmoPermissions p(session);
    EXPECT_TRUE(p.canModifyContrats());
    EXPECT_FALSE(p.can(UserAction::resilierContrats));
    EXPECT_FALSE(p.can(UserAction::ajouterModifierContrats));

    // No code: the owner's rule, every check passes; a code without a role, none.
    Utilisateur noCode = owner();
    noCode.code.clear();
    LocalSession::setSessionUser(world.kv(), noCode);
    EXPECT_EQ(checks(), "11111111111");
    Utilisateur noRole = owner();
    noRole.code = QStringLiteral("4821");
    noRole.role.reset();
    noRole.isRoot = false;
    LocalSession::setSessionUser(world.kv(), noRole);
    EXPECT_EQ(checks(), "00000000000");
    noRole.isRoot = true;
    LocalSession::setSessionUser(world.kv(), noRole);
    EXPECT_EQ(checks(), "11111111111");
}

}  // namespace
