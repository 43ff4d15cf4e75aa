// What moves the module's data in and out: property photos and lease documents in the file
// storage, the transactions CSV a spreadsheet opens safely, and a person's data exported and
// anonymised wherever the shop copied it.
#include "real_estate_fixture.h"

#include "platform/file_storage.h"
#include "real_estate/acteur_immobilier.h"
#include "real_estate/immo_errors.h"
#include "real_estate/immo_locataire_copies_sync.h"
#include "real_estate/immo_order_client_rewriter.h"
#include "real_estate/immobilier_document_service.h"
#include "real_estate/immobilier_export_service.h"
#include "support/csv_reader.h"
#include "real_estate/immo_sale_order_client_rewriter.h"
#include "real_estate/immobilier_gdpr_service.h"
#include "sale/sale_write.h"
#include "support/fake_file_picker.h"
#include "support/recording_print_service.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using docdb::Map;
using docdb::Timestamp;

// Notes who was passed on and under which name, and writes nothing. The name is taken at the
// moment of the call, so it shows whether the person had been anonymised by then. Tenant copies in
// the database therefore stay as seeded in tests that use it.
class RexCopiesSync : public ImmoLocataireCopiesSync {
public:
    std::vector<std::pair<QString, QString>> synced;  // id, "prenom nom"
    QCoro::Task<void> syncLocataireSnapshots(const ActeurImmobilier& acteur, const Boutique&) override {
        synced.emplace_back(acteur.id, acteur.nomComplet());
        co_return;
    }
};

// Keeps the order ids in the sequence they arrive and leaves the orders themselves alone.
class RexOrderRewriter : public ImmoOrderClientRewriter {
public:
    QStringList rewritten;
    QCoro::Task<void> anonymiseClient(QString commandeId, Boutique) override {
        rewritten << commandeId;
        co_return;
    }
};

// Gives each test its own device folder, storage folder, picker and printer. Files come in through
// local, exports go out through the recording printer, and csvRows reads the latest one back.
class RealEstateExportsTest : public RealEstateFixture {
protected:
    RealEstateExportsTest() { world.clock.setNow(QDateTime(QDate(2025, 3, 15), QTime(10, 0))); }

