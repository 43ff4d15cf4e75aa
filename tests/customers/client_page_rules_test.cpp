/*
 * Calls the customer list's rules directly, on customers and shops made by hand, with no page or
 * database: which filter lets a customer through, the chip and badge texts, and when an SMS
 * campaign may start. The chip test changes the application's locale and sets it back at its end.
 */
#include "customers/client_page_rules.h"
#include "foundation/app_translations.h"
#include "session/boutique.h"

#include <gtest/gtest.h>

namespace R = ClientPageRules;

TEST(ClientPageRules, EachFilterPassesItsCustomers) {
    // Credit is not set on these customers: it is passed beside them, as 0 or 1 in the cases.
    Customer none, bon, solde;
    bon.carteReduction = 500;
    solde.soldeCompte = 2000;
    struct Case {
        QString filter;
        const Customer* c;
        qint64 credit;
        bool comptes;
        bool passes;
    } cases[] = {
        {R::Filter::all, &none, 0, false, true},   {R::Filter::solde, &solde, 0, true, true},
        {R::Filter::solde, &solde, 0, false, false},  // accounts off: the balance hides everyone
        {R::Filter::solde, &none, 0, true, false},  {R::Filter::credit, &none, 1, false, true},
        {R::Filter::credit, &bon, 0, false, false}, {R::Filter::bon, &bon, 0, false, true},
        {R::Filter::bon, &solde, 0, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(R::matches(c.filter, *c.c, c.credit, c.comptes), c.passes) << c.filter.toStdString() << " " << c.credit;
    // Before its summary, a card waits shown under "credit" and a row waits hidden.
    EXPECT_TRUE(R::matchesWhileLoading(R::Filter::credit, none, true, false));
    EXPECT_FALSE(R::matchesWhileLoading(R::Filter::credit, none, true, true));
    // The bon is on the customer itself, so there is nothing to wait for, even for a row.
    EXPECT_TRUE(R::matchesWhileLoading(R::Filter::bon, bon, true, true));
}

TEST(ClientPageRules, TheCreditChipCountsItsOrders) {
    AppTranslations::setLocale(AppTranslations::englishLocale);
    EXPECT_EQ(R::creditChip({1500, 1}, "GNF"), "Credit: 1 500 FG (1 Order)");
    EXPECT_EQ(R::creditChip({1335, 2}, "GNF"), "Credit: 1 335 FG (2 Orders)");
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

TEST(ClientPageRules, TheReminderBadgeStopsAt99Plus) {
    EXPECT_EQ(R::reminderBadge(0), "");
    EXPECT_EQ(R::reminderBadge(99), "99");
    EXPECT_EQ(R::reminderBadge(100), "99+");
}

TEST(ClientPageRules, TheSmsCampaignNeedsASenderNameEvenAnEmptyOne) {
    Boutique b;
    EXPECT_FALSE(R::smsCampaignReady(b));
    // A null string still fills the optional, and it is having a value that counts.
    b.senderName = QString();
    EXPECT_TRUE(R::smsCampaignReady(b));
}
