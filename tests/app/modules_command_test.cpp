// The operator's module switches on a single-machine install: the command on the till's data
// folder (refused while the till holds it), the executable's own entry, and a signed-in
// device's drawer following a switch without a restart.
#include "app/modules_command.h"

#include "app_indexes/application_indexes.h"
#include "backend/enterprise_modules.h"
#include "docdb/local_client.h"
#include "platform/single_instance.h"
#include "shell/drawer_menu.h"
#include "shell/shell_fixture.h"
#include "shell/ui/dorvik_drawer.h"
#include "shell/ui/module_page_frame.h"
#include "ui_theme_once.h"

#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>

namespace {

namespace M = backend::EnterpriseModules;

// The three documents registration writes, each switch off.
void seedRegistration(docdb::Database db) {
    // The enterprise is copied into the shop, into the user and again into the user's own shop, so
    // a switch has four places to reach. The enterprise document itself carries no module_immo at
    // first; only the copies do.
    const Map copy{{"id", "E1"}, {"nom", "Kaloum SARL"}, {"module_rh", false}, {"module_immo", false}};
    await(db.doc("entreprises/E1").set(Map{{"nom", "Kaloum SARL"}, {"telephone", "+224620000001"}, {"module_rh", false}}));
    await(db.doc("boutiques/b1").set(Map{{"nom", "Kaloum SARL"}, {"entreprise", copy}}));
    await(db.doc("utilisateurs/u1").set(Map{{"nom", "Mamadou"}, {"is_root", true}, {"entreprise", copy},
                                            {"boutique", Map{{"id", "b1"}, {"nom", "Kaloum SARL"}, {"entreprise", copy}}}}));
}

// Works on a real database file in a temporary folder. Each helper opens the file, does its work
// and closes it again, so the command finds it as a till that has been shut would leave it.
class ModulesCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        // The path matters to the executable's test: with the data home set to "data" under the
        // same directory, the program has to arrive at this very folder.
        folder = dir.filePath("data/dorvik");
        QDir().mkpath(folder);
        auto db = openApplicationDatabase(QDir(folder).filePath(kApplicationDatabaseFile), clock);
        seedRegistration(docdb::Database(db));
        // The seeding connection is closed before the command opens the same file.
        db->closeForExit();
    }
    struct Run {
        int code;
        QString out, err;
    };
    // Runs the command in this process and catches both of its streams. An empty folder argument
    // means the fixture's own folder.
    Run run(const QStringList& args, const QString& on = {}) {
        QString out, err;
        QTextStream o(&out), e(&err);
        const int code = ModulesCommand::run(on.isEmpty() ? folder : on, settings, args, o, e);
        return Run{code, out, err};
    }
    // Opens the file afresh for each reading, so the answer is what the command left on disk. The
    // field may be a dotted path into nested copies, such as boutique.entreprise.module_rh.
    Value stored(const QString& path, const QString& field) {
        auto db = openApplicationDatabase(QDir(folder).filePath(kApplicationDatabaseFile), clock);
        const Value v = await(docdb::Database(db).doc(path).get()).get(field);
        db->closeForExit();
        return v;
    }

    QTemporaryDir dir;
    QString folder;
    platform::SystemClock clock;
    // Left at its defaults, which the command accepts as a single-machine install; the server case
    // builds its own settings.
    platform::DeploymentSettings settings;
};

