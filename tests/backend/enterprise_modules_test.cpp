// The operator's module switches: the enterprise and every copy its readers decide from, in one
// batch; the words the command takes, and what it says when it cannot.
#include "backend/enterprise_modules.h"

#include "docdb/local_client.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;
namespace M = backend::EnterpriseModules;

namespace {

// Both shops and both E1 users embed this map, with rh and immo off and camions on, so the
// switches +rh, +IMMO and -camions each have to change a stored value in every copy.
Map copyOf(const char* id, Map extra = {}) {
    Map m{{"id", id}, {"nom", "Kaloum SARL"}, {"module_rh", false}, {"module_immo", false}, {"module_camions", true}};
    for (const auto& [k, v] : extra) m.insert(k, v);
    return m;
}

// E1 has two shops and two users to be switched. E2, with its own shop and user, is the control
// that must stay as seeded.
class EnterpriseModulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests compare French words such as "allumé" and the quotes « », so the locale is
        // fixed before any text is produced.
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        seed("entreprises/E1", Map{{"nom", "Kaloum SARL"}, {"telephone", "+224620000001"}, {"module_rh", false},
                                   {"module_immo", false}, {"module_camions", true}});
        // E2's own record carries no module field, while its shop's copy holds only module_rh.
        seed("entreprises/E2", Map{{"nom", "Matoto SA"}, {"telephone", "+224620000002"}});
        seed("boutiques/b1", Map{{"nom", "Madina"}, {"entreprise", copyOf("E1")}});
        seed("boutiques/b2", Map{{"nom", "Taouyah"}, {"entreprise", copyOf("E1")}});
        seed("boutiques/bx", Map{{"nom", "Matoto"}, {"entreprise", Map{{"id", "E2"}, {"module_rh", false}}}});
        // The owner as registration writes him, a cashier bound to a shop whose own copy is
        // none, and a user of the other enterprise.
        seed("utilisateurs/owner", Map{{"nom", "Mamadou"}, {"is_root", true}, {"entreprise", copyOf("E1")},
                                       {"boutique", Map{{"id", "b1"}, {"nom", "Madina"}, {"entreprise", copyOf("E1")}}}});
        // With a null "entreprise", this user is tied to E1 only through the shop's embedded copy;
        // a search on the top-level field alone would miss him.
        seed("utilisateurs/cashier", Map{{"nom", "Fatou"}, {"code", "4821"}, {"entreprise", Value()},
                                         {"boutique", Map{{"id", "b2"}, {"entreprise", copyOf("E1")}}}});
        seed("utilisateurs/other", Map{{"nom", "Awa"}, {"entreprise", Map{{"id", "E2"}}},
                                       {"boutique", Map{{"id", "bx"}, {"entreprise", Map{{"id", "E2"}, {"module_rh", false}}}}}});
        // Registered after the seeds above, so they are not counted. A test that seeds more must
        // set the counter back to zero before it measures.
        world.local->onCommitted([this](const docdb::CommitNews&) { ++commits; });
    }
    void seed(const QString& path, const Map& data) { await(world.db().doc(path).set(data)); }
    Map stored(const QString& path) { return await(world.db().doc(path).get()).data(); }
    Value at(const QString& path, const QString& field) { return await(world.db().doc(path).get()).get(field); }
    // A refusal by parse and a failure in apply both come out of this call as exceptions, and a
    // parse refusal comes before anything is read.
    M::Outcome run(const QStringList& args) { return await(M::apply(world.db(), M::parse(args))); }

    TestWorld world;
    int commits = 0;
};

