// Biometric terminals pushing to the back end, on both engines: the terminal's address from the
// callable, a stand-in terminal on loopback, the punches filed once in their employee's entry of
// the day, and every push that is not the terminal's refused without a write.
#include "app_indexes/application_indexes.h"
#include "biometric_terminal_stand_in.h"
#include "document_api_fixture.h"
#include "foundation/query_list_model.h"
#include "platform/deployment_settings.h"
#include "platform/server_deployment_settings.h"
#include "session/callable_functions.h"

using namespace docdb;
using namespace docapi;

namespace {

class BiometricClockTest : public DocumentApiTest {
protected:
    void SetUp() override {
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        // The setting ends with a slash on purpose: the address must still have a single slash
        // before biometricClock. The later server address has none and must give the same form.
        world.setSetting(platform::Setting::biometricPublicBase, "https://pointage.example.com/");
        // This role may read employees and time entries, which is enough for the reads of the last
        // test but not for getting a terminal's address.
        seed("roles/Caissier", Map{{"nom", "Caissier"},
                                   {"permissions", names({"consulterLesEmployes", "consulterPointages"})},
                                   {"entreprise", entrepriseOf("A")},
                                   {"is_system", false}});
        cashier = tokenFor(makeUser("cashier@dorvik.test", "secret-c", "A", Map{{"code", "3333"}, {"role", "Caissier"}}));
        // User number 12 is the one bioDay puts in its punches; it is the link between a
        // terminal's line and this employee.
        seed("employes/ea", Map{{"nom", "Awa Camara"}, {"poste", "Caissière"}, {"biometric_user_id", "12"},
                                {"boutique", Map{{"id", "sa"}, {"entreprise", entrepriseOf("A")}}}, {"entreprise", entrepriseOf("A")}});
        // The same user number in another company names nobody of A.
        seed("employes/eb", Map{{"nom", "Binta Sow"}, {"biometric_user_id", "13"},
                                {"boutique", Map{{"id", "sb"}, {"entreprise", entrepriseOf("B")}}}, {"entreprise", entrepriseOf("B")}});
        // The serial number contains a space, so the handshake and pushes also cover a value that
        // needs care in a URL.
        seed("pointage_devices/d1", device("Entrée", "ZK 001", "A"));
    }
    static Map device(const QString& nom, const QString& serial, const QString& entreprise) {
        return Map{{"nom", nom}, {"serial_number", serial}, {"marque", "zkteco"}, {"entreprise_id", entreprise}, {"actif", true},
                   {"punches_recus", 0}};
    }
    // The terminal's server address as the card gets it, or the refusal's code.
    QString address(const QString& token, const QString& deviceId = "d1") {
        ApiCallableFunctions callable(world.http(), [token]() -> QCoro::Task<QString> { co_return token; });
        try {
            return await(callable.call("biometricDeviceAddress", Map{{"deviceId", deviceId}})).value("url").toString();
        } catch (const CallableError& e) {
            // A refusal is returned as text, such as "refused: permission-denied", so one
            // comparison covers both outcomes. An empty result is something else: the call
            // succeeded but no public base is set.
            return QStringLiteral("refused: ") + e.code();
        }
    }
    BiometricTerminalStandIn terminal(const QString& url, const QString& serial = "ZK 001") {
        return BiometricTerminalStandIn{serverPort(), QUrl(url).path(), serial};
    }
    static QuerySpec where(const QString& collection, const QString& field, const Value& value) {
        QuerySpec q;
        q.collectionPath = collection;
        q.filters.push_back(Filter{field, Filter::Op::Eq, value});
        return q;
    }
    // Reads the database directly, so no user's rights can hide an entry from the check.
    std::vector<DocumentSnapshot> entries() { return await(Database(db).collection("pointages").get()).docs(); }
    QString cashier;
};

// Makes one log line per time, all for user 12 on 5 March 2026, so whatever is passed in belongs
// to a single day's entry.
QStringList bioDay(std::initializer_list<const char*> times) {
    QStringList out;
    for (const char* t : times) out << BiometricTerminalStandIn::punch("12", QStringLiteral("2026-03-05 ") + t);
    return out;
}

}  // namespace