TEST_F(ModulesCommandTest, SwitchesAModuleInTheTillsFolderAndRefusesWhatItCannotDo) {
    const Run done = run({"+224620000001", "+rh"});
    EXPECT_EQ(done.code, 0) << done.err.toStdString();
    // The pattern allows any number of spaces between the columns, so the padding may change
    // without breaking the test.
    EXPECT_TRUE(done.out.contains(QRegularExpression("rh +allumé +Ressources humaines"))) << done.out.toStdString();
    EXPECT_TRUE(done.out.contains(QString::fromUtf8("copies (1 boutique, 1 utilisateur)."))) << done.out.toStdString();
    // The plain field is read from the enterprise and the two dotted ones from the user. Wrapping
    // one side in a QString makes this a comparison of text and not of pointers.
    for (const char* field : {"module_rh", "entreprise.module_rh", "boutique.entreprise.module_rh"})
        EXPECT_EQ(stored(field == QString("module_rh") ? "entreprises/E1" : "utilisateurs/u1", field), Value(true)) << field;
    EXPECT_EQ(stored("boutiques/b1", "entreprise.module_rh"), Value(true));
    // The owner's phone as dialled at home names the same enterprise.
    const Run local = run({"620000001", "+immo"});
    EXPECT_EQ(local.code, 0) << local.err.toStdString();
    EXPECT_EQ(stored("entreprises/E1", "module_immo"), Value(true));

    // Settings that point to a server: the module switches are then not this machine's to change,
    // and the command must refuse and name the host.
    platform::DeploymentSettings device;
    device.set(platform::Setting::apiBaseUrl, "https://serveur.exemple/api/");
    struct Case {
        const char* name;
        QStringList args;
        int code;
        const char* said;
        std::function<void()> before;
    };
    // Only constructed here. The folder is not held until acquire() is called, so the first two
    // cases run against a free one.
    platform::SingleInstance till(folder);
    // The order counts: the last case takes the folder and keeps it until the test ends, so a case
    // placed after it would meet the held folder too. A wrong module name gives code 2, while a
    // request that is understood but cannot be carried out gives 1.
    const std::vector<Case> cases = {
        {"an unknown module", {"E1", "+paie"}, 2, "Module inconnu : « paie »", {}},
        {"an unknown enterprise", {"E9", "-rh"}, 1, "Aucune entreprise « E9 »", {}},
        {"a folder the till holds", {"E1", "-rh"}, 1, "Dorvik est ouvert sur ce dossier de données", [&] { ASSERT_TRUE(till.acquire()); }},
    };
    for (const Case& c : cases) {
        if (c.before) c.before();
        const Run r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.name;
        EXPECT_TRUE(r.err.contains(c.said)) << c.name << ": " << r.err.toStdString();
    }
    // The module was switched on at the start and two of the refused commands asked for it off, so
    // a value that is still true shows that neither wrote.
    EXPECT_EQ(stored("entreprises/E1", "module_rh"), Value(true)) << "a refused command wrote";

    QString out, err;
    QTextStream o(&out), e(&err);
    // The till still holds the folder at this point, yet the message has to name the server.
    EXPECT_EQ(ModulesCommand::run(folder, device, {"E1", "-rh"}, o, e), 1);
    EXPECT_TRUE(err.contains("serveur.exemple")) << err.toStdString();
    const Run empty = run({"E1"}, dir.filePath("nowhere"));
    EXPECT_EQ(empty.code, 1);
    EXPECT_TRUE(empty.err.contains("inscrivez votre entreprise")) << empty.err.toStdString();
    // Opening a database usually creates its file, so a mistyped folder must be refused before
    // that happens.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere/dorvik.sqlite"))) << "an empty store was made";
}

