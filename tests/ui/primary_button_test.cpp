/*
 * Checks that a loading button ignores taps and hides its label, and that both come back once
 * loading ends.
 */
#include "ui/primary_button.h"

#include <gtest/gtest.h>

#include <memory>

TEST(PrimaryButton, IgnoresTapsWhileLoading) {
    int taps = 0;
    std::unique_ptr<PrimaryButton> b(PrimaryButton::make("Enregistrer", [&] { ++taps; }, true, true));
    b->click();
    EXPECT_EQ(taps, 0);
    EXPECT_TRUE(b->text().isEmpty());
    b->setLoading(false);
    b->click();
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(b->text(), "Enregistrer");
}

TEST(PrimaryButton, ALabelSetLaterSurvivesTheLoadingState) {
    std::unique_ptr<PrimaryButton> b(PrimaryButton::make(QString(), {}));
    b->setLabel("Suivant");
    EXPECT_EQ(b->text(), "Suivant");
    b->setLoading(true);
    // The label is kept while hidden, so the end of loading shows this one and not "Suivant".
    b->setLabel("Créer");
    EXPECT_TRUE(b->text().isEmpty()) << "no label over the spinner";
    b->setLoading(false);
    EXPECT_EQ(b->text(), "Créer");
}