TEST_P(BiometricClockTest, AManagerGetsTheTerminalsAddressWhichHoldsItsSecretOnly) {
    const QString url = address(tokenA);
    ASSERT_TRUE(url.startsWith("https://pointage.example.com/biometricClock/")) << url.toStdString();
    // The secret is the last part of the path, 64 lowercase hex digits.
    const QString secret = url.section('/', -1);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(secret).hasMatch()) << secret.toStdString();
    EXPECT_FALSE(url.contains("/iclock/cdata?SN=")) << "the copied address";
    EXPECT_FALSE(url.contains("ZK"));
    // Asking again must not make a new secret: a terminal already set up with the old address
    // would then be refused.
    EXPECT_EQ(address(tokenA), url) << "made once, on the first ask";
    // The secret has a document of its own because the terminal's record can be read by users such
    // as the cashier, who may not have the address.
    EXPECT_FALSE(stored("pointage_devices/d1").contains("webhook_secret"));
    EXPECT_EQ(stored("pointage_device_secrets/d1").value("secret"), Value(secret));

    // Nobody else learns it, and no device reads where it is kept.
    EXPECT_EQ(address(cashier), "refused: permission-denied");
    EXPECT_EQ(address(tokenB), "refused: permission-denied");
    // An unknown terminal gets the same refusal as one the caller has no right to, so the reply
    // does not tell which terminals exist.
    EXPECT_EQ(address(tokenA, "absent"), "refused: permission-denied");
    // Even the manager who may ask for the address cannot read the document that holds the secret.
    EXPECT_EQ(get("pointage_device_secrets/d1", tokenA).status, 403);

    // Without a public base (nor the server's public address) the card says so.
    world.setSetting(platform::Setting::biometricPublicBase, "");
    EXPECT_EQ(address(tokenA), "");
    // With biometricPublicBase empty, the server's public address takes its place, port included.
    // The secret stays the same, since only the front of the address is worked out anew.
    world.setSetting(platform::Setting::serverPublicUrl, "https://caisse.example.com:8480");
    EXPECT_EQ(address(tokenA), "https://caisse.example.com:8480/biometricClock/" + secret);
}