    // Carries no enterprise, unlike the stored shop documents; code that needs a record's
    // enterprise cannot get it from this copy.
    static Map shopCopy(const QString& id = QStringLiteral("B1")) { return Map{{"id", id}, {"nom", "Boutique " + id}}; }
    // The name shown to the service is separate from the path on disk, so two different files can
    // both be called "façade.jpg".
    PickedFile local(const QString& name, const QByteArray& bytes = QByteArrayLiteral("%PDF-1.4 bail")) {
        // The counter gives each file a fresh path; reusing one would overwrite the bytes of an
        // earlier pick.
        const QString path = device.filePath(QString::number(++files_) + ".bin");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closed before it is handed over, so that the bytes are on disk when the upload reads
        // them.
        f.close();
        return PickedFile{path, name, bytes.size()};
    }
    bool storedAt(const QString& path) { return QFile::exists(storage.localPath(path)); }
    // Builds a new service at each call over the same storage. A test about what one service
    // remembers between uploads has to keep a single object.
    ImmobilierDocumentService documents() { return ImmobilierDocumentService(sources(), &storage, picker); }
    // Starts from a paid rent of 1000 and lets extra replace or add fields: a "statut" in extra
    // takes the place of "Payé". There is no due date by default, so tests that rely on row order
    // pass one.
    void transaction(const QString& id, const Map& extra) {
        Map m{{"reference", "TRX" + id}, {"type", "Loyer"}, {"statut", "Payé"}, {"montant", 1000}, {"boutique", shopCopy()}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        set("transactions_immobilieres/" + id, m);
    }
    // The shared file's records as a spreadsheet reads them, each joined again by ";".
    QStringList csvLines(std::optional<StatutTransaction> statut = std::nullopt) {
        // Handy for prefixes and counts, but a ";" inside a field looks like a separator once
        // joined. Use csvRows where fields may hold one.
        QStringList lines;
        for (const QStringList& row : csvRows(statut)) lines << row.join(QLatin1Char(';'));
        return lines;
    }
    // Each call runs a complete export, adds a file to the printer and reads the last one. The
    // byte order mark and the line endings are thus checked in all the CSV tests that come through
    // here.
    std::vector<QStringList> csvRows(std::optional<StatutTransaction> statut = std::nullopt, const Boutique& s = shop()) {
        await(ImmobilierExportService(sources(), printer).shareTransactionsCsv(s, statut));
        const CsvRead read = readCsv(printer.shared.back().second);
        EXPECT_TRUE(read.bom) << "a spreadsheet on Windows reads the accents only after the mark";
        EXPECT_TRUE(read.crlf);
        return read.rows;
    }

    QTemporaryDir device, store;
    // Must stay declared after store: members are built in order of declaration, and this one
    // takes the folder's path.
    platform::EmbeddedFileStorage storage{store.path(), QStringLiteral("http://files.test/")};
    FakeFilePicker picker;
    RecordingPrintService printer;
    int files_ = 0;
};

TEST_F(RealEstateExportsTest, FileNamesGetTheIconOfTheirLowerCaseExtension) {
    // The extension is what follows the last dot, in lower case. A name without a dot is matched
    // whole, so "PDF" gets the page and "sansextension" the folder. The web address ends in
    // "png?t=1", which is no known extension, so it gets the folder as well.
    const std::vector<std::pair<QString, QString>> cases{
        {"SCAN.PDF", QStringLiteral(u"\U0001F4C4")},          {"bail.docx", QStringLiteral(u"\U0001F4DD")},
        {"plan.Doc", QStringLiteral(u"\U0001F4DD")},          {"photo.JPEG", QStringLiteral(u"\U0001F5BC\uFE0F")},
        {"http://x/a.b/photo.png?t=1", QStringLiteral(u"\U0001F4C1")},
        {"archive.zip", QStringLiteral(u"\U0001F4C1")},       {"sansextension", QStringLiteral(u"\U0001F4C1")},
        {"PDF", QStringLiteral(u"\U0001F4C4")},               {"png", QStringLiteral(u"\U0001F5BC\uFE0F")}};
    for (const auto& [name, icon] : cases) EXPECT_EQ(ImmobilierDocumentService::getFileIcon(name), icon) << name.toStdString();
}

TEST_F(RealEstateExportsTest, PhotosOfOneNameAreBothKeptAndALeaseDocumentOfOneNameIsReplaced) {
    // A stopped clock gives all these uploads the same millisecond, so the time in the name cannot
    // be what tells two photos apart.
    world.clock.setNow(QDateTime::fromMSecsSinceEpoch(1767225600123));
    const std::optional<QString> first = await(documents().uploadBienImage("b1", local("façade.jpg", "one")));
    // Both of the next uploads go through this one object, with the same lease of time and the
    // same file name; their addresses must still differ and each must give back its own bytes.
    ImmobilierDocumentService same = documents();
    const std::optional<QString> second = await(same.uploadBienImage("b1", local("façade.jpg", "two")));
    const std::optional<QString> third = await(same.uploadBienImage("b1", local("façade.jpg", "three")));
    ASSERT_TRUE(first && second && third);
    // The name is the millisecond, an underscore and the cleaned file name, in which "ç" has
    // become "_".
    EXPECT_TRUE(storedAt("immobilier/biens/b1/1767225600123_fa_ade.jpg"));
    EXPECT_NE(*second, *third);
    EXPECT_EQ(await(storage.readDownloadUrl(*second)), "two");
    EXPECT_EQ(await(storage.readDownloadUrl(*third)), "three");

    // Spaces and accents become the storage's characters; a second upload of the name replaces.
    const std::optional<QString> lease = await(documents().uploadDocument("c1", local("Bail signé (v1).pdf", "v1")));
    ASSERT_TRUE(lease);
    // Three underscores in a row stand for "é", the space and "(", and the last one for ")". There
    // is no time in front, which is why a second upload of the same name lands on the same path.
    EXPECT_TRUE(storedAt("immobilier/contrats/c1/Bail_sign___v1_.pdf"));
    EXPECT_EQ(await(storage.metadata("immobilier/contrats/c1/Bail_sign___v1_.pdf")).contentType, "application/pdf");
    const std::optional<QString> again = await(documents().uploadDocument("c1", local("Bail signé (v1).pdf", "v2")));
    ASSERT_TRUE(again);
    EXPECT_EQ(await(storage.readDownloadUrl(*again)), "v2");
    // One file in the folder shows that "v2" took the place of "v1" and was not stored beside it.
    EXPECT_EQ(QDir(storage.localPath("immobilier/contrats/c1")).entryList(QDir::Files).size(), 1);

    // Removed by their address; an address of another store, or a file already gone, is let be.
    await(documents().deleteDocument(*lease));
    EXPECT_FALSE(storedAt("immobilier/contrats/c1/Bail_sign___v1_.pdf"));
    // The address now leads to nothing; deleting again must end quietly.
    await(documents().deleteDocument(*lease));
    // The path starts like a stored photo's and then climbs back up, but the host is another one.
    // The check after it shows the photo of b1 still in place.
    await(documents().deleteDocument("https://elsewhere.test/immobilier/biens/b1/x.jpg/../../../y"));
    EXPECT_TRUE(storedAt("immobilier/biens/b1/1767225600123_fa_ade.jpg"));
    // Nothing stored without an id, or without a storage.
    EXPECT_FALSE(await(documents().uploadBienImage("", local("a.jpg"))));
    EXPECT_FALSE(await(ImmobilierDocumentService(sources(), nullptr, picker).uploadDocument("c1", local("a.pdf"))));
}

TEST_F(RealEstateExportsTest, PicksAskForTheirTypesAndACancelGivesNone) {
    picker.answerPath(local("a.pdf").path);
    const auto picked = await(documents().pickDocuments());
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->size(), 1);
    // Checked with ASSERT because the next lines index the first request.
    ASSERT_EQ(picker.requests.size(), 1u);
    EXPECT_TRUE(picker.requests[0].several);
    // The upper-case pattern is asked for as well, since a file dialog may match filters by case
    // and would then hide "SCAN.PDF".
    for (const char* p : {"*.pdf", "*.doc", "*.docx", "*.jpg", "*.jpeg", "*.png", "*.PDF"})
        EXPECT_TRUE(picker.requests[0].nameFilters.front().contains(p)) << p;
    // Each pick uses up one prepared answer, so a cancel is set again before the picture pick
    // below.
    picker.answerCancel();
    EXPECT_FALSE(await(documents().pickDocuments()));
    picker.answerCancel();
    EXPECT_FALSE(await(documents().pickImage()));
    EXPECT_EQ(picker.requests.back().kind, FilePick::Kind::picture);
}

