// Expenses, their cash transactions, the expense types and the receipts on the shared server,
// under its access and storage rules, on both engines.
#include "app_indexes/application_indexes.h"
#include "backend/file_api.h"
#include "document_api_fixture.h"
#include "clock/clock.h"
#include "platform/http_client.h"
#include "platform/server_file_storage.h"

using namespace docdb;
using namespace docapi;
using platform::ServerFileStorage;

namespace {

// Adds file storage and an HTTP client to the document fixture, so that expenses and their
// receipts are tested against one server with the same two enterprises. DepenseRecordingTest
// builds on it with several people inside enterprise A.
class DepenseSharedTest : public DocumentApiTest {
protected:
    void SetUp() override {
        // Filled before the base set-up runs, so that the storage is in place for whatever the
        // base starts.
        files = std::make_shared<platform::EmbeddedFileStorage>(storageDir.path(), backend::kServerFilesBase);
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        // Each enterprise's till has today's session of its own user.
        seed("caisses/ca", Map{{"boutique", Map{{"id", "sa"}}}, {"utilisateur", Map{{"id", ua.uid}}}, {"initialAmount", 0}});
        seed("caisses/cb", Map{{"boutique", Map{{"id", "sb"}}}, {"utilisateur", Map{{"id", ub.uid}}}, {"initialAmount", 0}});
    }
    // Makes a storage client acting for the holder of the token. The lambda holds its own copy
    // because the client outlives this function's argument and asks for the token when it makes
    // its calls.
    std::unique_ptr<ServerFileStorage> device(const QString& token) {
        auto idToken = [token]() -> QCoro::Task<QString> { co_return token; };
        return std::make_unique<ServerFileStorage>(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(serverPort())), idToken, http);
    }
    // An expense of 25,000 from the till with its transaction, as the expense writer batches it.
    std::vector<Write> expenseBatch(const QString& id, const QString& shop, const QString& session) const {
        // The instant and the day number in date_only must agree: 15 January 2026 is 20260115.
        const QDateTime at(QDate(2026, 1, 15), QTime(9, 0));
        const Map expense{{"numero_depense", "42"},
                          {"montant", 25000},
                          {"date_depense", Value(at)},
                          {"date_only", 20260115},
                          {"source", "Caisse"},
                          {"type_mouvement_cash", Map{{"id", shop + "_autre"}, {"nom", "Autre"}, {"boutique", Map{{"id", shop}}}}},
                          {"boutique", Map{{"id", shop}}},
                          {"annulee", false}};
        // Money leaving the till is negative, so an expense of 25000 appears as -25000 here and in
        // the session's increment. The id is the expense's with a prefix: d1 gives depense_d1.
        const Map transaction{{"transactionId", "depense_" + id}, {"amount", -25000}, {"type", "Sortie d'argent (Caisse): "},
                              {"timestamp", Value(at)}};
        // Expense, cash transaction and session totals go in one commit, so that the till's total
        // cannot move without the expense that explains it.
        return {Write{Write::Kind::Set, "depenses/" + id, expense, {}},
                Write{Write::Kind::Set, "caisses/" + session + "/transactions/depense_" + id, transaction, {}},
                Write{Write::Kind::Update, "caisses/" + session,
                      Map{{"total_transactions", Value(FieldValue::increment(qint64(-25000)))},
                          {"nombre_transactions", Value(FieldValue::increment(qint64(1)))}},
                      {}}};
    }
    // Serves both expenses and expense types, since both keep their shop in boutique.id.
    static QuerySpec shopQuery(const QString& collection, const QString& shop) {
        QuerySpec q;
        q.collectionPath = collection;
        q.filters.push_back(Filter{"boutique.id", Filter::Op::Eq, Value(shop)});
        return q;
    }

    QTemporaryDir storageDir;
    // The clock stands before the client that is constructed with it; members are initialised in
    // this order and destroyed in reverse.
    platform::SystemClock httpClock;
    platform::NetworkHttpClient http{httpClock};
};

}  // namespace

