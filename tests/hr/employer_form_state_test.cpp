/*
 * Each test fills an EmployerFormState as a person would, saves it, and compares the outcome with
 * the raw documents in the database and the files in a temporary folder. The fixture wires the
 * form to an embedded file storage and a scripted picker, and can seed an employee for the edits.
 * The document of a new employee is read straight after the save, whereas an edit is first awaited
 * with waitFor, because its write can land after save() has returned.
 */
#include "employer_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/file_picker.h"
#include "foundation/money_field.h"
#include "hr/employer_form_state.h"
#include "hr/employer_keys.h"
#include "platform/file_storage.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QTemporaryDir>

using docdb::Map;
using docdb::Value;
using EfsSection = EmployerFormState::Section;
using EfsOutcomeKind = EmployerFormState::Outcome::Kind;

namespace {

// Answers each pick with the files set beforehand, counting the asks.
class EmpFormTestPicker : public FilePicker {
public:
    // The answer is copied and not used up, so later asks get the same files until a test replaces
    // them. An empty list stands for a cancelled pick.
    QCoro::Task<std::vector<PickedFile>> pick(FilePick request) override {
        ++asked;
        lastKind = request.kind;
        co_return next;
    }
    std::vector<PickedFile> next;
    int asked = 0;
    FilePick::Kind lastKind = FilePick::Kind::files;
};

class EmployerFormStateTest : public EmployerFixture {
protected:
    EmployerFormStateTest() {
        files = std::make_unique<platform::EmbeddedFileStorage>(filesDir.path(), QStringLiteral("http://files.test/"));
    }