TEST_F(EnterpriseModulesTest, SwitchesTheEnterpriseAndEveryCopyItsReadersUseInOneBatch) {
    // The whole document is kept, so a field added to the other enterprise's user would show as
    // well as a changed one.
    const Map otherBefore = stored("utilisateurs/other");
    commits = 0;
    // The owner's phone as an operator may type it.
    const M::Outcome out = run({"224 620 00 00 01", "+rh", "+IMMO", "-camions"});
    // Five documents change (the enterprise, two shops, two users) and the listener must still see
    // a single commit.
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(out.entrepriseId, "E1");
    EXPECT_TRUE(out.written);
    EXPECT_EQ(out.shopsWritten, 2);
    // Users are counted by document, not by copy: the owner holds two copies and counts once, the
    // cashier holds one, which makes 2.
    EXPECT_EQ(out.usersWritten, 2);
    // The prefix goes before the field name: an empty one reads the enterprise's own "module_rh",
    // "boutique.entreprise." reads the copy nested in a user's shop.
    const std::vector<std::pair<QString, QString>> copies = {
        {"entreprises/E1", ""},          {"boutiques/b1", "entreprise."},         {"boutiques/b2", "entreprise."},
        {"utilisateurs/owner", "entreprise."}, {"utilisateurs/owner", "boutique.entreprise."},
        {"utilisateurs/cashier", "boutique.entreprise."},
    };
    for (const auto& [path, prefix] : copies) {
        EXPECT_EQ(at(path, prefix + "module_rh"), Value(true)) << path.toStdString() << " " << prefix.toStdString();
        EXPECT_EQ(at(path, prefix + "module_immo"), Value(true)) << path.toStdString();
        EXPECT_EQ(at(path, prefix + "module_camions"), Value(false)) << path.toStdString();
    }
    EXPECT_EQ(at("boutiques/b1", "entreprise.nom"), Value("Kaloum SARL")) << "the rest of the copy stays";
    EXPECT_EQ(at("utilisateurs/cashier", "entreprise"), Value()) << "no copy is made where there was none";
    EXPECT_EQ(at("boutiques/bx", "entreprise.module_rh"), Value(false));
    EXPECT_EQ(stored("utilisateurs/other"), otherBefore);

    const QString report = M::report(out);
    EXPECT_TRUE(report.contains("Kaloum SARL")) << report.toStdString();
    // The pattern accepts one or more spaces between key, state and label, so column widths may
    // change without breaking the test.
    EXPECT_TRUE(report.contains(QRegularExpression("rh +allumé +Ressources humaines"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QRegularExpression("camions +éteint +Camions"))) << report.toStdString();

    // Again, and listed: nothing more is written, the state is told.
    commits = 0;
    // rh is already on in every copy, so asking for it again has nothing to write.
    EXPECT_FALSE(run({"E1", "+rh"}).written);
    // A target with no switch only lists the state.
    const M::Outcome listed = run({"E1"});
    EXPECT_EQ(commits, 0);
    EXPECT_TRUE(listed.listed);
    // Without this check an empty state would let the loop below pass having compared nothing.
    ASSERT_EQ(listed.state.size(), M::modules().size());
    // Modules that E1's record never mentions, such as module_vitrine, must be listed as off.
    for (const M::Switch& s : listed.state)
        EXPECT_EQ(s.on, s.key == "module_rh" || s.key == "module_immo") << s.key.toStdString();
}

TEST_F(EnterpriseModulesTest, WordsItCannotTakeAreRefusedWithTheirOwnText) {
    struct Case {
        QStringList args;
        const char* key;
        const char* shown;  // a word the message quotes
    };
    // A lone "+" names no module, so it gets the unknown-module text with the list of valid names;
    // the same module with both signs is refused rather than letting the last one win.
    const std::vector<Case> cases = {
        {{}, "modules_command_usage", "rh, immo, camions"},
        {{"E1", "rh"}, "modules_command_unsigned", "« rh »"},
        {{"E1", "+paie"}, "modules_command_unknown_module", "« paie »"},
        {{"E1", "+"}, "modules_command_unknown_module", "Modules : rh"},
        {{"E1", "+rh", "-rh"}, "modules_command_contradiction", "« rh »"},
    };
    for (const Case& c : cases) {
        try {
            M::parse(c.args);
            // Reached only when parse accepts the words, which is the failure here.
            ADD_FAILURE() << c.args.join(' ').toStdString() << ": taken";
        } catch (const dorvik::Error& e) {
            EXPECT_EQ(e.code(), dorvik::Code::InvalidArgument);
            EXPECT_EQ(e.translationKey(), c.key) << c.args.join(' ').toStdString();
            const QString text = M::errorText(e);
            EXPECT_TRUE(text.contains(c.shown)) << text.toStdString();
            // The raw key showing up in the text would mean that it was not translated.
            EXPECT_FALSE(text.contains("modules_command")) << text.toStdString();
        }
    }
    // Spaces around the target are dropped, case is ignored and the "module_" prefix is optional.
    // "+module_rh" and "+rh" are one switch, so three words give two, in order of first
    // appearance.
    const M::Command ok = M::parse({" E1 ", "+module_rh", "+Vitrine", "+rh"});
    EXPECT_EQ(ok.target, "E1");
    ASSERT_EQ(ok.switches.size(), 2u);
    EXPECT_EQ(ok.switches[1].key, "module_vitrine");
}

// Records of earlier versions hold the number without "+" or without its country code.
TEST_F(EnterpriseModulesTest, AnEnterpriseIsFoundByItsPhoneInEveryFormItWasStored) {
    // E4 is stored without "+", E5 without the country code, and E1 from the fixture in the full
    // form.
    seed("entreprises/E4", Map{{"nom", "Dixinn SARL"}, {"telephone", "224620000004"}});
    seed("entreprises/E5", Map{{"nom", "Ratoma SA"}, {"telephone", "620000005"}});
    const std::vector<std::pair<QString, QString>> cases = {
        {"+224 620 00 00 04", "E4"}, {"224620000004", "E4"}, {"620000004", "E4"},
        {"+224620000005", "E5"},     {"620 00 00 05", "E5"},  {"620000001", "E1"},
    };
    // No switch is given, so each call only looks the enterprise up and lists it.
    for (const auto& [typed, id] : cases) EXPECT_EQ(run({typed}).entrepriseId, id) << typed.toStdString();
}

TEST_F(EnterpriseModulesTest, AnEnterpriseItCannotNameIsToldAndNothingIsWritten) {
    // E3 takes E2's number on purpose, so that phone matches two enterprises.
    seed("entreprises/E3", Map{{"nom", "Kipé SARL"}, {"telephone", "+224620000002"}});
    commits = 0;
    struct Case {
        QString target;
        const char* code;
        const char* shown;
    };
    // An unknown id or phone is not-found and quotes what was typed. A shared phone is a failed
    // precondition that names each match by id and name, so the operator can retry with an id.
    const std::vector<Case> cases = {
        {"E9", dorvik::Code::NotFound, "« E9 »"},
        {"+224699999999", dorvik::Code::NotFound, "+224699999999"},
        // A path is no id: it reads nothing beyond the enterprises.
        {"../boutiques/b1", dorvik::Code::NotFound, "../boutiques/b1"},
        {"+224620000002", dorvik::Code::FailedPrecondition, "E2 (Matoto SA), E3 (Kipé SARL)"},
    };
    for (const Case& c : cases) {
        try {
            // A real switch is passed so that a wrong match would write and show in the commit
            // count checked at the end.
            run({c.target, "+rh"});
            ADD_FAILURE() << c.target.toStdString() << ": found";
        } catch (const dorvik::Error& e) {
            EXPECT_EQ(e.code(), c.code) << c.target.toStdString();
            EXPECT_TRUE(M::errorText(e).contains(c.shown)) << M::errorText(e).toStdString();
        }
    }
    EXPECT_EQ(commits, 0);
}

}  // namespace