TEST_P(DepenseSharedTest, AShopsTillRecordsAndReadsItsExpensesAndAnotherEnterpriseIsRefused) {
    const Answer recorded = commit(expenseBatch("d1", "sa", "ca"), tokenA);
    ASSERT_EQ(recorded.status, 200) << recorded.body.value("message").toString().toStdString();
    // The session started without a total, so one increment of -25000 gives the value itself.
    EXPECT_EQ(stored("caisses/ca").value("total_transactions"), Value(-25000));
    EXPECT_EQ(get("depenses/d1", tokenA).status, 200);
    EXPECT_EQ(paths(query(shopQuery("depenses", "sa"), tokenA)), QStringList{"depenses/d1"});
    // A cancellation is the shop's own till's too.
    EXPECT_EQ(merge("depenses/d1", Map{{"annulee", true}}, tokenA).status, 200);

    // Another enterprise's till neither reads, lists, changes nor writes under the shop.
    EXPECT_EQ(get("depenses/d1", tokenB).status, 403);
    EXPECT_EQ(query(shopQuery("depenses", "sa"), tokenB).status, 403);
    // B tries to undo the cancellation A has just made, which is why annulee must still be true at
    // the end.
    EXPECT_EQ(merge("depenses/d1", Map{{"annulee", false}}, tokenB).status, 403);
    // The session cb is B's own; what it may not do is place the expense under shop sa.
    EXPECT_EQ(commit(expenseBatch("d2", "sa", "cb"), tokenB).status, 403);
    // The expense is the first write of that batch, and its absence shows that the commit was
    // refused as a whole.
    EXPECT_FALSE(await(Database(db).doc("depenses/d2").get()).exists());
    EXPECT_TRUE(stored("depenses/d1").value("annulee").toBool());
    // Its own shop's expenses are its own.
    EXPECT_EQ(commit(expenseBatch("d3", "sb", "cb"), tokenB).status, 200);
    EXPECT_EQ(paths(query(shopQuery("depenses", "sb"), tokenB)), QStringList{"depenses/d3"});
}

TEST_P(DepenseSharedTest, ExpenseTypesAreTheShopsEnterprises) {
    // The id joins shop and name, as in the type that expenseBatch() puts into its expenses:
    // sa_autre.
    const Map type = Map{{"nom", "Autre"}, {"boutique", Map{{"id", "sa"}}}, {"search_terme", Array{"a"}}};
    ASSERT_EQ(commit({Write{Write::Kind::Set, "type_mouvement_cash/sa_autre", type, {}}}, tokenA).status, 200);
    EXPECT_EQ(paths(query(shopQuery("type_mouvement_cash", "sa"), tokenA)), QStringList{"type_mouvement_cash/sa_autre"});
    EXPECT_EQ(get("type_mouvement_cash/sa_autre", tokenB).status, 403);
    EXPECT_EQ(query(shopQuery("type_mouvement_cash", "sa"), tokenB).status, 403);
    EXPECT_EQ(merge("type_mouvement_cash/sa_autre", Map{{"nom", "Loyer"}}, tokenB).status, 403);
    // Still "Autre", so the refused renaming left no trace.
    EXPECT_EQ(stored("type_mouvement_cash/sa_autre").value("nom"), Value("Autre"));
}