TEST_P(BiometricClockTest, AStandInTerminalsPunchesArriveOnceInTheLiveList) {
    // Asking for the address comes first because that call creates the secret the pushes are
    // checked against.
    const BiometricTerminalStandIn zk = terminal(address(tokenA));
    const auto hello = zk.handshake();
    EXPECT_EQ(hello.status, 200);
    EXPECT_TRUE(hello.body.startsWith("GET OPTION FROM: ZK 001\n")) << hello.body.toStdString();
    EXPECT_TRUE(hello.body.contains("ATTLOGStamp="));
    EXPECT_EQ(zk.pollCommands().body, "OK");

    // The live list is opened before the push, so the row has to reach it as an update; waitUntil
    // gives that update time to arrive.
    QueryListModel live(Database(db).collection("pointages").whereEqualTo("entreprise_id", "A"));
    const auto pushed = zk.pushLog(bioDay({"08:01:00", "17:32:00"}));
    EXPECT_EQ(pushed.status, 200);
    EXPECT_EQ(pushed.body, "OK");
    ASSERT_TRUE(waitUntil([&] { return live.rowCount() == 1; }, "the entry in the live list"));
    const Map entry = live.document(0).data();
    EXPECT_EQ(entry.value("employer_id"), Value("ea"));
    // Two punches make one entry: the earlier, 08:01, is the arrival and the later, 17:32, the
    // exit. The date_only field is midnight of the same day.
    EXPECT_EQ(entry.value("entree").toDateTime(), QDateTime(QDate(2026, 3, 5), QTime(8, 1)));
    EXPECT_EQ(entry.value("sortie").toDateTime(), QDateTime(QDate(2026, 3, 5), QTime(17, 32)));
    EXPECT_EQ(entry.value("date_only").toDateTime(), QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    EXPECT_EQ(entry.value("source"), Value("biometrie"));
    EXPECT_EQ(entry.value("valide"), Value(false));
    EXPECT_EQ(entry.value("device_nom"), Value("Entrée"));
    EXPECT_EQ(entry.value("device_id"), Value("d1"));
    // The shop comes from the employee's record, as the terminal's record names none.
    EXPECT_EQ(entry.value("boutique_id"), Value("sa"));
    EXPECT_EQ(entry.value("employer").toMap().value("nom"), Value("Awa Camara"));
    Map terminal = stored("pointage_devices/d1");
    // Counts punches, not pushes: one push with two lines gives 2.
    EXPECT_EQ(terminal.value("punches_recus"), Value(2));
    EXPECT_TRUE(terminal.value("derniere_sync").isTimestamp());
    EXPECT_TRUE(terminal.value("derniere_erreur").isNull());

    // The same batch again changes nothing and counts nothing.
    EXPECT_EQ(zk.pushLog(bioDay({"08:01:00", "17:32:00"})).status, 200);
    EXPECT_EQ(stored("pointage_devices/d1").value("punches_recus"), Value(2));
    ASSERT_EQ(entries().size(), 1u);
    // The whole record is compared with the earlier one, so a repeated batch may not even touch a
    // side field.
    EXPECT_EQ(entries().front().data(), entry);

    // A later punch of the day moves the exit; an earlier one the entry.
    EXPECT_EQ(zk.pushLog(bioDay({"07:55:00", "18:10:00"})).status, 200);
    const Map moved = stored(entries().front().path());
    EXPECT_EQ(moved.value("entree").toDateTime().time(), QTime(7, 55));
    EXPECT_EQ(moved.value("sortie").toDateTime().time(), QTime(18, 10));
    // Both times were new, so the counter goes from 2 to 4 although the day still has a single
    // entry.
    EXPECT_EQ(stored("pointage_devices/d1").value("punches_recus"), Value(4));
}

TEST_P(BiometricClockTest, APushThatIsNotTheTerminalsIsRefusedAndWritesNothing) {
    const QString url = address(tokenA);
    // Replaces the last four characters and keeps the length and the hex form, so only the value
    // is wrong. The check for an ending of 0000 prevents the changed secret from equalling the
    // real one.
    const QString other = url.left(url.size() - 4) + (url.endsWith("0000") ? "1111" : "0000");
    // A terminal that really exists with serial number ZK 002, so the second case shows that the
    // secret of d1 does not open the door for another registered terminal.
    seed("pointage_devices/d2", device("Sortie", "ZK 002", "A"));
    const Map before = stored("pointage_devices/d1");
    struct Case {
        const char* name;
        BiometricTerminalStandIn zk;
    };
    for (const Case& c : std::vector<Case>{{"a wrong secret", terminal(other)},
                                           {"another serial number", terminal(url, "ZK 002")},
                                           {"no secret", terminal("https://x/biometricClock/abc")}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.zk.pushLog(bioDay({"08:01:00"})).status, 401);
        EXPECT_EQ(c.zk.handshake().status, 401);
        EXPECT_EQ(c.zk.pollCommands().status, 401);
    }
    Map inactive = before;
    // Secret and serial number are both right in this push; the inactive state alone must refuse
    // it.
    inactive.insert("actif", false);
    seed("pointage_devices/d1", inactive);
    EXPECT_EQ(terminal(url).pushLog(bioDay({"08:01:00"})).status, 401);
    EXPECT_TRUE(entries().empty());
    // Comparing the full record shows that the push to the inactive terminal changed neither the
    // counter nor the sync time nor the error.
    EXPECT_EQ(stored("pointage_devices/d1"), inactive);
    EXPECT_FALSE(stored("pointage_devices/d2").contains("derniere_sync"));
}

TEST_P(BiometricClockTest, AnUnknownUserNumberIsNamedAndAGoodPushClearsIt) {
    const BiometricTerminalStandIn zk = terminal(address(tokenA));
    // 13 is a user number of another company.
    for (const char* user : {"99", "13"}) {
        SCOPED_TRACE(user);
        // The terminal gets 200 although nothing is filed; the problem is written to its record
        // instead. Number 13 does exist, but the employee is looked up only within the terminal's
        // own company.
        EXPECT_EQ(zk.pushLog({BiometricTerminalStandIn::punch(user, "2026-03-05 08:01:00")}).status, 200);
        EXPECT_TRUE(entries().empty());
        EXPECT_EQ(stored("pointage_devices/d1").value("derniere_erreur"), Value(QStringLiteral("Utilisateur terminal inconnu : ") + user));
        EXPECT_EQ(stored("pointage_devices/d1").value("punches_recus"), Value(0));
    }
    // A line that cannot be parsed is treated the same way: accepted, then reported in the record.
    EXPECT_EQ(zk.pushLog({"une ligne illisible"}).status, 200);
    EXPECT_TRUE(stored("pointage_devices/d1").value("derniere_erreur").toString().startsWith("Ligne illisible"));
    EXPECT_EQ(zk.pushLog(bioDay({"08:01:00"})).status, 200);
    EXPECT_TRUE(stored("pointage_devices/d1").value("derniere_erreur").isNull());
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_TRUE(entries().front().data().value("sortie").isNull()) << "one punch is an entry without exit";
}

TEST_P(BiometricClockTest, TheSharedServerTakesThePushesOnItsOwnListener) {
    // The running server is destroyed first. Without this, startServer would build the new one
    // while the old one still ran on the same store, since the assignment frees the old object
    // last.
    server.reset();
    startServer(nullptr, true);
    const BiometricTerminalStandIn zk = terminal(address(tokenA));
    EXPECT_EQ(zk.handshake().status, 200);
    EXPECT_EQ(zk.pushLog(bioDay({"08:01:00", "17:32:00"})).body, "OK");
    EXPECT_EQ(stored("pointage_devices/d1").value("punches_recus"), Value(2));
    ASSERT_EQ(entries().size(), 1u);
    // What a reader of the time entries reads of it, the secret never among it.
    EXPECT_EQ(paths(query(where("pointages", "entreprise_id", "A"), cashier)).size(), 1);
    // The cashier can read the terminal's record through the API, which is why the secret must not
    // be kept in it.
    EXPECT_EQ(get("pointage_devices/d1", cashier).body.value("data").toMap().value("punches_recus"), Value(2));
}

// Runs each TEST_P above once per engine, with the engine's name in the test name.
INSTANTIATE_TEST_SUITE_P(Engines, BiometricClockTest, ::testing::ValuesIn(testEngines()), engineName);
