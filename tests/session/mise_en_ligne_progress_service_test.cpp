/*
 * Checks the go-live progress of a shop on the device: the step is limited to 0 to 4, kept per
 * shop id, and survives a restart until it is reset.
 */
#include "foundation/local_keys.h"
#include "session/mise_en_ligne_progress_service.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

using docdb::Value;

TEST(MiseEnLigneProgressServiceTest, GoLiveProgressIsKeptPerShopOnTheDevice) {
    TestWorld world;
    MiseEnLigneProgressService progress(world.kv());
    struct Step {
        Value stored;
        int read;
    };
    // Values out of range are pulled to the nearest bound, so 7 reads as 4 and -2 as 0. Text is
    // parsed, but the double 2.0 reads as 0.
    for (const Step& c : {Step{Value(7), 4}, Step{Value(-2), 0}, Step{Value("abc"), 0}, Step{Value("3"), 3}, Step{Value(2.0), 0},
                          Step{Value(), 0}}) {
        world.kv().write(LocalKeys::miseEnLigneStep("B1"), c.stored);
        EXPECT_EQ(progress.savedStep("B1"), c.read) << c.stored.debugString().toStdString();
    }
    progress.saveStep("B1", 9);
    // The limit applies on writing as well: 9 is stored as 4.
    EXPECT_EQ(world.kv().read(LocalKeys::miseEnLigneStep("B1")), Value(4));
    progress.saveStep("", 2);
    EXPECT_EQ(progress.savedStep(""), 0);
    EXPECT_FALSE(world.kv().hasData(LocalKeys::miseEnLigneStep("")));

    progress.saveStep("B1", 1);
    progress.saveIntent("B1", "social_focus");
    progress.markCompleted("B1");
    EXPECT_TRUE(progress.isCompleted("B1"));
    // Completing moves the step from 1 to the last one.
    EXPECT_EQ(progress.savedStep("B1"), 4);
    EXPECT_FALSE(progress.isCompleted("B2"));

    // Another start of the device reads what this one kept.
    world.kv().flush();
    platform::KeyValueStore restarted{world.clock};
    restarted.open(world.kv().folder());
    MiseEnLigneProgressService after(restarted);
    EXPECT_TRUE(after.isCompleted("B1"));
    EXPECT_EQ(after.intent("B1"), "social_focus");

    progress.reset("B1");
    EXPECT_FALSE(progress.isCompleted("B1"));
    EXPECT_EQ(progress.savedStep("B1"), 0);
    EXPECT_FALSE(progress.intent("B1"));
}
