// The kinds of offer a storefront sells: a toggle keeps the shop's own order and never empties the list.
#include "shop_admin/ui/site_web_offre_produits_picker.h"

#include <gtest/gtest.h>

TEST(SiteWebOffreProduitsPicker, ToggleKeepsTheStoredOrderAndTheLastKind) {
    struct Case {
        QStringList kinds;
        const char* kind;
        std::optional<QStringList> out;
    };
    const std::vector<Case> cases = {
        {{"service", "physique"}, "digital", QStringList{"service", "physique", "digital"}},
        {{"service", "physique", "digital"}, "physique", QStringList{"service", "digital"}},
        {{"digital"}, "physique", QStringList{"digital", "physique"}},
        {{"digital"}, "digital", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kinds.join(",").toStdString() + " / " + c.kind);
        EXPECT_EQ(SiteWebOffreProduitsPicker::toggled(c.kinds, QString::fromLatin1(c.kind)), c.out);
    }
}