TEST_P(DepenseSharedTest, AReceiptLiesUnderItsShopForItsEnterpriseOnly) {
    const auto a = device(tokenA);
    const auto b = device(tokenB);
    // The length is given explicitly: two marker bytes and the eight characters of " receipt" make
    // 10.
    const QByteArray photo("\xff\xd8 receipt", 10);
    await(a->putBytes("depenses/sa/d1.jpg", photo, "image/jpeg"));
    platform::HttpRequest download;
    // The request gets no authorization header; the address returned for the receipt is enough to
    // fetch it.
    download.url = QUrl(await(a->downloadUrl("depenses/sa/d1.jpg")));
    EXPECT_EQ(await(http.send(download)).body, photo) << "the address carries the receipt's own token";
    // One path already holds a receipt and the other is free, so both overwriting and creating are
    // covered.
    for (const char* theirs : {"depenses/sa/d1.jpg", "depenses/sa/d2.jpg"}) {
        SCOPED_TRACE(theirs);
        EXPECT_EQ(storageCodeOf(b->putBytes(theirs, "B's", "image/jpeg")), "permission-denied");
    }
    EXPECT_EQ(storageCodeOf(b->metadata("depenses/sa/d1.jpg")), "permission-denied");
    EXPECT_EQ(storageCodeOf(b->downloadUrl("depenses/sa/d1.jpg")), "permission-denied");
    EXPECT_EQ(storageCodeOf(b->remove("depenses/sa/d1.jpg")), "permission-denied");
    // The size is still that of the photo, after B's attempts to overwrite and to remove it.
    EXPECT_EQ(await(a->metadata("depenses/sa/d1.jpg")).size, photo.size());
    // "misc" is no shop's folder, and a receipt lies in one.
    for (const char* nowhere : {"depenses/misc/d1.jpg", "depenses/d1.jpg", "depenses/sx/d1.jpg"}) {
        SCOPED_TRACE(nowhere);
        EXPECT_EQ(storageCodeOf(a->putBytes(nowhere, photo, "image/jpeg")), "permission-denied");
    }
    // The mirror case: B may write under its own shop, and A is refused there in turn.
    await(b->putBytes("depenses/sb/d3.jpg", photo, "image/jpeg"));
    EXPECT_EQ(storageCodeOf(a->metadata("depenses/sb/d3.jpg")), "permission-denied");
}

namespace {

// An enterprise's people: the owner, two cashiers, a sales clerk without the expenses screen
// and a bookkeeper whose role edits and cancels anyone's entries.
class DepenseRecordingTest : public DepenseSharedTest {
protected:
    void SetUp() override {
        DepenseSharedTest::SetUp();
        // The bookkeeper below carries this role's name in his role field. Its permissions cover
        // seeing, editing and cancelling expenses.
        seed("roles/comptable", Map{{"nom", "Comptable"},
                                    {"permissions", Array{"voirDepenses", "modifierDepense", "annulerDepense"}},
                                    {"entreprise", entrepriseOf("A")}});
        // Staff made here are active and attached to shop sa. The owner is made separately: he has
        // is_root and no shop.
        const auto user = [&](const char* email, const char* code, const char* role) {
            return makeUser(email, "secret", "A", Map{{"code", code}, {"role", role}, {"status", true}, {"boutique", Map{{"id", "sa"}}}});
        };
        people = {{"owner", makeUser("owner@dorvik.test", "secret", "A",
                                     Map{{"code", "1111"}, {"role", "Administrateur"}, {"is_root", true}, {"status", true}})},
                  {"cashier", user("cashier@dorvik.test", "3333", "Caissier")},
                  {"other cashier", user("other@dorvik.test", "4444", "Caissier")},
                  {"clerk", user("clerk@dorvik.test", "5555", "Commerciale")},
                  {"bookkeeper", user("books@dorvik.test", "6666", "Comptable")}};
        // Seeded after the people because the session must name the cashier's uid. It is the
        // session his cash expense is recorded on.
        seed("caisses/c-cashier", Map{{"boutique", Map{{"id", "sa"}}}, {"utilisateur", Map{{"id", uid("cashier")}}},
                                      {"initialAmount", 0}});
    }
    // at() throws for a name that is not in the map, so a misspelt person fails the test and does
    // not run as nobody.
    QString uid(const QString& who) const { return people.at(who).uid; }
    QString token(const QString& who) { return tokenFor(people.at(who)); }
    // The test clock, which is also the time the server stamps: the recording test expects
    // created_at to equal it.
    QDateTime now() const { return fake.now(); }
    // Counts the day in UTC, so 1 March 2017 gives 20170301 whatever the machine's time zone. An
    // entry's date_only must come from the same instant as its date_depense.
    static qint64 dayOf(const QDateTime& at) { return at.toUTC().date().toString("yyyyMMdd").toLongLong(); }

