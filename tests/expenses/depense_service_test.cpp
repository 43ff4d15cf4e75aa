/*
 * Drives the expense service through creating, editing and cancelling entries, and checks the
 * document, the till's transactions and the receipt file that result. An entry paid from "Caisse"
 * needs an open session and moves the till together with its document; other sources write the
 * document alone. A receipt takes a later path: it is uploaded in the background once the entry is
 * recorded, and its address is then added to the document, so tests have to wait for it. Most
 * tests open a session first and read back what was stored instead of relying on the returned
 * outcome alone.
 */
#include "expenses_fixture.h"

#include "expenses/depense_service.h"
#include "foundation/file_picker.h"
#include "foundation/write_guard_service.h"
#include "platform/file_storage.h"
#include "support/png_bytes.h"
#include "support/wait_until.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

using docdb::FaultyClient;
using docdb::Map;
using docdb::Value;

namespace {

QByteArray png(int width, int height) { return pngBytes(Qt::darkYellow, QSize(width, height)); }

// The gallery's answer: the file, or a cancel; the kind of each request.
struct OnePicturePicker : FilePicker {
    std::optional<QString> file;
    std::vector<FilePick::Kind> asked;
    QCoro::Task<std::vector<PickedFile>> pick(FilePick request) override {
        asked.push_back(request.kind);
        std::vector<PickedFile> out;
        if (file) out.push_back(PickedFile{*file, QFileInfo(*file).fileName(), 0});
        co_return out;
    }
};

class DepenseServiceTest : public ExpensesTest {
protected:
    void SetUp() override {
        // The base set-up runs first, then the storage is opened on this test's own temporary
        // directory.
        ExpensesTest::SetUp();
        files = std::make_shared<platform::EmbeddedFileStorage>(filesDir.path(), QStringLiteral("http://files.test/"));
    }
    // Builds a new service for each call, so nothing can carry over from one call to the next but
    // what is in the database, the till and the storage. The storage is lent as a plain pointer
    // and stays owned by the fixture.
    DepenseService service() { return DepenseService(till(), files.get()); }
    DepenseOutcome create(const Map& m, std::optional<QByteArray> receipt = std::nullopt) {
        return await(service().createAtomic(m, std::move(receipt)));
    }
    Depense stored(const QString& id) { return Depense::fromJson(id, doc("depenses/" + id)); }
    // Walks the directory itself instead of asking the storage, so a file left without any record
    // of it is counted too.
    int storedFiles() const {
        int n = 0;
        for (QDirIterator it(filesDir.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next()) ++n;
        return n;
    }
    int depenses() { return int(await(world.db().collection("depenses").get()).size()); }
    // Until the background upload stored the address, or a while.
    QString receiptUrl(const QString& id) {
        // Gives up after 200 rounds. Each round lets pending events run, which the upload needs to
        // progress, and moves the test clock by 10, so the clock may stand up to 2,000 later on
        // return.
        for (int i = 0; i < 200; ++i) {
            const Value url = doc("depenses/" + id).value("justificatif_url");
            if (url.isString()) return url.toString();
            QCoreApplication::processEvents();
            world.clock.advance(10);
        }
        // An empty text makes the caller's startsWith check fail, instead of leaving the test
        // hanging.
        return {};
    }

    // Declared before the storage, so it is destroyed after it and the directory outlives its
    // user.
    QTemporaryDir filesDir;
    std::shared_ptr<platform::EmbeddedFileStorage> files;
};

}  // namespace

// Each entry and its cash transaction in one batch: the amount's sign by the kind, only from
// "Caisse", the texts and ids as recorded on the till.
TEST_F(DepenseServiceTest, EachWriteMovesTheTillByItsKindAndSource) {
    const QString session = openToday();
    struct Case {
        const char* name;
        Map map;
        QList<qint64> amounts;  // the session's transactions after it
        QString text;
    };
    Map noSource = entry(3000, "Caisse", true, "");
    // entry always sets a source, so it is removed here to get a map without one.
    noSource.remove("source");
    const std::vector<Case> cases = {
        {"an expense of 25,000 from the till", entry(25000, "Caisse", true), {-25000}, "Sortie d'argent (Caisse): Loyer"},
        {"a cash entry of 10,000", entry(10000, "Caisse", false, "Apport"), {10000}, "Entrée d'argent: Apport"},
        {"from the bank: the document only", entry(5000, "Banque", true), {}, {}},
        {"from a wallet: the document only", entry(5000, "Portefeuille électronique", true), {}, {}},
        {"no source is the till's, an empty description ends the text", noSource, {-3000}, "Sortie d'argent (Caisse): "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The session lists its transactions by time.
        world.clock.advance(1000);
        Map m = c.map;
        // Dated after the clock has moved, so the entry carries the same time as its write and its
        // transaction is the last in the list.
        m.insert("date_depense", Value(world.clock.now()));
        const std::vector<PosTransaction> before = transactionsOf(session);
        const DepenseOutcome out = create(m);
        ASSERT_TRUE(out.recorded()) << out.errorKey().toStdString();
        const Depense d = stored(out.id);
        EXPECT_FALSE(d.annulee);
        EXPECT_EQ(doc("depenses/" + out.id).value("utilisateur").toMap().value("id"), Value("U1"));
        EXPECT_EQ(d.createdAt, world.clock.now()) << "stamped with the database's time of the write";
        const std::vector<PosTransaction> after = transactionsOf(session);
        // Holds for the rows from the bank and the wallet as well: their amounts are empty, so the
        // count must not change.
        ASSERT_EQ(after.size(), before.size() + size_t(c.amounts.size()));
        if (c.amounts.isEmpty()) continue;
        const PosTransaction& t = after.back();
        EXPECT_EQ(t.amount, c.amounts.front());
        EXPECT_EQ(t.transactionId, "depense_" + out.id);
        EXPECT_EQ(t.type, c.text);
        // Matters for the row without a source, which has to read back as the till's.
        EXPECT_EQ(d.source, "Caisse");
    }
    // The expected balance follows: −25,000 + 10,000 − 3,000.
    EXPECT_EQ(await(Caisse::read(session, till()))->expectedBalance(), -18000);
    // Created only after the balance was checked, as this entry and the next also move the till by
    // 1,000 each.
    EXPECT_EQ(stored(create(entry(1000, "Caisse", true)).id).numeroDepense, "4226011510000");
    const docdb::Array terms = doc("depenses/" + create(entry(1000, "Caisse", true)).id).value("search_terme").toArray();
    EXPECT_NE(std::find(terms.begin(), terms.end(), Value("42")), terms.end());
}

TEST_F(DepenseServiceTest, ACancellationReversesOnceAlsoFromAnotherTill) {
    // Only the entries in and out touch the till, +10,000 and −25,000. The one from the bank
    // leaves no transaction when created, and so none when cancelled.
    const QString session = openToday();
    const Depense in = stored(create(entry(10000, "Caisse", false, "Apport")).id);
    const Depense out = stored(create(entry(25000, "Caisse", true)).id);
    const Depense bank = stored(create(entry(5000, "Banque", true)).id);

    for (const Depense& d : {in, out, bank}) {
        // Sets the reversals apart in time, so that t[2] belongs to the first cancellation and
        // t[3] to the second.
        world.clock.advance(1000);
        ASSERT_TRUE(await(service().cancelAtomic(d)).recorded());
    }
    const std::vector<PosTransaction> t = transactionsOf(session);
    // Two transactions from the creations and two from the cancellations. The reversals are
    // −10,000 and +25,000, which brings the four to a sum of 0.
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[2].amount, -10000);
    // The id is the prefix and the entry's id with nothing that varies, so an entry has one
    // possible cancellation id.
    EXPECT_EQ(t[2].transactionId, "depense_cancel_" + in.id);
    EXPECT_EQ(t[2].type, "Annulation d'une entree: Apport");
    EXPECT_EQ(t[3].amount, 25000);
    EXPECT_EQ(t[3].type, "Annulation d'une dépense: Loyer");
    const Map cancelled = doc("depenses/" + in.id);
    EXPECT_TRUE(cancelled.value("annulee").toBool());
    EXPECT_TRUE(cancelled.value("date_annulation").isTimestamp());
    EXPECT_EQ(cancelled.value("annule_par").toMap().value("id"), Value("U1"));

    // The screen's copy still says active: the stored one decides, here and on another till.
    for (CashDevice other : {till(), secondTill(world.local, awa, world.clock, world.guard())}) {
        const DepenseOutcome again = await(DepenseService(other, files.get()).cancelAtomic(in));
        EXPECT_FALSE(again.recorded());
        EXPECT_EQ(again.errorKey(), DepenseErrors::alreadyCancelled);
    }
    // The refused attempts, two in all, must not have added a second reversal.
    EXPECT_EQ(transactionsOf(session).size(), 4u);
}

TEST_F(DepenseServiceTest, WithoutAnOpenSessionNothingIsWrittenNorUploaded) {
    // No session was opened before this call, and the receipt is passed along to show that the
    // refusal also stops the upload.
    const DepenseOutcome out = create(entry(25000, "Caisse", true), png(100, 100));
    EXPECT_EQ(out.status, DepenseOutcome::Status::noOpenSession);
    EXPECT_EQ(out.errorKey(), "must_open_cash_register");
    EXPECT_EQ(depenses(), 0);
    EXPECT_EQ(storedFiles(), 0);
    // From the bank no session is needed.
    EXPECT_TRUE(create(entry(5000, "Banque", true)).recorded());

    // A cancellation of a till entry needs one too.
    openToday();
    const Depense d = stored(create(entry(1000, "Caisse", true)).id);
    // The entry was recorded while a session was open; now the till has none, so the reversal has
    // nowhere to go and the document must stay active.
    Caisse::clearLocalSession(till());
    EXPECT_EQ(await(service().cancelAtomic(d)).status, DepenseOutcome::Status::noOpenSession);
    EXPECT_FALSE(stored(d.id).annulee);
}

TEST_F(DepenseServiceTest, ARefusedBatchIsReportedAndUploadsNothing) {
    openToday();
    // Set after the session is open, so the commit that fails is the one of the entry's batch and
    // not one made while opening.
    world.faulty->failWith(FaultyClient::Kind::Commit, docdb::Error(docdb::Code::PermissionDenied, "refused"), false, 1);
    const DepenseOutcome out = create(entry(25000, "Caisse", true), png(100, 100));
    EXPECT_EQ(out.status, DepenseOutcome::Status::refused);
    // The database's own error is kept in the outcome, so a caller can tell a missing permission
    // from other failures.
    EXPECT_TRUE(dorvik::hasCode(out.error, docdb::Code::PermissionDenied));
    EXPECT_EQ(depenses(), 0);
    // The guard records the failed write under the tag of the operation that made it.
    EXPECT_EQ(world.guard().lastWriteError(), DepenseTags::createAtomic);
    settleFor(100);  // an upload wrongly started would land now
    EXPECT_EQ(storedFiles(), 0);
}

// What would be written but never read back is refused before anything is written.
TEST_F(DepenseServiceTest, BadInputIsRefusedWithItsReason) {
    // With a session open, no row can be refused for want of one, so each key comes from the input
    // itself.
    const QString session = openToday();
    Map text = entry(25000, "Caisse", true);
    text.insert("montant", "25000");
    Map zero = entry(0, "Caisse", true);
    Map noDay = entry(100, "Caisse", true);
    noDay.remove("date_only");
    Map slash = entry(100, "Caisse", true);
    // The shop id becomes a folder name in the receipt's path, where slashes and ".." would lead
    // elsewhere. The row therefore passes a receipt, which makes that path needed.
    slash.insert("boutique", Map{{"id", "B1/../x"}, {"nom", "B"}});
    struct Case {
        const char* name;
        Map map;
        std::optional<QByteArray> receipt;
        QString key;
    };
    const std::vector<Case> cases = {
        {"an amount as text", text, {}, "record_invalid_field"},
        {"no amount above 0", zero, {}, DepenseErrors::amountPositive},
        {"no day", noDay, {}, "record_missing_field"},
        {"a receipt under a shop id that is no path segment", slash, png(10, 10), DepenseErrors::receiptPath},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(create(c.map, c.receipt).errorKey(), c.key);
    }
    // Checked once after all rows: a single document or transaction left by any of them would show
    // here.
    EXPECT_EQ(depenses(), 0);
    EXPECT_TRUE(transactionsOf(session).empty());
}

TEST_F(DepenseServiceTest, AReceiptIsUploadedOnceRecordedAndItsAddressFollows) {
    openToday();
    Map noShopId = entry(1000, "Caisse", true);
    // Without a shop id the receipt goes to the "misc" folder in place of the shop's.
    noShopId.insert("boutique", Map{{"nom", "Sans id"}});
    const DepenseOutcome misc = create(noShopId, png(100, 80));
    ASSERT_TRUE(misc.recorded());
    const QString url = receiptUrl(misc.id);
    EXPECT_TRUE(url.startsWith("http://files.test/depenses/misc/" + misc.id + ".jpg?token=")) << url.toStdString();
    EXPECT_EQ(await(files->metadata("depenses/misc/" + misc.id + ".jpg")).contentType, "image/jpeg");
    // The service stores the bytes exactly as given, here a PNG under a .jpg name. Turning a
    // picture into JPEG is the work of pickJustificatif, before the service gets it.
    EXPECT_EQ(await(files->readDownloadUrl(url)), png(100, 80));

    const DepenseOutcome shopped = create(entry(1000, "Caisse", true), png(10, 10));
    EXPECT_TRUE(receiptUrl(shopped.id).startsWith("http://files.test/depenses/B1/" + shopped.id + ".jpg?token="));
    // No receipt, no address.
    const DepenseOutcome bare = create(entry(1000, "Caisse", true));
    settleFor(100);  // an address wrongly written would land now
    EXPECT_FALSE(doc("depenses/" + bare.id).contains("justificatif_url"));
}

TEST_F(DepenseServiceTest, AnEditWritesTheDifferenceOfItsCashEffect) {
    const QString session = openToday();
    // The rows below build on each other from this entry, so their order matters: each difference
    // is the new cash effect less the one left by the row before.
    const Depense d = stored(create(entry(20000, "Caisse", true)).id);
    struct Case {
        const char* name;
        Map patch;
        std::optional<qint64> difference;  // the transaction it adds
    };
    // The effect goes from −20,000 to −25,000, a difference of −5,000; then to 0 at the bank,
    // giving +25,000. The amount changed to 30,000 there still has no effect, so the return to the
    // till costs the full 30,000.
    const std::vector<Case> cases = {
        {"the description only", Map{{"description", "Loyer de janvier"}}, std::nullopt},
        {"20,000 to 25,000 from the till", Map{{"montant", 25000}}, -5000},
        {"to the bank gives the till back its 25,000", Map{{"source", "Banque"}}, 25000},
        {"a bank amount moves nothing", Map{{"montant", 30000}}, std::nullopt},
        {"back to the till", Map{{"source", "Caisse"}}, -30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.clock.advance(1000);
        const size_t before = transactionsOf(session).size();
        // The entry is read again for each row, so the patch meets the state the previous row
        // left.
        ASSERT_TRUE(await(service().updateAtomic(stored(d.id), c.patch)).recorded());
        const std::vector<PosTransaction> t = transactionsOf(session);
        ASSERT_EQ(t.size(), before + (c.difference ? 1 : 0));
        if (!c.difference) continue;
        EXPECT_EQ(t.back().amount, *c.difference);
        // Something follows the entry's id here, unlike in a cancellation's id, as one entry can
        // be edited several times and each edit needs its own transaction.
        EXPECT_TRUE(t.back().transactionId.startsWith("depense_edit_" + d.id + "_"));
        EXPECT_EQ(t.back().type, "Modification d'une dépense: Loyer de janvier");
    }
    // The entry's −20,000 and the differences −5,000, +25,000 and −30,000 add up to −30,000, the
    // effect of the entry as it now stands.
    EXPECT_EQ(await(Caisse::read(session, till()))->expectedBalance(), -30000);
    // The day, reference and author stay whatever the patch holds.
    ASSERT_TRUE(await(service().updateAtomic(stored(d.id), Map{{"numero_depense", "X"}, {"date_only", 1}, {"caissier", Map{}}})).recorded());
    EXPECT_EQ(stored(d.id).numeroDepense, d.numeroDepense);
    EXPECT_EQ(stored(d.id).caissierId(), "U1");
    EXPECT_EQ(doc("depenses/" + d.id).value("date_only"), Value(Dates::dateTimeToInt(d.dateDepense)));

    // A changed effect needs an open session.
    Caisse::clearLocalSession(till());
    // Going from 30,000 to 1 would give the till back 29,999, so without a session the whole edit
    // is refused and the stored amount stays.
    EXPECT_EQ(await(service().updateAtomic(stored(d.id), Map{{"montant", 1}})).status, DepenseOutcome::Status::noOpenSession);
    EXPECT_EQ(stored(d.id).montant, 30000);
}

TEST_F(DepenseServiceTest, OnlyThoseWhoMayChangeAnEntryDo) {
    openToday();
    // The entry is U1's and new, so its author could still change it. The refusals below come from
    // acting as another user who holds neither right.
    const Depense d = stored(create(entry(1000, "Caisse", true)).id);
    grant({}, "U2", "Kadi");
    // Opened again after the change of user, so the refusals cannot be due to a missing session.
    openToday();
    EXPECT_EQ(await(service().updateAtomic(d, Map{{"montant", 2}})).errorKey(), DepenseErrors::accessDenied);
    EXPECT_EQ(await(service().cancelAtomic(d)).errorKey(), DepenseErrors::accessDenied);
    EXPECT_FALSE(stored(d.id).annulee);
    EXPECT_EQ(stored(d.id).montant, 1000);
}

TEST_F(DepenseServiceTest, AReceiptIsOnePhotoNarrowedAndReencoded) {
    QTemporaryDir dir;
    // The file object closes at the end of the lambda, which flushes the bytes to disk before the
    // picker hands out the path.
    const auto file = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    OnePicturePicker picker;
    picker.file = file("wide.png", png(3200, 1600));
    const auto wide = await(DepenseService::pickJustificatif(picker));
    ASSERT_TRUE(wide);
    // These two bytes open every JPEG file, so the PNG was re-encoded.
    EXPECT_TRUE(wide->bytes.startsWith("\xFF\xD8"));
    // 3200 by 1600 is halved to a width of 1600, and the height follows to keep the proportions.
    EXPECT_EQ(QImage::fromData(wide->bytes).size(), QSize(1600, 800));
    // The picked file's name is kept as it was, extension included, although the bytes are now
    // JPEG.
    EXPECT_EQ(wide->name, "wide.png");
    picker.file = file("small.png", png(800, 600));
    // Narrower than 1600, so it keeps its size and is not enlarged.
    EXPECT_EQ(QImage::fromData(await(DepenseService::pickJustificatif(picker))->bytes).size(), QSize(800, 600));
    picker.file = file("notes.txt", "no picture");
    // A file that is no picture gives the same empty result as the cancelled choice below.
    EXPECT_FALSE(await(DepenseService::pickJustificatif(picker)));
    picker.file.reset();
    EXPECT_FALSE(await(DepenseService::pickJustificatif(picker)));
    // One request for each of the four picks, the failed and the cancelled one included, and each
    // asked for a picture.
    EXPECT_EQ(picker.asked, std::vector<FilePick::Kind>(4, FilePick::Kind::picture));
}
