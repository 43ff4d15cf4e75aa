#include "orders/paiement_labels.h"

#include "foundation/app_translations.h"

#include <gtest/gtest.h>

namespace {

// Stored method names keep their text; the screens show them in the screen's language.
TEST(PaiementLabels, MethodShownInTheScreenLanguage) {
    struct Case { QString stored, fr, en; };
    const std::vector<Case> cases = {
        {"Cash", "Cash", "Cash"},
        {"Orange Money", "Orange Money", "Orange Money"},
        {"Carte Visa/Master", "Carte Visa/Master", "Visa/Mastercard"},
        {"Chèque", "Chèque", "Cheque"},
        {"Virement bancaire", "Virement bancaire", "Bank transfer"},
        {"Autre", "Autre", "Other"},
        {"Wave", "Wave", "Wave"},  // a method of no table: as stored
    };
    for (const Case& c : cases) {
        AppTranslations::setLocale("fr_FR");
        EXPECT_EQ(PaiementLabels::methodLabel(c.stored), c.fr);
        AppTranslations::setLocale("en_US");
        EXPECT_EQ(PaiementLabels::methodLabel(c.stored), c.en);
    }
    EXPECT_EQ(PaiementLabels::methodLabels({"Cash", "Chèque"}), "Cash, Cheque");
    AppTranslations::setLocale("fr_FR");
    EXPECT_EQ(PaiementLabels::methodLabels({"Cash", "Chèque"}), "Cash, Chèque");
}

}  // namespace