    // An entry from the bank as the expense form builds it, by who, dated at, with the server's
    // stamp of its recording.
    Map entry(const QString& who, const QDateTime& at, qint64 montant = 25000) const {
        // The author appears twice in an entry, as caissier and as utilisateur. Passing someone
        // else's name as who therefore makes an entry wholly in that person's name.
        const Map author{{"id", uid(who)}, {"nom", who}};
        // Each entry starts out consistent, and a case then spoils one or two fields. created_at
        // is a request for the server's time and not a time chosen by the till.
        return Map{{"numero_depense", "42"},
                   {"montant", montant},
                   {"date_depense", Value(at)},
                   {"date_only", dayOf(at)},
                   {"source", "Banque"},
                   {"type_mouvement_cash", Map{{"id", "sa_autre"}, {"nom", "Autre"}, {"boutique", Map{{"id", "sa"}}}}},
                   {"caissier", author},
                   {"boutique", Map{{"id", "sa"}}},
                   {"utilisateur", author},
                   {"search_terme", Array{"4", "42"}},
                   {"annulee", false},
                   {"created_at", FieldValue::serverTimestamp()}};
    }
    // A set replaces the whole document, while the update below touches just the fields it is
    // given.
    static Write set(const QString& path, const Map& data) { return Write{Write::Kind::Set, path, data, {}}; }
    static Write update(const QString& path, const Map& data) { return Write{Write::Kind::Update, path, data, {}}; }

    std::map<QString, platform::AuthUser> people;
};

}  // namespace

