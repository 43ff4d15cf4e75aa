// The payroll settings: the defaults without a document, each value read as its kind.
#include "hr_fixture.h"

#include "hr/rh_compliance_config.h"

using docdb::Map;
using docdb::Value;

namespace {

class RhComplianceTest : public HrFixture {
protected:
    // Reads the document anew on each call, so a test can change the settings and load again.
    RhComplianceConfig load() { return await(RhComplianceConfig::load(world.db(), "E1")); }
};

}  // namespace

TEST_F(RhComplianceTest, AnEnterpriseWithoutSettingsHasTheDefaults) {
    const RhComplianceConfig c = load();
    EXPECT_EQ(c.entrepriseId, "E1");
    EXPECT_EQ(c.heuresSupSeuilJour, 8.0);
    EXPECT_EQ(c.joursOuvresMois, 22);
    EXPECT_EQ(c.heuresParJour, 8);
    EXPECT_EQ(c.tauxHsTier1, 0.25);
    EXPECT_EQ(c.tauxHsTier2, 0.5);
    EXPECT_EQ(c.retentionBulletinsAnnees, 5);
    // The default divisors, 22 days and 8 hours, are enough for rates to be computed.
    EXPECT_TRUE(c.ratesDefined());
    set("rh_compliance_config/E1", Map{});
    EXPECT_EQ(load().joursOuvresMois, 22) << "an empty document";
}

TEST_F(RhComplianceTest, EachStoredValueReadsAsItsKindAndTheRestKeepTheirDefaults) {
    set("rh_compliance_config/E1", Map{{"jours_ouvres_mois", 20}});
    RhComplianceConfig c = load();
    // 20 differs from the default 22, so this value can only come from the document.
    EXPECT_EQ(c.joursOuvresMois, 20);
    EXPECT_EQ(c.heuresParJour, 8);
    EXPECT_EQ(c.heuresSupSeuilJour, 8.0);
    EXPECT_EQ(c.tauxHsTier2, 0.5);

    set("rh_compliance_config/E1", Map{{"heures_par_jour", 7.5}, {"taux_hs_tier1", 1}, {"heures_sup_seuil_jour", 9}});
    c = load();
    // A whole-number field takes 7.5 as 7, not rounded to 8.
    EXPECT_EQ(c.heuresParJour, 7) << "cut toward zero";
    // The reverse case: a stored integer 1 is accepted for a fractional field and read as 1.0.
    EXPECT_EQ(c.tauxHsTier1, 1.0);
    EXPECT_EQ(c.heuresSupSeuilJour, 9.0);
    // The second set replaced the document, so the earlier 20 is gone and the default is back.
    EXPECT_EQ(c.joursOuvresMois, 22);

    set("rh_compliance_config/E1", Map{{"heures_par_jour", "8"}});
    // A text is not converted, even one that spells the default: a value of the wrong kind fails
    // the load instead of falling back to 8.
    EXPECT_THROW(load(), records::RecordError);
    set("rh_compliance_config/E1", Map{{"jours_ouvres_mois", 0}});
    // Zero days is read as stored and not replaced by 22. Callers must ask ratesDefined before
    // they divide by it.
    EXPECT_FALSE(load().ratesDefined());
}

TEST_F(RhComplianceTest, TheDocumentsFormNamesEveryValue) {
    const Map m = RhComplianceConfig::defaults("E1").toJson();
    EXPECT_EQ(m.keys(), (QStringList{"entreprise_id", "heures_sup_seuil_jour", "jours_ouvres_mois", "heures_par_jour", "taux_hs_tier1",
                                     "taux_hs_tier2", "retention_bulletins_annees", "updated_at"}));
    // fromJson reads the same keys that toJson writes. 21 is not the default, so the last check
    // fails if the key is ignored.
    Map readable = m;
    readable.remove("updated_at");
    readable.insert("jours_ouvres_mois", 21);
    EXPECT_EQ(RhComplianceConfig::fromJson("E1", readable).joursOuvresMois, 21);
}
