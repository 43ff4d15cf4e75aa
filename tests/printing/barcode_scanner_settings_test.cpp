/*
 * Checks the scanner settings as stored in the key-value store and the settings tab that changes
 * them. Each tab works on the same store, so a second tab made during a test stands for the
 * application after a restart. A setter or an accepted scan is saved at once, which the tests see
 * by loading the settings anew or by reading the raw JSON. Clicks are counted through the callback
 * given to the tab.
 */
#include "printing/barcode_scanner_settings.h"
#include "printing/barcode_scanners_tab_state.h"

#include "docdb/json.h"
#include "foundation/local_keys.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

class Scanners : public ::testing::Test {
protected:
    TestWorld world;
    // Bound to the world's store, so world must be declared, and thus built, before it.
    platform::KeyValueStore& store = world.kv();
    int clicks = 0;

    BarcodeScannerSettings stored() { return BarcodeScannerSettings::load(store); }
    // Reads the raw stored text past BarcodeScannerSettings, so a null or a key order that load
    // would hide can be checked.
    Map storedMap() { return docdb::json::read(store.read(LocalKeys::barcodeScannerSettings).toString().toUtf8()).toMap(); }
    std::unique_ptr<BarcodeScannersTabState> tab(bool camera = false) {
        return std::make_unique<BarcodeScannersTabState>(store, [this] { ++clicks; }, camera);
    }
};

TEST_F(Scanners, ReadsTheStoredTextOrMapAndAnyWrongTypeGivesAllDefaults) {
    const BarcodeScannerSettings defaults;
    EXPECT_EQ(stored(), defaults) << "nothing stored";
    // Stored as a map here and as JSON text further down; load must accept both.
    store.write(LocalKeys::barcodeScannerSettings, Value(Map{{"hidEnabled", false}, {"soundEnabled", false}}));
    BarcodeScannerSettings s = stored();
    EXPECT_FALSE(s.hidEnabled);
    EXPECT_FALSE(s.soundEnabled);
    EXPECT_TRUE(s.cameraEnabled) << "a missing flag is true";
    EXPECT_TRUE(s.autoFocusSearch);
    EXPECT_FALSE(s.vibrationEnabled) << "but vibration, false";
    store.write(LocalKeys::barcodeScannerSettings, Value(QStringLiteral(R"({"vibrationEnabled":true,"lastScannedCode":"123"})")));
    s = stored();
    EXPECT_TRUE(s.vibrationEnabled);
    EXPECT_EQ(s.lastScannedCode, QString("123"));
    // One wrong type discards the whole record: in the first text hidEnabled is a string, so the
    // valid code "9" is dropped along with it. "[true]" is valid JSON but no object.
    for (const QString& bad : {QStringLiteral(R"({"hidEnabled":"false","lastScannedCode":"9"})"), QStringLiteral("not json"),
                               QStringLiteral("[true]"), QStringLiteral(R"({"lastScannedCode":12})")})
        EXPECT_EQ((store.write(LocalKeys::barcodeScannerSettings, Value(bad)), stored()), defaults) << bad.toStdString();

    // A missing code is written as an explicit null, so all six keys are present, in this order.
    s.lastScannedCode.reset();
    s.save(store);
    const Map m = storedMap();
    QStringList keys;
    for (const auto& [k, v] : m) keys << k;
    EXPECT_EQ(keys, (QStringList{"hidEnabled", "cameraEnabled", "soundEnabled", "vibrationEnabled", "autoFocusSearch", "lastScannedCode"}));
    EXPECT_TRUE(m.value("lastScannedCode").isNull());
}

TEST_F(Scanners, AScanIsTrimmedShownClickedAndKeptAcrossARestart) {
    auto t = tab();
    // Blank input is dropped before the click and the save, so an earlier code would stay as well.
    t->onHidScan("   ");
    EXPECT_EQ(t->lastCode(), std::nullopt) << "blank changes nothing";
    EXPECT_EQ(clicks, 0);
    t->onHidScan(" 123 ");
    EXPECT_EQ(t->lastCode(), QString("123"));
    EXPECT_EQ(clicks, 1) << "sound on: one click per scan";
    EXPECT_EQ(storedMap().value("lastScannedCode").toString(), "123");
    EXPECT_EQ(tab()->lastCode(), QString("123")) << "shown again after a restart";

    t->clear();
    EXPECT_EQ(t->lastCode(), std::nullopt);
    EXPECT_TRUE(storedMap().value("lastScannedCode").isNull()) << "stored as null";
}

TEST_F(Scanners, WithTheKeyboardScannerOffNothingIsTakenAndTheHelpIsTheCameras) {
    auto t = tab();
    EXPECT_EQ(t->helpKey(), "test_scanner_hid_help");
    t->setHidEnabled(false);
    EXPECT_EQ(t->helpKey(), "test_scanner_camera_help");
    t->onHidScan("456");
    EXPECT_EQ(t->lastCode(), std::nullopt);
    EXPECT_FALSE(stored().hidEnabled);
    // The camera flag is still true by default, but without a camera it doesn't make the tab
    // active.
    EXPECT_FALSE(t->active()) << "no camera either";
}

TEST_F(Scanners, TurningTheSoundOnClicksOnceAndOffScansAreSilent) {
    auto t = tab();
    t->setSoundEnabled(false);
    EXPECT_EQ(clicks, 0);
    t->onHidScan("1");
    EXPECT_EQ(clicks, 0);
    t->setSoundEnabled(true);
    // The click comes from the switch itself: the scan above was made with the sound off and added
    // none.
    EXPECT_EQ(clicks, 1);
    t->setAutoFocusSearch(false);
    // Each setter saves the whole record, so this also shows that the sound switched on before is
    // not lost.
    EXPECT_FALSE(stored().autoFocusSearch);
    EXPECT_TRUE(stored().soundEnabled);
}

TEST_F(Scanners, TheCameraSwitchChangesOnlyWithACamera) {
    auto none = tab(false);
    EXPECT_FALSE(none->cameraShown()) << "shown off without a camera";
    none->setCameraEnabled(false);
    // Without a camera the call is ignored, so the stored choice survives for a device that has
    // one.
    EXPECT_TRUE(stored().cameraEnabled) << "unchanged";
    auto with = tab(true);
    EXPECT_TRUE(with->cameraShown());
    with->setCameraEnabled(false);
    EXPECT_FALSE(stored().cameraEnabled);
    with->setHidEnabled(false);
    // The keyboard scanner is off, which makes onHidScan ignore its input, but onScan takes the
    // code all the same and trims it.
    with->onScan(" 789 ");
    EXPECT_EQ(with->lastCode(), QString("789")) << "the camera test's code is taken as a scan";
}

}  // namespace