// Each new entry with the status its recorder gets, judged at the server's time: the screens'
// right, the author's own name, dated at the recording give or take a clock and a queue.
TEST_P(DepenseRecordingTest, AnEntryIsRecordedWithTheRightInOnesOwnNameDatedNow) {
    // The writes are held as a function, so a case can take an entry and alter it before returning
    // it. They are built when the case runs, against the clock of that moment.
    struct Case {
        const char* name;
        const char* who;
        std::function<std::vector<Write>()> writes;
        int status;
    };
    // For the cases that write the entry alone, without a cash transaction.
    const auto one = [&](Map m) { return std::vector<Write>{set("depenses/new", std::move(m))}; };
    // Given in UTC so that dayOf() yields 20170301 and the date and the day number agree. The
    // cases using it are judged on the age of the entry, not on a mismatch.
    const QDateTime in2017(QDate(2017, 3, 1), QTime(9, 0), Qt::UTC);
    // The times lie well to either side of what is allowed: twenty hours late and ten minutes
    // early pass, three days late and ten years early do not. The later cases break one thing each
    // where they can, such as the author, the day number or the stamp. The last shows that the
    // owner is held neither to his own name nor to the present.
    const std::vector<Case> cases = {
        {"a cashier's own expense, dated now", "cashier", [&] { return one(entry("cashier", now())); }, 200},
        {"an older till's, without the server's stamp", "cashier",
         [&] {
             // Removes the stamp, so a missing created_at is accepted, whereas one holding a time
             // written by the till is refused further down.
             Map m = entry("cashier", now());
             m.remove("created_at");
             return one(m);
         },
         200},
        {"queued offline for twenty hours", "cashier", [&] { return one(entry("cashier", now().addSecs(-20 * 3600))); }, 200},
        {"a till's clock ten minutes ahead", "cashier", [&] { return one(entry("cashier", now().addSecs(600))); }, 200},
        {"from the till, with its cash transaction on his session", "cashier",
         [&] {
             // Changing the source to the till is what brings in the other two writes: the
             // transaction of -25000 and the totals of the cashier's session.
             Map m = entry("cashier", now());
             m.insert("source", "Caisse");
             return std::vector<Write>{
                 set("depenses/new", m),
                 set("caisses/c-cashier/transactions/depense_new",
                     Map{{"transactionId", "depense_new"}, {"amount", -25000}, {"type", "Sortie d'argent (Caisse): "},
                         {"timestamp", Value(now())}, {"created_at", FieldValue::serverTimestamp()}}),
                 update("caisses/c-cashier", Map{{"total_transactions", FieldValue::increment(qint64(-25000))},
                                                 {"nombre_transactions", FieldValue::increment(qint64(1))}})};
         },
         200},
        {"a sales clerk's 900,000 in the owner's name, dated 2017", "clerk",
         [&] {
             // Here the entry is consistent in its falsehood: author, date, day number and stamp
             // all tell the same story of 2017.
             Map m = entry("owner", in2017, 900000);
             m.insert("created_at", Value(in2017));
             return one(m);
         },
         403},
        {"a sales clerk's own, dated now: no expenses screen", "clerk", [&] { return one(entry("clerk", now())); }, 403},
        {"a cashier's in the owner's name", "cashier", [&] { return one(entry("owner", now())); }, 403},
        {"a cashier's in another cashier's name", "cashier", [&] { return one(entry("other cashier", now())); }, 403},
        {"back-dated three days", "cashier", [&] { return one(entry("cashier", now().addDays(-3))); }, 403},
        {"dated ten years ahead", "cashier", [&] { return one(entry("cashier", now().addYears(10))); }, 403},
        {"dated now on a day of 2017", "cashier",
         [&] {
             // date_depense still says now, so the day number alone is false. Were it not checked,
             // the entry could be filed under another day.
             Map m = entry("cashier", now());
             m.insert("date_only", 20170301);
             return one(m);
         },
         403},
        {"its recording time written by the till", "cashier",
         [&] {
             // An explicit date ten years ahead, where the server's own time is required.
             // Believed, it would keep the author's window for changes open for years.
             Map m = entry("cashier", now());
             m.insert("created_at", Value(now().addYears(10)));
             return one(m);
         },
         403},
        {"the owner records in a cashier's name, dated 2017", "owner", [&] { return one(entry("cashier", in2017)); }, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case stored; otherwise the next set would replace an entry and
        // be judged as a change, not as a recording.
        await(Database(db).doc("depenses/new").remove());
        const Answer a = commit(c.writes(), token(c.who));
        EXPECT_EQ(a.status, c.status) << a.body.value("message").toString().toStdString();
        // Read from the database and not with the person's token, so a refused reader cannot pass
        // for a missing entry.
        const DocumentSnapshot d = await(Database(db).doc("depenses/new").get());
        EXPECT_EQ(d.exists(), c.status == 200);
        // The older till's entry is stored without a stamp, so there is none to compare in that
        // case.
        if (c.status == 200 && d.data().contains("created_at"))
            EXPECT_EQ(d.data().value("created_at"), Value(now())) << "the stamp is the commit's own time";
    }
}

// Each change of a stored entry with the status it gets: the author's window runs from the
// server's time of the recording, and the author, the day and that time never move.
TEST_P(DepenseRecordingTest, AnEntrysAuthorDayAndRecordingTimeStayAndItsWindowRunsFromTheServer) {
    // Takes two times: the date the expense claims, and the moment the server received it. Keeping
    // them apart shows which of them the window is counted from.
    const auto stamped = [&](const QDateTime& at, const QDateTime& written) {
        Map m = entry("cashier", at);
        m.insert("created_at", Value(written));
        return m;
    };
    // Without a stamp the entry's own date is the only time it carries. One such entry is dated
    // ten years ahead and the other an hour ago, and they get opposite answers.
    Map unstampedAhead = entry("cashier", now().addYears(10));
    unstampedAhead.remove("created_at");
    Map unstampedRecent = entry("cashier", now().addSecs(-3600));
    unstampedRecent.remove("created_at");
    // The two telling entries are queued, dated 30 hours ago but received 2 hours ago, and aged,
    // dated now but received 25 hours ago. The author may still change the first and not the
    // second, so the stamp counts and not the date.
    const std::map<QString, Map> seeded = {
        {"depenses/fresh", stamped(now().addSecs(-3600), now().addSecs(-3600))},
        // Recorded offline yesterday morning, on the server two hours ago.
        {"depenses/queued", stamped(now().addSecs(-30 * 3600), now().addSecs(-2 * 3600))},
        // Dated today, on the server for more than a day.
        {"depenses/aged", stamped(now(), now().addSecs(-25 * 3600))},
        {"depenses/ahead", unstampedAhead},
        {"depenses/older-till", unstampedRecent},
    };
    struct Case {
        const char* name;
        const char* who;
        Write write;
        int status;
    };
    const Map owner{{"id", uid("owner")}, {"nom", "owner"}};
    // The same change of montant to 30000 is tried on several entries and by several people, so
    // those answers depend on who asks and how old the entry is. Other cases change the author,
    // also through the dotted path caissier.id, which replaces one nested field. Stamping an old
    // entry again is refused because it would restart its window. The bookkeeper may edit an aged
    // entry but not take it over; the owner may rewrite even these fields.
    const std::vector<Case> cases = {
        {"his fresh entry's amount", "cashier", update("depenses/fresh", Map{{"montant", 30000}}), 200},
        {"his fresh entry cancelled", "cashier",
         update("depenses/fresh", Map{{"annulee", true}, {"date_annulation", Value(now())}, {"annule_par", Map{{"id", uid("cashier")}}}}),
         200},
        {"his fresh entry's receipt", "cashier", update("depenses/fresh", Map{{"justificatif_url", "http://files.test/r.jpg"}}), 200},
        {"his fresh entry handed to the owner with a new amount", "cashier",
         update("depenses/fresh", Map{{"caissier", owner}, {"montant", 90000}}), 403},
        {"his fresh entry's author's id alone", "cashier", update("depenses/fresh", Map{{"caissier.id", uid("owner")}}), 403},
        {"his fresh entry moved to another day", "cashier",
         update("depenses/fresh", Map{{"date_depense", Value(now().addDays(-3))}, {"date_only", dayOf(now().addDays(-3))}}), 403},
        {"his entry queued offline, on the server two hours ago", "cashier", update("depenses/queued", Map{{"montant", 30000}}), 200},
        {"his entry dated today but on the server for a day", "cashier", update("depenses/aged", Map{{"montant", 30000}}), 403},
        {"that entry stamped again", "cashier", update("depenses/aged", Map{{"created_at", FieldValue::serverTimestamp()}}), 403},
        {"an older till's entry dated ten years ahead", "cashier", update("depenses/ahead", Map{{"montant", 30000}}), 403},
        {"that entry given a stamp", "cashier", update("depenses/ahead", Map{{"created_at", FieldValue::serverTimestamp()}}), 403},
        {"an older till's entry of an hour ago", "cashier", update("depenses/older-till", Map{{"montant", 30000}}), 200},
        {"another cashier's fresh entry", "other cashier", update("depenses/fresh", Map{{"montant", 30000}}), 403},
        {"the bookkeeper edits another's entry", "bookkeeper", update("depenses/aged", Map{{"montant", 30000}}), 200},
        {"the bookkeeper makes it his own", "bookkeeper",
         update("depenses/aged", Map{{"caissier", Map{{"id", uid("bookkeeper")}, {"nom", "bookkeeper"}}}}), 403},
        {"the owner rewrites any of it", "owner",
         update("depenses/ahead", Map{{"caissier", owner}, {"date_depense", Value(now())}, {"created_at", FieldValue::serverTimestamp()}}),
         200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All entries are put back before each case. Several cases change the same one, and an
        // accepted change, such as the cancellation of the fresh entry, would otherwise carry over
        // to the next.
        for (const auto& [path, data] : seeded) seed(path, data);
        // Taken after the seeding and before the commit, so that a refusal can be checked against
        // the whole document and not just the fields the case names.
        const Map before = stored(c.write.path);
        const Answer a = commit({c.write}, token(c.who));
        EXPECT_EQ(a.status, c.status) << a.body.value("message").toString().toStdString();
        if (c.status == 403) EXPECT_EQ(stored(c.write.path), before) << "nothing written";
    }
}

// A derived fixture needs its own instantiation: parameters are bound to a suite by its name, and
// this one runs just the tests declared for DepenseRecordingTest.
INSTANTIATE_TEST_SUITE_P(Engines, DepenseRecordingTest, ::testing::ValuesIn(testEngines()), engineName);

INSTANTIATE_TEST_SUITE_P(Engines, DepenseSharedTest, ::testing::ValuesIn(testEngines()), engineName);