// The executable itself: "dorvik --modules …" opens no window and works on the folder a till
// started in the same home would open.
TEST_F(ModulesCommandTest, TheExecutableTakesTheCommandWithoutAWindow) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.insert("QT_QPA_PLATFORM", "none-such");  // a window would need it
    // Names a file the test never creates, so the settings of the machine running the tests stay
    // out of it.
    env.insert("DORVIK_CONFIG", dir.filePath("none.ini"));
    env.insert("HOME", dir.path());
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    // Together with the seeded data/dorvik folder this makes the program find the fixture's
    // database without being told where it is.
    env.insert("XDG_DATA_HOME", dir.filePath("data"));
    p.setProcessEnvironment(env);
    p.start(DORVIK_APP_EXE, {"--modules", "E1", "+camions"});
    // Waits at most 30 seconds, so a program that opened its normal loop instead of the command
    // would fail here rather than hang.
    ASSERT_TRUE(p.waitForFinished(30'000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QRegularExpression("camions +allumé")));
    // No seeded document had this field, so the switch must add it to the copies and not only
    // change one already there.
    EXPECT_EQ(stored("boutiques/b1", "entreprise.module_camions"), Value(true));
}

// A device signed in before the switch: its screens were opened with the shop's copy of then,
// yet the permanent drawer and the one opened over a screen both follow.
class ModulesLiveDrawerTest : public ShellTest {
protected:
    // Reads the permanent sidebar when the frame has one, otherwise the drawer opened over the
    // page. With neither, the list is empty, so a check that a key is absent proves little unless
    // the key is also seen to appear. Label keys are compared, which keeps the test free of
    // translations.
    static QStringList keys(ModulePageFrame& f) {
        auto* drawer = f.sidebar() ? static_cast<DorvikDrawer*>(f.sidebar()) : f.drawer();
        QStringList out;
        if (drawer)
            for (DrawerRow* r : drawer->rows()) out << r->entry().labelKey;
        return out;
    }
    // Writes through the module functions into the store the session listens to, with no command
    // line or folder lock involved.
    void switchModules(const QStringList& args) { await(M::apply(docdb::Database(local), M::parse(args))); }
};

TEST_F(ModulesLiveDrawerTest, ASignedInDrawerShowsASwitchedModuleWithoutARestart) {
    testui::installTheme();
    const auto account = auth->currentUser();
    ASSERT_TRUE(account);
    docdb::Database db(local);
    // Every module is off in the copies, which is the state the device signed in with.
    const Map copy = entreprise({{"module_rh", false}, {"module_immo", false}, {"module_camions", false}});
    const Map madina = shop("b-1", "Madina", {{"entreprise", copy}});
    Map user = owner({{"id", account->uid}, {"is_root", true}, {"entreprise", copy}, {"boutique", madina}});
    user.remove("role");  // the registered owner has none
    await(db.doc("entreprises/" + kEntrepriseId).set(Map{{"nom", "Kaloum SARL"}, {"telephone", "+224620000001"}}));
    await(db.doc("boutiques/b-1").set(madina));
    await(db.doc("utilisateurs/" + account->uid).set(user));
    signIn(user);
    setShops({madina});
    // Parsed once from the old copy and never refreshed; both frames keep it for the whole test.
    const Boutique opened = Boutique::fromJson("b-1", madina);
    LocalSession::listenUserUpdate(*session);
    LocalSession::listenStoreUpdate(*session, opened);

    RecordingNavigator nav;
    // The two frames cover the two ways a drawer is shown: a permanent sidebar in a wide window,
    // and a drawer opened over a narrow one.
    ModulePageFrame dashboard(nav, {"Tableau de bord", opened, true, std::nullopt, true}, new QLabel);
    dashboard.resize(1280, 800);
    dashboard.show();
    dashboard.setSidebar(true);
    ModulePageFrame till(nav, {"Caisse", opened, true, 1, true}, new QLabel);
    till.resize(390, 800);
    till.show();
    till.openDrawer();
    // The switch must come after the enterprise listener is in place, so that it arrives as a live
    // change to a running session.
    ASSERT_TRUE(waitUntil(clock, 50, [&] { return LocalSession::listenerCounts().entreprise; }, "the session's listeners"));
    EXPECT_FALSE(keys(dashboard).contains("hr_module"));
    EXPECT_FALSE(keys(till).contains("hr_module"));

    switchModules({"+224620000001", "+rh", "+camions"});
    EXPECT_TRUE(waitUntil(clock, 50, [&] {
        return keys(dashboard).contains("hr_module") && keys(till).contains("hr_module") && keys(dashboard).contains("camions_module");
    }, "both drawers showing the modules"));
    // The shop passed in still says the module is off, so a true answer can only come from the
    // session's updated data.
    EXPECT_TRUE(DrawerMenuConfig::isRhModuleEnabled(session.get(), opened)) << "the screen's copy of then decides";

    switchModules({kEntrepriseId, "-rh"});
    EXPECT_TRUE(waitUntil(clock, 50, [&] { return !keys(dashboard).contains("hr_module") && !keys(till).contains("hr_module"); },
                          "the drawers dropping the module"));
    // Switching one module off must leave the other as it was, so the drawer has to follow each
    // flag and not just reset.
    EXPECT_TRUE(keys(dashboard).contains("camions_module"));
}

}  // namespace
