// Biometric terminals as the application keeps them: the record's readings, the form's saves
// (the port rule, the kept fields), the push address and the page's tiles and rights.
#include "foundation/query_list_model.h"
#include "hr/pointage_device.h"
#include "hr/pointage_device_form_state.h"
#include "hr/pointage_devices_page_state.h"
#include "hr_fixture.h"
#include "session/boutique.h"

using docdb::Map;
using docdb::Value;

namespace {

// Each test takes a different slice of one path: storedDevice() stands for what the store holds,
// shop() for the boutique a form saves from, and saveForm() runs a form through to the document it
// leaves. Assertions are therefore made on stored keys, not on the form's own state.
class PointageDeviceTest : public HrFixture {
protected:
    // With withCompany false the entreprise stays unset, the state in which the form refuses to
    // save and the page has no list.
    static Boutique shop(bool withCompany = true) {
        Boutique b;
        b.id = QStringLiteral("B1");
        b.nom = QStringLiteral("Boutique Kaloum");
        if (withCompany) b.entreprise = Map{{"id", "E1"}};
        return b;
    }
    // The values differ on purpose from what the form writes for a new terminal: hikvision against
    // zkteco, 12 punches against 0, boutique B0 against the B1 of shop(). A kept value can so be
    // told from a default, and a rewritten one from a kept one.
    static Map storedDevice() {
        return Map{{"nom", "Entrée"},      {"serial_number", "ZK 001"}, {"marque", "hikvision"}, {"entreprise_id", "E1"},
                   {"boutique_id", "B0"}, {"ip_address", "10.0.0.9"}, {"port", 4370},          {"actif", true},
                   {"punches_recus", 12}, {"derniere_erreur", Value()}};
    }
    // What the form's save leaves in the store, once its guarded write has landed.
    Map saveForm(std::optional<PointageDevice> existing, const std::function<void(PointageDeviceFormState&)>& fill) {
        PointageDeviceFormState form(sources(), shop(), existing, nullptr);
        fill(form);
        const auto outcome = form.save();
        // A gtest ASSERT needs a function returning void, so a refused save is only recorded here
        // and the helper goes on to the wait.
        EXPECT_EQ(outcome.kind, PointageDeviceFormState::Outcome::Kind::saved);
        const QString path = QStringLiteral("pointage_devices/") + outcome.deviceId;
        // For an edit the document exists before the save, so its existence proves nothing;
        // updated_at marks the write instead. This holds only while the record edited has no
        // updated_at of its own, as is the case with storedDevice().
        waitFor([&] { return get(path).exists() && (!existing || stored(path).contains("updated_at")); }, "the terminal stored");
        return stored(path);
    }
};

}  // namespace

