// The kitchen display's device settings in their shared file.
#include "docdb/json.h"
#include "platform/dorvik_shared_storage.h"
#include "restaurant/kitchen_display_settings.h"
#include "support/test_util.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Feeds raw JSON text to KitchenDisplaySettings through the shared storage and compares the four
// switches that come out, then saves settings and checks the text that lands in the file. Flags
// flattens the four getters into one value, so a case can state its whole expected result in a
// row. The fixture's write() and loaded() make up the reading path, while the saving tests go
// through copyWith() and save().
struct Flags {
    bool sound, autoOpen, nativeWindow, stations;
};

Flags flagsOf(const KitchenDisplaySettings& s) {
    return {s.soundOnNewTicket(), s.autoOpenOnStartup(), s.useNativeSecondWindow(), s.showStationLabels()};
}

// In the order of Flags, with autoOpen alone off. A case that sets autoOpenOnStartup to true and
// still expects these values therefore shows that the whole file was discarded, not just one key.
constexpr Flags kDefaults{true, false, true, true};

class KitchenSettings : public ::testing::Test {
protected:
    void write(const QString& text) const { storage.writeSync("kitchen_display_settings", docdb::Value(text)); }
    Flags loaded() const { return flagsOf(KitchenDisplaySettings::load(storage)); }

    // Declared before storage, whose initializer reads dir.path(); it is also destroyed after it.
    QTemporaryDir dir;
    platform::DorvikSharedStorage storage{dir.path() + "/shared"};
};

}  // namespace

// An absent or null key takes its own default: {"showStationLabels": false} gives true, false,
// true, false.
TEST_F(KitchenSettings, EachFileReadsAsTheFlagsOrAllDefaults) {
    const struct {
        const char* text;
        Flags expected;
    } cases[] = {
        {R"({"showStationLabels": false})", {true, false, true, false}},
        {R"({"soundOnNewTicket": false, "autoOpenOnStartup": true, "useNativeSecondWindow": false, "showStationLabels": false})",
         {false, true, false, false}},
        {R"({"soundOnNewTicket": null, "autoOpenOnStartup": true})", {true, true, true, true}},
        // One flag of another kind spoils all four.
        {R"({"soundOnNewTicket": "yes", "autoOpenOnStartup": true, "showStationLabels": false})", kDefaults},
        {R"({"showStationLabels": 0, "autoOpenOnStartup": true})", kDefaults},
        {"{", kDefaults},
        {"[true]", kDefaults},
        {R"({"autoOpenOnStartup": true, "schema_version": 99})", kDefaults},
        {R"({"autoOpenOnStartup": true, "schema_version": 1})", {true, true, true, true}},
    };
    for (const auto& c : cases) {
        write(QString::fromUtf8(c.text));
        const Flags got = loaded();
        EXPECT_EQ(got.sound, c.expected.sound) << c.text;
        EXPECT_EQ(got.autoOpen, c.expected.autoOpen) << c.text;
        EXPECT_EQ(got.nativeWindow, c.expected.nativeWindow) << c.text;
        EXPECT_EQ(got.stations, c.expected.stations) << c.text;
    }
    // The last case left autoOpenOnStartup true in the file, so getting the defaults here can come
    // only from its absence.
    QFile::remove(dir.path() + "/shared/kitchen_display_settings");
    EXPECT_EQ(KitchenDisplaySettings::load(storage), KitchenDisplaySettings());
}

TEST_F(KitchenSettings, ASaveChangesOnlyTheTwoSwitchesAndKeepsTheFlagsRead) {
    // Both values differ from their defaults, so a save that fell back to defaults would show. The
    // two absent keys load as true.
    write(R"({"autoOpenOnStartup": true, "useNativeSecondWindow": false})");
    const KitchenDisplaySettings read = KitchenDisplaySettings::load(storage);
    const KitchenDisplaySettings changed = read.copyWith(false, false);
    await(changed.save(storage));
    const Flags back = loaded();
    EXPECT_FALSE(back.sound);
    EXPECT_TRUE(back.autoOpen);
    EXPECT_FALSE(back.nativeWindow);
    EXPECT_FALSE(back.stations);
    // The companion reads the four keys in their order, and the version last.
    EXPECT_EQ(storage.read("kitchen_display_settings").text,
              R"({"soundOnNewTicket":false,"autoOpenOnStartup":true,"useNativeSecondWindow":false,"showStationLabels":false,"schema_version":1})");
    // The first argument is the station labels and the second the sound, so the true given here
    // does not reach the labels.
    EXPECT_EQ(flagsOf(changed.copyWith(std::nullopt, true)).stations, false) << "an absent value is left alone";
}

TEST_F(KitchenSettings, AFailedWriteFailsTheSave) {
    // The shared folder's place is taken by a file: nothing can be written there.
    QFile blocker(dir.path() + "/shared");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // Opening for writing has already created the file, which is all the test needs.
    blocker.close();
    EXPECT_ANY_THROW(await(KitchenDisplaySettings().copyWith(false, std::nullopt).save(storage)));
    EXPECT_EQ(KitchenDisplaySettings::load(storage), KitchenDisplaySettings());
}