    // Without an existing employee the form creates one; with one it edits it. The storage and the
    // picker are lent as plain pointers, so the form must not outlive the fixture.
    std::unique_ptr<EmployerFormState> form(std::optional<Employer> existing = std::nullopt, Boutique b = shop()) {
        return std::make_unique<EmployerFormState>(sources(), files.get(), &picker, std::move(b), std::move(existing));
    }
    // Gives the fields a save cannot do without, so that a test can then spoil or add a single
    // one. The salary is typed with grouping spaces and is stored as 1500000.
    static void fillRequired(EmployerFormState& f) {
        f.setText("nom", "Ali Camara");
        f.setText("telephone", "62000000");
        f.setText("poste", "Vendeur");
        f.setText("salaire_base", "1 500 000");
    }
    EmployerFormState::Outcome save(EmployerFormState& f) { return await(f.save()); }
    // A picture on disk, as the person picks it.
    PickedFile picture(const QString& name) {
        // Twice the 800 pixels to which the form narrows a photo, so the narrowing can be seen.
        QImage image(1600, 400, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = picturesDir.filePath(name);
        image.save(path, "PNG");
        return PickedFile{path, name, QFileInfo(path).size()};
    }
    // Returns paths relative to the storage's objects folder: the 9 skips the characters of
    // "/objects/" after the folder's own path. The list is empty when nothing was stored.
    QStringList storedFiles() const {
        QStringList out;
        for (QDirIterator it(filesDir.path() + "/objects", QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            out << it.next().mid(filesDir.path().size() + 9);
        return out;
    }
    Employer storedEmployer(const QString& id) { return Employer::fromJson(id, stored("employes/" + id)); }
    // An employee as stored, read back as the page gives it to the form.
    Employer existing(Map extra = {}) {
        Map m{{"nom", "Awa Camara"}, {"telephone", "62000001"}, {"poste", "Caissière"}, {"salaire_base", 900000},
              {"status", "actif"}, {"boutique", shop().toJson()}};
        // The extras go in last and replace the defaults, so a test can for example open an
        // employee whose salary is 0.
        for (const auto& [k, v] : extra) m.insert(k, v);
        set("employes/e9", m);
        return storedEmployer("e9");
    }

    // Declared before the storage that works in one of them: members are destroyed in reverse
    // order, so the folders outlive it.
    QTemporaryDir filesDir, picturesDir;
    std::unique_ptr<platform::EmbeddedFileStorage> files;
    EmpFormTestPicker picker;
};

}  // namespace

// A field left alone ends in one of three ways: a default value such as "actif" or a duration of
// 0, a null for the photo, or no key at all for the listed optional fields.
TEST_F(EmployerFormStateTest, ANewEmployeeWithTheRequiredFieldsOnlyIsStoredWithTheDefaults) {
    auto f = form();
    fillRequired(*f);
    const auto outcome = save(*f);
    ASSERT_EQ(outcome.kind, EfsOutcomeKind::added);
    EXPECT_EQ(outcome.message, AppTranslations::tr("employee_added_success_with_contract"));
    EXPECT_EQ(outcome.title, AppTranslations::tr("operation_success"));
    const Map doc = stored("employes/" + f->employeeId());
    EXPECT_EQ(doc.value("status").toString(), "actif");
    EXPECT_EQ(doc.value("nationalite").toString(), "Guinéenne");
    EXPECT_EQ(doc.value("duree_contrat").toInt(), 0);
    EXPECT_EQ(doc.value("salaire_base").toInt(), 1500000);
    EXPECT_TRUE(doc.value("photo").isNull());
    for (const char* key : {"avantage_nature", "impot_revenu", "primes_eventuelles", "frais_professionnels", "mutuelle_sante",
                            "assurance_vie", "prime_transport", "prime_cherte_vie", "prime_logement", "numero_fiscal",
                            "numero_securite_sociale", "nom_banque", "iban", "bic", "biometric_consent_at"})
        EXPECT_FALSE(doc.contains(key)) << key;
    // Its first contract came with it.
    EXPECT_EQ(count("contrats_employes"), 1);
}

// The cases mark the limits: a local phone number of 7 digits is refused and one of 8 passes, an
// empty email passes but an incomplete one does not, and a name made of spaces counts as missing.
TEST_F(EmployerFormStateTest, FieldsAreCheckedWhereTheyAreTyped) {
    struct Case {
        const char* field;
        QString text;
        QString error;  // empty: passes
    };
    const std::vector<Case> cases = {
        {"telephone", "6200000", AppTranslations::tr("invalid_phone")},
        {"telephone", "62000000", {}},
        {"telephone", "+224620000001", {}},
        {"telephone", "", AppTranslations::tr("field_required")},
        {"email", "ali@", AppTranslations::tr("invalid_email")},
        {"email", "ali@shop.gn", {}},
        {"email", "", {}},
        {"duree_contrat", "12a", AppTranslations::tr("enter_whole_number")},
        {"duree_contrat", "12", {}},
        {"salaire_base", "douze", AppTranslations::tr("invalid_amount")},
        {"nom", "   ", AppTranslations::tr("field_required")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.text.toStdString());
        // A fresh form for each case keeps errors from carrying over. Its other fields are valid,
        // so validate() depends on the one under test.
        auto f = form();
        fillRequired(*f);
        f->setText(c.field, c.text);
        EXPECT_EQ(f->validate(), c.error.isEmpty());
        EXPECT_EQ(f->errorOf(c.field), c.error);
    }
}

// The photo is picked first on purpose: it gives the save something to upload, so the empty
// storage shows that the check comes before the sending.
TEST_F(EmployerFormStateTest, LettersInTheDurationStopTheSaveBeforeAnythingIsSentOrStored) {
    auto f = form();
    fillRequired(*f);
    f->setText("duree_contrat", "6 mois");
    picker.next = {picture("ali.png")};
    ASSERT_TRUE(await(f->pickPhoto()));
    const auto outcome = save(*f);
    EXPECT_EQ(outcome.kind, EfsOutcomeKind::invalid);
    EXPECT_FALSE(f->errorOf("duree_contrat").isEmpty());
    EXPECT_TRUE(storedFiles().isEmpty());
    EXPECT_EQ(count("employes"), 0);
}

// The seeded employee has a terminal number but no stored consent time, and the box still opens
// checked. Once unchecked, the save is refused before the photo leaves.
TEST_F(EmployerFormStateTest, ATerminalNumberNeedsConsentBeforeThePhotoIsSent) {
    Employer e = existing({{"biometric_user_id", "17"}});
    auto f = form(e);
    EXPECT_TRUE(f->consent());
    f->setConsent(false);
    picker.next = {picture("awa.png")};
    ASSERT_TRUE(await(f->pickPhoto()));
    const auto outcome = save(*f);
    EXPECT_EQ(outcome.kind, EfsOutcomeKind::refused);
    EXPECT_EQ(outcome.message, AppTranslations::tr("biometric_consent_label"));
    EXPECT_EQ(outcome.title, AppTranslations::tr("error"));
    EXPECT_TRUE(storedFiles().isEmpty());
    // A refusal must release the saving state, since the same form is saved again below.
    EXPECT_FALSE(f->saving());

    // With the box checked again, the consent's time is written beside the number.
    f->setConsent(true);
    ASSERT_EQ(save(*f).kind, EfsOutcomeKind::modified);
    waitFor([&] { return stored("employes/e9").contains("biometric_consent_at"); }, "the consent's time");
    EXPECT_EQ(stored("employes/e9").value("biometric_user_id").toString(), "17");
}

// The consent rule sees spaces as no number, while the stored text is not trimmed.
TEST_F(EmployerFormStateTest, ATerminalNumberOfSpacesNeedsNoConsentAndIsStoredAsTyped) {
    auto f = form();
    fillRequired(*f);
    f->setText("biometric_user_id", "   ");
    ASSERT_EQ(save(*f).kind, EfsOutcomeKind::added);
    const Map doc = stored("employes/" + f->employeeId());
    EXPECT_EQ(doc.value("biometric_user_id").toString(), "   ");
    EXPECT_FALSE(doc.contains("biometric_consent_at"));
}

// Euro amounts are stored in cents, so 1500.5 becomes 150050 with either a point or a comma as
// separator. The Guinean franc has no decimals here, so 1 500 000 is stored as it reads.
TEST_F(EmployerFormStateTest, AmountsAreTypedInTheShopsCurrencyAndStoredInItsUnit) {
    struct Case {
        QString devise;
        QString typed;
        qint64 stored;
    };
    for (const Case& c : std::vector<Case>{{"EUR", "1500.5", 150050}, {"EUR", "1500,5", 150050}, {"GNF", "1 500 000", 1500000}}) {
        SCOPED_TRACE((c.devise + " " + c.typed).toStdString());
        Boutique b = shop();
        b.devise = c.devise;
        auto f = form(std::nullopt, b);
        fillRequired(*f);
        f->setText("salaire_base", c.typed);
        ASSERT_EQ(save(*f).kind, EfsOutcomeKind::added);
        EXPECT_EQ(stored("employes/" + f->employeeId()).value("salaire_base").toInt(), c.stored);
    }
}

// A stored 0 is shown as an empty field, so saving without touching it fails as a missing value;
// the person has to type a real salary.
TEST_F(EmployerFormStateTest, ABaseSalaryOfZeroOpensEmptyAndMustBeTyped) {
    auto f = form(existing({{"salaire_base", 0}}));
    // The field may hold no text or an empty one; both count as empty.
    EXPECT_EQ(f->text("salaire_base").value_or(""), "");
    EXPECT_EQ(save(*f).kind, EfsOutcomeKind::invalid);
    EXPECT_EQ(f->errorOf("salaire_base"), AppTranslations::tr("field_required"));
    f->setText("salaire_base", "250 000");
    EXPECT_EQ(save(*f).kind, EfsOutcomeKind::modified);
    waitFor([&] { return stored("employes/e9").value("salaire_base").toInt() == 250000; }, "the typed salary");
}

TEST_F(EmployerFormStateTest, OnlyUnfoldedPanelsAreSaved) {
    // Unfolded and left empty: the nine amounts are 0.
    auto fresh = form();
    fillRequired(*fresh);
    // Unfolding is enough to have the panel's amounts written, even with nothing typed.
    fresh->setUnfolded(EfsSection::extras, true);
    ASSERT_EQ(save(*fresh).kind, EfsOutcomeKind::added);
    const Map doc = stored("employes/" + fresh->employeeId());
    for (const char* key : {"avantage_nature", "impot_revenu", "primes_eventuelles", "frais_professionnels", "mutuelle_sante",
                            "assurance_vie", "prime_transport", "prime_cherte_vie", "prime_logement"}) {
        ASSERT_TRUE(doc.contains(key)) << key;
        EXPECT_EQ(doc.value(key).toInt(), 0) << key;
    }

    // Folded on an edit, or folded again after typing: the stored values stay.
    auto edit = form(existing({{"avantage_nature", 20000}, {"iban", "GN01"}}));
    // Parsed back to a number, so the check does not depend on how the field groups its digits.
    EXPECT_EQ(MoneyField::parse(edit->text("avantage_nature").value_or(""), "GNF"), 20000);
    edit->setUnfolded(EfsSection::bank, true);
    edit->setText("iban", "XX99");
    // Folding the panel drops the typed "XX99" from the save, although the text had been entered.
    edit->setUnfolded(EfsSection::bank, false);
    edit->setText("poste", "Gérante");
    ASSERT_EQ(save(*edit).kind, EfsOutcomeKind::modified);
    // The position is changed so that the arrival of the write can be seen; only then do the
    // unchanged amount and iban prove that they were left out of it.
    waitFor([&] { return stored("employes/e9").value("poste").toString() == "Gérante"; }, "the edit");
    EXPECT_EQ(stored("employes/e9").value("avantage_nature").toInt(), 20000);
    EXPECT_EQ(stored("employes/e9").value("iban").toString(), "GN01");
}

TEST_F(EmployerFormStateTest, ThePhotoIsNarrowedAndStoredUnderItsEmployee) {
    auto f = form();
    fillRequired(*f);
    // The name mixes a space, an apostrophe and an accented letter. Each becomes an underscore, so
    // "Photo d'Ali é.png" is stored as "Photo_d_Ali__.png".
    picker.next = {picture("Photo d'Ali é.png")};
    ASSERT_TRUE(await(f->pickPhoto()));
    EXPECT_EQ(picker.lastKind, FilePick::Kind::picture);
    EXPECT_EQ(QImage::fromData(f->pickedPhoto()).width(), 800);
    ASSERT_EQ(save(*f).kind, EfsOutcomeKind::added);
    const QStringList sent = storedFiles();
    ASSERT_EQ(sent.size(), 1) << sent.join(", ").toStdString();
    // The time in the path is taken from the test clock after the save, so the match relies on
    // that clock standing still in between.
    const QString prefix = "employes/" + f->employeeId() + "/" + QString::number(world.clock.now().toMSecsSinceEpoch()) + "_";
    EXPECT_TRUE(sent.front().startsWith(prefix)) << sent.front().toStdString();
    EXPECT_TRUE(sent.front().endsWith("Photo_d_Ali__.png")) << sent.front().toStdString();
    const Value photo = stored("employes/" + f->employeeId()).value("photo");
    ASSERT_TRUE(photo.isString());
    EXPECT_TRUE(photo.toString().startsWith("http://files.test/"));

    // A cancelled pick keeps what was there; a file that is no picture is refused.
    picker.next = {};
    EXPECT_FALSE(await(f->pickPhoto()));
    EXPECT_EQ(f->photoUrl(), photo.toString());
    // The extension says picture but the content does not, so the refusal has to come from reading
    // the file.
    QFile junk(picturesDir.filePath("notes.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    // Closed before the pick, so that the content is on disk when the form reads it.
    junk.close();
    picker.next = {PickedFile{junk.fileName(), "notes.png", 13}};
    QString refused;
    QObject::connect(f.get(), &EmployerFormState::photoRefused, [&](const QString& m) { refused = m; });
    EXPECT_FALSE(await(f->pickPhoto()));
    EXPECT_EQ(refused, AppTranslations::tr("photo_unreadable"));
}

// The first save stores the employee and its contract, then fails while reading them back. The
// form keeps its employee id, so the second save changes that same document instead of creating
// another employee.
TEST_F(EmployerFormStateTest, ASaveRetriedAfterAFailedReadBackUpdatesTheSameEmployee) {
    auto f = form();
    fillRequired(*f);
    // The read-back fails, from the server and from the cache alike.
    world.faulty->failWith(HrCall::DocumentRead, docdb::Error("internal", "read refused"));
    const auto failed = save(*f);
    // Cleared before the retry, which would otherwise meet the same failing read.
    world.faulty->clearFailure(HrCall::DocumentRead);
    ASSERT_EQ(failed.kind, EfsOutcomeKind::failed);
    EXPECT_EQ(failed.message, AppTranslations::tr("unknown_error_occurred"));
    ASSERT_EQ(count("employes"), 1);

    f->setText("poste", "Chef de rayon");
    // Asks for success of either kind, since this test does not settle whether a retry reports an
    // addition or a change.
    ASSERT_TRUE(save(*f).saved());
    waitFor([&] { return stored("employes/" + f->employeeId()).value("poste").toString() == "Chef de rayon"; }, "the retry");
    EXPECT_EQ(count("employes"), 1);
    // The retry adds no second contract.
    EXPECT_EQ(count("contrats_employes"), 1);
}