TEST_F(RealEstateExportsTest, UploadsNeedTheirRights) {
    // The session holds this single right: it is enough for a property photo and is refused for a
    // lease document, so one does not imply the other.
    signInWith({"ajouterModifierBiens"});
    EXPECT_TRUE(await(documents().uploadBienImage("b1", local("a.jpg"))));
    EXPECT_EQ(refusalText([&] { await(documents().uploadDocument("c1", local("a.pdf"))); }), ImmoErrors::permissionRefusee);
    signInWith({"genererDocumentsImmobiliers"});
    EXPECT_TRUE(await(documents().uploadDocument("c1", local("a.pdf"))));
}

TEST_F(RealEstateExportsTest, TheCsvIsTheHeaderAloneForAShopWithoutTransactions) {
    // The time goes into the file name together with the shop's id, so it has to be fixed for the
    // name to be compared.
    world.clock.setNow(QDateTime::fromMSecsSinceEpoch(1767225600123));
    EXPECT_EQ(csvLines(), QStringList({ImmobilierExportService::kHeader}));
    EXPECT_EQ(printer.shared.back().first, "transactions_immo_B1_1767225600123.csv");
    // Compares the raw bytes, which the reader hides: the UTF-8 mark, the header, and a line
    // ending even when no row follows.
    EXPECT_EQ(printer.shared.back().second, QByteArray("\xEF\xBB\xBF") + ImmobilierExportService::kHeader.toUtf8() + "\r\n");
    // Lets pending writes finish before the audit event is looked for; the export's return alone
    // is not relied on.
    settleWrites();
    const auto events = await(world.db().collection("immo_audit_events").get());
    ASSERT_EQ(events.docs().size(), 1u);
    const Map e = events.docs().front().data();
    EXPECT_EQ(e.value("action"), docdb::Value("transactions.export_csv"));
    // An empty export is traced too, with a count of 0 that leaves the header out.
    EXPECT_EQ(e.value("payload").toMap().value("rows"), docdb::Value(qint64(0)));
}