TEST_F(PointageDeviceTest, AStoredTerminalReadsItsDefaultsAndWritesItsKeysWithoutTheSecret) {
    // Three lenient readings in one record: an unknown brand falls back to zkteco, 8080.9 is cut
    // to 8080 and not rounded up, and the text "12" is not parsed as a count.
    const PointageDevice bare = PointageDevice::fromJson("d", Map{{"marque", "inconnue"}, {"port", 8080.9}, {"punches_recus", "12"}});
    EXPECT_EQ(bare.marque, PointageDeviceBrand::zkteco);
    EXPECT_EQ(PointageDeviceBrands::label(bare.marque), "ZKTeco");
    EXPECT_TRUE(bare.actif) << "an absent switch reads active";
    EXPECT_EQ(bare.port, 8080);
    EXPECT_EQ(bare.punchesRecus, 0) << "a count that is no number";
    // Text is not parsed for the port either, but here the result is "no port" and not 0.
    EXPECT_EQ(PointageDevice::fromJson("d", Map{{"port", "4370"}}).port, std::nullopt);
    const Map json = PointageDevice::fromJson("d", storedDevice()).toJson();
    // storedDevice() has ten keys, so toJson() also writes a key its source lacked. A key added to
    // the record changes this count.
    EXPECT_EQ(json.keys().size(), 11);
    EXPECT_FALSE(json.contains("webhook_secret")) << "the secret is the back end's alone";
    EXPECT_EQ(json.value("marque"), Value("hikvision"));
    // Unlike the brand, the port and the count, these four fields have no fallback for a wrong
    // kind. Each pass spoils one key of a fresh copy, so a missing exception points to one field.
    for (const auto& [key, bad] : std::vector<std::pair<QString, Value>>{
             {"nom", Value(3)}, {"actif", Value("oui")}, {"derniere_sync", Value("hier")}, {"serial_number", Value(12)}}) {
        SCOPED_TRACE(key.toStdString());
        Map m = storedDevice();
        m.insert(key, bad);
        EXPECT_THROW(PointageDevice::fromJson("d", m), records::RecordError);
    }
    // The serial number exactly as stored, a space included.
    EXPECT_EQ(PointageDevice::pushAddress("https://srv.example/biometricClock/abc", "ZK 001"),
              "https://srv.example/biometricClock/abc/iclock/cdata?SN=ZK 001");
    // Day, then month, both padded to two digits, and no year.
    EXPECT_EQ(PointageDevicesPageState::syncText(QDateTime(QDate(2026, 3, 5), QTime(7, 4))), "05/03 07:04");
}

TEST_F(PointageDeviceTest, ANewTerminalIsActiveWithNoPunchAndNoSecret) {
    const Map saved = saveForm(std::nullopt, [](PointageDeviceFormState& f) {
        f.setText("nom", "Entrée");
        f.setText("serial_number", "ZK 001");
        // The form takes the port as typed text; the store must hold the number 8080.
        f.setText("port", "8080");
    });
    EXPECT_EQ(saved.value("actif"), Value(true));
    EXPECT_EQ(saved.value("punches_recus"), Value(0));
    EXPECT_EQ(saved.value("entreprise_id"), Value("E1"));
    EXPECT_EQ(saved.value("boutique_id"), Value("B1"));
    EXPECT_EQ(saved.value("marque"), Value("zkteco"));
    EXPECT_EQ(saved.value("port"), Value(8080));
    EXPECT_TRUE(saved.value("created_at").isTimestamp());
    // Before a first sync the key itself is absent, which is stricter than holding an empty value.
    EXPECT_FALSE(saved.contains("derniere_sync"));
    EXPECT_FALSE(saved.contains("webhook_secret"));
}

TEST_F(PointageDeviceTest, TheFormRefusesAMissingNameOrSerialAndAShopWithoutCompany) {
    PointageDeviceFormState form(sources(), shop(), std::nullopt, nullptr);
    // Blanks alone count as no name. The serial number is never set, and one save must flag both
    // fields, so the check cannot stop at the first error.
    form.setText("nom", "  ");
    EXPECT_EQ(form.save().kind, PointageDeviceFormState::Outcome::Kind::invalid);
    EXPECT_FALSE(form.errorOf("nom").isEmpty());
    EXPECT_FALSE(form.errorOf("serial_number").isEmpty());
    // Both required texts are filled in, which leaves the missing company as the only ground for
    // refusal.
    PointageDeviceFormState orphan(sources(), shop(false), std::nullopt, nullptr);
    orphan.setText("nom", "Entrée");
    orphan.setText("serial_number", "ZK");
    EXPECT_EQ(orphan.save().kind, PointageDeviceFormState::Outcome::Kind::invalid);
    // Counted once for both forms: neither refusal may leave a document behind.
    EXPECT_EQ(count("pointage_devices"), 0);
}