TEST_F(RealEstateExportsTest, TheCsvHoldsTheFiveHundredLatestWithEveryFieldSafe) {
    const QDateTime base(QDate(2020, 1, 1), QTime(12, 0));
    // One a day, so t000 is the oldest and t799 the latest. Numbers divisible by 100 are late,
    // which makes eight: t000, t100 and so on up to t700.
    for (int i = 0; i < 800; ++i)
        transaction(QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0')),
                    Map{{"date_prevue", Timestamp::fromDateTime(base.addDays(i))}, {"statut", i % 100 == 0 ? "En Retard" : "Payé"}});
    QStringList lines = csvLines();
    // The header plus 500 rows. Counting down from t799, the five hundredth is t300, which is why
    // the last line must begin with TRXt300.
    ASSERT_EQ(lines.size(), 501);
    // The two separators after the date enclose an empty property and lead to an empty tenant, as
    // these transactions have neither.
    EXPECT_TRUE(lines[1].startsWith("TRXt799;Loyer;1000;GNF;Payé;" + base.addDays(799).date().toString("dd/MM/yyyy") + ";;"));
    EXPECT_TRUE(lines[500].startsWith("TRXt300;"));
    settleWrites();
    // The events come back in no promised order, so any one with 500 rows will do.
    bool traced = false;
    const docdb::QuerySnapshot events = await(world.db().collection("immo_audit_events").get());
    for (const auto& d : events.docs())
        traced = traced || d.data().value("payload").toMap().value("rows") == docdb::Value(qint64(500));
    EXPECT_TRUE(traced);

    lines = csvLines(StatutTransaction::enRetard);
    // The header and the eight late ones. t000, t100 and t200 are older than the 500 latest, so
    // they appear only if the status is filtered before the limit is applied.
    ASSERT_EQ(lines.size(), 9);
    for (int i = 1; i < lines.size(); ++i) EXPECT_TRUE(lines[i].contains(";En Retard;")) << lines[i].toStdString();
}

TEST_F(RealEstateExportsTest, ACsvFieldIsQuotedOrDefusedWhereASpreadsheetWouldMisreadIt) {
    // The three due dates put the rows in reverse order of creation here, latest first: link, odd,
    // bare.
    transaction("bare", Map{{"reference", "TRX-bare"}, {"date_prevue", Timestamp::fromDateTime(QDateTime(QDate(2025, 3, 1), QTime(0, 0)))}});
    transaction("odd", Map{{"reference", "=1+1"}, {"date_prevue", Timestamp::fromDateTime(QDateTime(QDate(2025, 3, 2), QTime(0, 0)))},
                           {"bien", Map{{"nom", "Appt \"2A\"\nRDC"}}}, {"locataire", Map{{"prenom", "Awa"}, {"nom", "Bah; Awa"}}}});
    transaction("link", Map{{"reference", "@x"}, {"date_prevue", Timestamp::fromDateTime(QDateTime(QDate(2025, 3, 3), QTime(0, 0)))},
                            {"locataire", Map{{"nom", "=HYPERLINK(\"http://x\")"}}}});
    // Read as parsed fields, since one holds a ";" and another a line break that joining would
    // blur.
    const std::vector<QStringList> rows = csvRows();
    // Header and three records: the line break inside the property's name must not open a fifth.
    ASSERT_EQ(rows.size(), 4u);
    // A field that begins with "@" or "=" gets an apostrophe in front, so a spreadsheet shows it
    // as text and does not work it out. The rest of the field is unchanged.
    EXPECT_EQ(rows[1], (QStringList{"'@x", "Loyer", "1000", "GNF", "Payé", "03/03/2025", "", "'=HYPERLINK(\"http://x\")"}));
    EXPECT_EQ(rows[2], (QStringList{"'=1+1", "Loyer", "1000", "GNF", "Payé", "02/03/2025", "Appt \"2A\"\nRDC", "Awa Bah; Awa"}));
    EXPECT_EQ(rows[3], (QStringList{"TRX-bare", "Loyer", "1000", "GNF", "Payé", "01/03/2025", "", ""}));

    // No date nor amount: still seven separators.
    EXPECT_EQ(ImmobilierExportService::csvLines({Map{{"reference", "TRX-none"}}}, "GNF")[1], "TRX-none;;;;;;;");
}

// Re-read as a spreadsheet does: amounts in currency units with their currency and sign, kinds and
// statuses as labels whether the label or a code was stored.
TEST_F(RealEstateExportsTest, TheCsvGivesAmountsInCurrencyUnitsAndLabelsNotCodes) {
    const QDateTime day(QDate(2025, 3, 1), QTime(12, 0));
    // Due dates fall by one day from a to d, so rows 1 to 4 follow the letters. This one stores
    // codes, while c stores the labels; both must come out as labels.
    transaction("a", Map{{"montant", 150050}, {"type", "loyer"}, {"statut", "paye"}, {"date_prevue", Timestamp::fromDateTime(day.addDays(3))}});
    transaction("b", Map{{"montant", -5000}, {"type", "remboursement"}, {"statut", "en_attente"},
                         {"date_prevue", Timestamp::fromDateTime(day.addDays(2))}});
    // The smallest case: 7 cents must be padded to "0,07", not "0,7" or "7".
    transaction("c", Map{{"montant", 7}, {"type", "Pénalité"}, {"statut", "En Retard"}, {"date_prevue", Timestamp::fromDateTime(day.addDays(1))}});
    transaction("d", Map{{"montant", 100}, {"type", "penalite"}, {"statut", "annule"}, {"date_prevue", Timestamp::fromDateTime(day)}});
    // Changes just the shop handed to the export; the same stored amounts are exported again below
    // in francs.
    Boutique euroShop = shop();
    euroShop.devise = QStringLiteral("EUR");
    const std::vector<QStringList> euros = csvRows(std::nullopt, euroShop);
    ASSERT_EQ(euros.size(), 5u);
    EXPECT_EQ(euros[0], ImmobilierExportService::kHeader.split(';'));
    const QStringList expected[] = {{"TRXa", "Loyer", "1500,50", "EUR", "Payé"},
                                    {"TRXb", "Remboursement", "-50,00", "EUR", "En Attente"},
                                    {"TRXc", "Pénalité", "0,07", "EUR", "En Retard"},
                                    {"TRXd", "Pénalité", "1,00", "EUR", "Annulé"}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(euros[i + 1].mid(0, 5), expected[i]) << i;
    // "-50,00" starts with a sign that could be taken for a formula. It must stay a number, so no
    // apostrophe may appear in front of it.
    for (const QStringList& row : euros) EXPECT_FALSE(row.join(';').contains('\'')) << row.join(';').toStdString();

    // Francs have no cents, so 150050 is written as stored, where euros gave "1500,50".
    const std::vector<QStringList> francs = csvRows();
    EXPECT_EQ(francs[1].mid(2, 2), (QStringList{"150050", "GNF"}));
    EXPECT_EQ(francs[2].mid(2, 2), (QStringList{"-5000", "GNF"}));
}

TEST_F(RealEstateExportsTest, TheCsvNeedsTheDocumentsRightAndAFailedShareTracesNothing) {
    signInWith({"consulterTransactionsImmobilieres"});
    EXPECT_EQ(refusalText([&] { await(ImmobilierExportService(sources(), printer).shareTransactionsCsv(shop())); }),
              ImmoErrors::permissionRefusee);
    // The refusal comes before a file reaches the printer, so nothing has to be taken back.
    EXPECT_TRUE(printer.shared.empty());
}

// Replaces the two collaborators of the data service with recorders and seeds one person, a1, in
// several roles and shops. What the service changes itself is read from the database; what it
// delegates is read from copies and orders.
class RealEstatePersonalDataTest : public RealEstateExportsTest {
protected:
    // B1 and B2 share enterprise E1, B9 belongs to E2. Person a1 is the tenant in c1, c2, c9, t1,
    // t2 and b1, and the owner in c3 and b2. Person a2 fills the other roles and has to come
    // through unchanged. Adding a record that names a1 alters the lists expected below.
    void SetUp() override {
        set("boutiques/B1", Map{{"nom", "Boutique Kaloum"}, {"entreprise", Map{{"id", "E1"}}}});
        set("boutiques/B2", Map{{"nom", "Boutique Ratoma"}, {"entreprise", Map{{"id", "E1"}}}});
        set("boutiques/B9", Map{{"nom", "Ailleurs"}, {"entreprise", Map{{"id", "E2"}}}});
        set("acteurs_immobiliers/a1", Map{{"nom", "Bah"}, {"prenom", "Awa"}, {"type", "Propriétaire"}, {"telephone", "620000001"},
                                          {"email", "awa@x.test"}, {"adresse", "Kaloum"}, {"piece_identite", "CNI"},
                                          {"numero_piece_identite", "123"}, {"boutique", Map{{"id", "B1"}, {"entreprise", Map{{"id", "E1"}}}}},
                                          {"search_terme", docdb::Array{"a", "aw", "awa", "b", "ba", "bah"}},
                                          {"date_creation", Timestamp::fromDateTime(at0)}});
        const Map awa{{"id", "a1"}, {"nom", "Bah"}, {"prenom", "Awa"}, {"telephone", "620000001"}, {"adresse", "Kaloum"}};
        const Map other{{"id", "a2"}, {"nom", "Diallo"}};
        set("contrats_location/c1", Map{{"boutique", shopCopy("B1")}, {"locataire", awa}, {"proprietaire", other},
                                        {"date_fin", Timestamp::fromDateTime(at0)}, {"date_creation", Timestamp::fromDateTime(at0)}});
        set("contrats_location/c2", Map{{"boutique", shopCopy("B2")}, {"locataire", awa},
                                        {"historique", docdb::Array{Map{{"le", Timestamp::fromDateTime(at0)}}}},
                                        {"date_creation", Timestamp::fromDateTime(at0)}});
        set("contrats_location/c3", Map{{"boutique", shopCopy("B1")}, {"locataire", other}, {"proprietaire", awa},
                                        {"date_creation", Timestamp::fromDateTime(at0)}});
        set("contrats_location/c9", Map{{"boutique", shopCopy("B9")}, {"locataire", awa}});
        set("transactions_immobilieres/t1", Map{{"id", "stored-id"}, {"boutique", shopCopy("B1")}, {"locataire", awa},
                                                {"contrat", Map{{"id", "c1"}, {"date_debut", Timestamp::fromDateTime(at0)}}},
                                                {"commande_id", "o1"}});
        set("transactions_immobilieres/t2", Map{{"boutique", shopCopy("B1")}, {"locataire", awa}, {"commande_id", "o2"}});
        set("transactions_immobilieres/t3", Map{{"boutique", shopCopy("B1")}, {"locataire", other}, {"commande_id", "o3"}});
        set("biens_immobiliers/b1", Map{{"nom", "Appt 2A"}, {"boutique", shopCopy("B1")}, {"locataire_actuel", awa}, {"proprietaire", other},
                                        {"date_creation", Timestamp::fromDateTime(at0)}});
        set("biens_immobiliers/b2", Map{{"nom", "Villa"}, {"boutique", shopCopy("B1")}, {"proprietaire", awa},
                                        {"date_creation", Timestamp::fromDateTime(at0)}});
    }
    // Hands over this fixture's own recorders, so their contents can be read after the service
    // itself is gone.
    ImmobilierGdprService gdpr() { return ImmobilierGdprService(sources(), copies, orders); }
    // Goes down through maps and arrays, because a date may sit deep: the one in the history of c2
    // is in a map, inside an array, inside the lease.
    static bool hasTimestamp(const docdb::Value& v) {
        if (v.isTimestamp()) return true;
        if (v.isMap())
            for (const auto& [k, inner] : v.toMap())
                if (hasTimestamp(inner)) return true;
        if (v.isArray())
            for (const docdb::Value& inner : v.toArray())
                if (hasTimestamp(inner)) return true;
        return false;
    }

    const QDateTime at0 = QDateTime(QDate(2024, 6, 1), QTime(8, 30));
    RexCopiesSync copies;
    RexOrderRewriter orders;
};

TEST_F(RealEstatePersonalDataTest, TheExportHoldsEveryLeaseAndTransactionOfTheEnterpriseNamingThePerson) {
    // An unknown id is refused with a message, not answered with an empty export.
    EXPECT_EQ(refusalText([&] { await(gdpr().exportActeurData("nobody")); }), ImmobilierGdprService::acteurIntrouvable);
    const Map out = await(gdpr().exportActeurData("a1"));
    EXPECT_EQ(out.keys(), QStringList({"exported_at", "acteur", "contrats", "transactions"}));
    EXPECT_EQ(out.value("exported_at"), docdb::Value(world.clock.now().toString(Qt::ISODateWithMs)));
    QStringList leases, transactions;
    for (const docdb::Value& c : out.value("contrats").toArray()) leases << c.toMap().value("id").toString();
    for (const docdb::Value& t : out.value("transactions").toArray()) transactions << t.toMap().value("id").toString();
    // Sorted before comparing, so the test does not depend on the order the queries return.
    leases.sort();
    transactions.sort();
    // c3 is left out too: a1 is its owner, and leases are gathered by tenant.
    EXPECT_EQ(leases, QStringList({"c1", "c2"}));  // c9 is another enterprise's
    // An id stored in the record wins over the document's own name, hence "stored-id" for t1; t2
    // has none and takes its document's name.
    EXPECT_EQ(transactions, QStringList({"stored-id", "t2"}));
    // No date of the database's own type may remain anywhere, so they all have to be text by now;
    // the next checks compare two of them with the ISO form.
    EXPECT_FALSE(hasTimestamp(docdb::Value(out)));
    EXPECT_EQ(out.value("acteur").toMap().value("date_creation"), docdb::Value(at0.toString(Qt::ISODateWithMs)));
    for (const docdb::Value& c : out.value("contrats").toArray())
        if (c.toMap().value("id") == docdb::Value("c2"))
            EXPECT_EQ(c.toMap().value("historique").toArray().front().toMap().value("le"), docdb::Value(at0.toString(Qt::ISODateWithMs)));
}

TEST_F(RealEstatePersonalDataTest, AnonymisingErasesThePersonInTheRecordAndEveryCopyOfTheShop) {
    await(gdpr().anonymizeActeur("a1", shop()));
    settleWrites();
    const Map a = get("acteurs_immobiliers/a1").data();
    EXPECT_EQ(a.value("nom"), docdb::Value("ANONYME"));
    EXPECT_EQ(a.value("prenom"), docdb::Value("LOCATAIRE"));
    // Tests for the key and not for an empty value: the fields must be removed from the record.
    for (const char* gone : {"telephone", "email", "adresse", "piece_identite", "numero_piece_identite"}) EXPECT_FALSE(a.has(gone)) << gone;
    EXPECT_TRUE(a.value("anonymized_at").isTimestamp());
    // What the person is to the agency is kept; the owner keeps this type even though the new
    // first name is "LOCATAIRE".
    EXPECT_EQ(a.value("type"), docdb::Value("Propriétaire"));
    // The record was seeded with search terms built from "awa" and "bah", so they must be rebuilt
    // along with the name, or the old name would still lead here.
    EXPECT_TRUE(await(ActeurImmobilier::search(world.db(), shop(), "bah").get()).docs().empty());
    EXPECT_EQ(await(ActeurImmobilier::search(world.db(), shop(), "anonyme").get()).docs().size(), 1u);

    // The name is already the new one: the record has to be anonymised before it is passed on, or
    // the old name would be copied out again.
    EXPECT_EQ(copies.synced, (std::vector<std::pair<QString, QString>>{{"a1", "LOCATAIRE ANONYME"}}));
    // o3 is missing because its transaction, t3, belongs to a2.
    EXPECT_EQ(orders.rewritten, QStringList({"o1", "o2"}));
    // The id must survive, since it ties the copy to its record; the name is replaced and the
    // contact details are emptied.
    const auto anonymous = [](const docdb::Value& copy) {
        const Map m = copy.toMap();
        return m.value("id") == docdb::Value("a1") && m.value("nom") == docdb::Value("ANONYME") && m.value("telephone").isNull() &&
               m.value("adresse").isNull();
    };
    EXPECT_TRUE(anonymous(field("biens_immobiliers/b1", "locataire_actuel")));
    // The same property names a2 as owner: just the role that holds a1 may change.
    EXPECT_EQ(field("biens_immobiliers/b1", "proprietaire").toMap().value("nom"), docdb::Value("Diallo"));
    EXPECT_TRUE(anonymous(field("biens_immobiliers/b2", "proprietaire")));
    EXPECT_TRUE(anonymous(field("contrats_location/c3", "proprietaire")));
    EXPECT_EQ(field("contrats_location/c1", "proprietaire").toMap().value("nom"), docdb::Value("Diallo"));

    const auto events = await(world.db().collection("immo_audit_events").get());
    ASSERT_EQ(events.docs().size(), 1u);
    EXPECT_EQ(events.docs().front().data().value("action"), docdb::Value("acteur.anonymized"));
    // An order's client has one name field and no first name, so both words go into "nom". Of the
    // rest only the id is left here.
    EXPECT_EQ(ImmobilierGdprService::anonymisedClient(Map{{"nom", "Awa Bah"}, {"telephone", "1"}, {"email", "e"}, {"adresse", "a"}, {"id", "a1"}}),
              (Map{{"nom", "LOCATAIRE ANONYME"}, {"id", "a1"}}));
}

TEST_F(RealEstatePersonalDataTest, AnonymisingAnUnknownPersonChangesNothing) {
    // Unlike the export, this does not refuse an unknown id; it ends without a write, a call to
    // the recorders or an audit event.
    await(gdpr().anonymizeActeur("nobody", shop()));
    settleWrites();
    EXPECT_FALSE(get("acteurs_immobiliers/nobody").exists());
    EXPECT_TRUE(copies.synced.empty());
    EXPECT_TRUE(orders.rewritten.isEmpty());
    EXPECT_TRUE(await(world.db().collection("immo_audit_events").get()).docs().empty());
    // a1 does exist, so this refusal comes from the missing right and not from the lookup.
    signInWith({"consulterActeurs"});
    EXPECT_EQ(refusalText([&] { await(gdpr().anonymizeActeur("a1", shop())); }), ImmoErrors::permissionRefusee);
}

}  // namespace