TEST_F(PointageDeviceTest, AnEditKeepsWhatItDoesNotChangeAndFollowsThePortRule) {
    struct Case {
        const char* port;
        Value stored;
    };
    // The port rule, starting from a stored 4370: a number replaces it (8080), text that is no
    // number leaves no port (80a), and an empty field keeps 4370. Emptying the field is thus not a
    // way to clear the port.
    for (const Case& c : std::vector<Case>{{"8080", Value(8080)}, {"80a", Value()}, {"", Value(4370)}}) {
        SCOPED_TRACE(c.port);
        set("pointage_devices/d1", storedDevice());
        const PointageDevice before = PointageDevice::fromJson("d1", stored("pointage_devices/d1"));
        const Map saved = saveForm(before, [&](PointageDeviceFormState& f) {
            f.setText("nom", "Sortie");
            f.setText("port", c.port);
            f.setActif(false);
        });
        EXPECT_EQ(saved.value("port"), c.stored);
        EXPECT_EQ(saved.value("nom"), Value("Sortie"));
        EXPECT_EQ(saved.value("actif"), Value(false));
        EXPECT_EQ(saved.value("serial_number"), Value("ZK 001"));
        EXPECT_EQ(saved.value("marque"), Value("hikvision"));
        EXPECT_EQ(saved.value("punches_recus"), Value(12)) << "the back end's count is left alone";
        EXPECT_EQ(saved.value("boutique_id"), Value("B1")) << "the shop it was last saved from";
        EXPECT_TRUE(saved.value("updated_at").isTimestamp());
    }
}

TEST_F(PointageDeviceTest, ThePageListsTheCompanysTerminalsAndOnlyAManagerOpensThem) {
    Map other = storedDevice();
    // Same record under company E2; if the company filter went, the list would reach two rows.
    other.insert("entreprise_id", "E2");
    set("pointage_devices/x", other);
    Map synced = storedDevice();
    synced.insert("derniere_sync", Value(QDateTime(QDate(2026, 3, 5), QTime(7, 4))));
    synced.insert("derniere_erreur", "Utilisateur terminal inconnu : 99");
    synced.insert("actif", false);
    set("pointage_devices/d1", synced);
    PointageDevicesPageState page(sources(), shop());
    // The lines below dereference the list, and it can be null, as the last line of this test
    // shows.
    ASSERT_NE(page.list(), nullptr);
    waitFor([&] { return page.list()->rowCount() == 1; }, "the company's terminal listed");
    const QModelIndex row = page.list()->index(0);
    EXPECT_EQ(row.data(Qt::DisplayRole).toString(), "Entrée");
    EXPECT_EQ(row.data(QueryListModel::SubtitleRole).toString(), "Hikvision · SN ZK 001");
    EXPECT_TRUE(row.data(QueryListModel::DetailRole).toString().contains("05/03 07:04"));
    EXPECT_TRUE(row.data(QueryListModel::DetailRole).toString().contains("Utilisateur terminal inconnu : 99"));
    EXPECT_EQ(row.data(QueryListModel::DetailColorRole).value<QColor>(), QColor(0xEF, 0x44, 0x44)) << "an error reads red";
    EXPECT_TRUE(row.data(QueryListModel::TrailingRole).toString().startsWith("12"));
    // The record was stored with actif false, so this is the badge colour of a terminal switched
    // off.
    EXPECT_EQ(row.data(QueryListModel::BadgeColorRole).value<QColor>(), QColor(0x64, 0x74, 0x8B));
    EXPECT_TRUE(page.canManage());
    // The rights change under a page already open: canManage() must answer from the current ones,
    // not from those at construction.
    grantOnly({UserAction::consulterLesEmployes});
    EXPECT_FALSE(page.canManage());
    // The record and the new name are both valid, so the outcome is failed and not invalid: the
    // refusal comes from the write, after the form's own checks have passed.
    PointageDeviceFormState form(sources(), shop(), page.deviceAt(0), nullptr);
    form.setText("nom", "Intrus");
    EXPECT_EQ(form.save().kind, PointageDeviceFormState::Outcome::Kind::failed) << "the service checks the right too";
    EXPECT_EQ(PointageDevicesPageState(sources(), shop(false)).list(), nullptr);
}