// The same anonymising with the real adapters in place of the recorders, so the order and the
// tenant copies are truly rewritten and can be read from the database.
TEST_F(RealEstatePersonalDataTest, TheApplicationsAdaptersRewriteTheInvoicesThroughTheSaleWriterAndTheTenantCopies) {
    set("commandes/o1", Map{{"origine", "immobilier"}, {"boutique", shopCopy("B1")}, {"montant_total", 1500000},
                            {"client", Map{{"id", "a1"}, {"nom", "Awa Bah"}, {"telephone", "620112233"}, {"adresse", "Kipé"}}}});
    ImmoSources withWriter = sources();
    // Set before the two adapters are built, because they are given these sources in their
    // constructors.
    withWriter.saleWrite = std::make_shared<const SaleWrite>(world.db(), TestWorld::kv(), world.clock, session, world.guard());
    ImmoSaleOrderClientRewriter rewriter(withWriter);
    ImmoSnapshotLocataireCopiesSync tenantCopies(withWriter);
    // t2 points to order o2, which is not stored here, so the run must also get past an order that
    // does not exist.
    await(ImmobilierGdprService(withWriter, tenantCopies, rewriter).anonymizeActeur("a1", shop()));
    settleWrites();
    const Map client = field("commandes/o1", "client").toMap();
    // Compares the whole map, so a leftover phone number or address would fail it.
    EXPECT_EQ(client, (Map{{"id", "a1"}, {"nom", "LOCATAIRE ANONYME"}}));
    EXPECT_EQ(field("commandes/o1", "montant_total"), docdb::Value(1500000)) << "only the customer copy changes";
    // This copy is changed by the tenant adapter; with the recorder it would still read "Bah".
    EXPECT_EQ(field("transactions_immobilieres/t2", "locataire").toMap().value("nom"), docdb::Value("ANONYME"));
    // Going through the sale writer to change a client must not leave a document in caisses.
    EXPECT_EQ(count("caisses"), 0);
}
