/*
 * Checks the sheet on which a shop edits the online terms of its products: which products it
 * lists, when an entry counts as changed, what a save writes and which entries the filters and
 * bulk tools reach. Tests store products, open the state, edit entries in memory, then save one
 * row or all of them and compare the store. Rows are positions in the list sorted by name, so
 * tests look entries up by id. A saved entry becomes the new point of comparison, while a refused
 * one stays changed for the next save.
 */
#include "publish_fixture.h"

#include "catalogue/produit.h"
#include "catalogue/produit_bulk_writer.h"
#include "foundation/local_keys.h"
#include "storefront/publish_products_state.h"

namespace {

class PublishProductsStateTest : public PublishFixture {
protected:
    // Loads before returning, so products have to be stored first. The listener is attached ahead
    // of the load to catch its toasts too.
    std::unique_ptr<PublishProductsState> open(const Boutique& b = shop()) {
        auto s = std::make_unique<PublishProductsState>(PublishProductsSources{world.db(), world.guard(), TestWorld::kv(), session}, b);
        QObject::connect(s.get(), &PublishProductsState::toast, [this](bool ok, const QString& m, const QString&) {
            (ok ? successes : errors).append(m);
        });
        await(s->load());
        return s;
    }
    PublishEntry& entry(PublishProductsState& s, const QString& id) {
        for (PublishEntry& e : s.entries())
            if (e.id == id) return e;
        throw std::runtime_error("no entry");
    }
    // The position that visibleRows() and saveSingleEntry() work with, or -1 when the product is
    // not listed.
    int row(PublishProductsState& s, const QString& id) {
        for (size_t i = 0; i < s.entries().size(); ++i)
            if (s.entries()[i].id == id) return int(i);
        return -1;
    }
    QStringList successes, errors;
};

TEST_F(PublishProductsStateTest, ListsTheShopsProductsByNameAndReadsCategoriesLeniently) {
    put("p1", "zèbre");
    put("p2", "Ananas", {}, docdb::Map{{"id", "c1"}, {"boutique", docdb::Map{{"id", "B1"}, {"entreprise", docdb::Map{{"id", "E1"}}}}}});
    put("p3", "banane", {}, docdb::Map{{"boutique", docdb::Map{{"id", "B1"}, {"entreprise", docdb::Map{{"id", "E1"}}}}}});
    // A category copy without its shop or enterprise id is no product of this shop.
    put("p4", "Caché", {}, docdb::Map{{"id", "c1"}, {"nom", "Boissons"}, {"boutique", docdb::Map{{"id", "B1"}}}});
    auto s = open();
    ASSERT_FALSE(s->error()) << s->error()->toStdString();
    QStringList names;
    for (const PublishEntry& e : s->entries()) names << e.nom;
    EXPECT_EQ(names, (QStringList{"Ananas", "banane", "zèbre"}));
    // The copy in p2 lacks the name and the one in p3 lacks the id. Both are still listed, with
    // the missing part left empty.
    EXPECT_FALSE(entry(*s, "p2").categorieNom);
    EXPECT_FALSE(entry(*s, "p3").categorieId);
    s->toggleCategory("c1");
    // A category without a name gives no pill, but its id still filters.
    EXPECT_EQ(s->visibleRows(), (std::vector<int>{row(*s, "p2"), row(*s, "p1")}));
    // The single pill comes from p1, whose copy of c1 has a name.
    EXPECT_EQ(s->categories().size(), 1u);
}

TEST_F(PublishProductsStateTest, AShopWithoutEnterpriseShowsTheLoadError) {
    Boutique b = shop();
    b.entreprise = docdb::Map();
    auto s = open(b);
    // A load that cannot run still has to end, or the sheet would show its loading state for good.
    EXPECT_FALSE(s->loading());
    EXPECT_EQ(s->error(), tr("storefront_publish_load_error"));
}

TEST_F(PublishProductsStateTest, TheChangeTestAndPatchFollowThePublishedSwitch) {
    put("p1", "Jus", {{"publie_en_ligne", false}});
    auto s = open();
    PublishEntry& e = entry(*s, "p1");
    // An online price on an unpublished product counts, and the save removes it.
    e.onlinePriceText = "8 000";
    EXPECT_TRUE(e.isDirty());
    EXPECT_TRUE(await(s->saveSingleEntry(row(*s, "p1"))));
    waitFor("p1", [](const docdb::Map& m) { return m.contains("publie_en_ligne"); });
    EXPECT_FALSE(stored("p1").contains("prix_vente_en_ligne"));
    EXPECT_FALSE(e.isDirty());
    // The typed price stays in the box although it was not stored, so publishing the product later
    // can still use it. The entry reads as unchanged because the comparison now starts from this
    // text.
    EXPECT_EQ(e.onlinePriceText, "8 000");
}

TEST_F(PublishProductsStateTest, UnpublishingRemovesTheTermsButKeepsTheDeliveryTimeAndRepublishingWritesThemBack) {
    put("p1", "Jus",
        {{"publie_en_ligne", true}, {"paiement_tranche_actif", true}, {"acompte_type", "fixed"}, {"acompte_valeur", 2000},
         {"promo_vitrine_actif", true}, {"prix_promo_vitrine", 7500}, {"promo_badge_vitrine", "PROMO"},
         {"promo_fin_vitrine", "2030-01-31T22:59:59Z"}, {"delai_livraison", "48 h"}, {"prix_barre_vitrine", 12000}});
    auto s = open();
    PublishEntry& e = entry(*s, "p1");
    // A freshly loaded entry must read as unchanged even with all its terms set; otherwise save()
    // would rewrite products that nobody touched.
    EXPECT_FALSE(e.isDirty());
    e.publieEnLigne = false;
    e.deliveryTimeText = "3 jours";
    EXPECT_TRUE(await(s->saveSingleEntry(row(*s, "p1"))));
    waitFor("p1", [](const docdb::Map& m) { return m.value("publie_en_ligne") == docdb::Value(false); });
    docdb::Map m = stored("p1");
    // The two switches are written as false, while the values that depend on them are removed from
    // the document.
    EXPECT_EQ(m.value("paiement_tranche_actif"), docdb::Value(false));
    EXPECT_EQ(m.value("promo_vitrine_actif"), docdb::Value(false));
    for (const char* gone : {"acompte_type", "acompte_valeur", "prix_promo_vitrine", "promo_badge_vitrine", "promo_fin_vitrine", "prix_barre_vitrine"})
        EXPECT_FALSE(m.contains(gone)) << gone;
    EXPECT_EQ(m.value("delai_livraison"), docdb::Value("3 jours"));
    // The entry keeps its terms in memory after they have left the store. The second save below
    // relies on this to write them back without anything being typed again.
    EXPECT_TRUE(e.paiementTrancheActif);
    EXPECT_FALSE(e.isDirty());

    e.publieEnLigne = true;
    EXPECT_TRUE(await(s->saveSingleEntry(row(*s, "p1"))));
    waitFor("p1", [](const docdb::Map& m) { return m.value("publie_en_ligne") == docdb::Value(true); });
    m = stored("p1");
    EXPECT_EQ(m.value("acompte_type"), docdb::Value("fixed"));
    EXPECT_EQ(m.value("acompte_valeur"), docdb::Value(2000));
    EXPECT_EQ(m.value("prix_promo_vitrine"), docdb::Value(7500));
    EXPECT_EQ(m.value("promo_badge_vitrine"), docdb::Value("PROMO"));
    // Compared as parsed moments, since the end may be written back in another notation than the
    // text it was read from.
    EXPECT_EQ(Produit::parsePromoFin(m.value("promo_fin_vitrine")), Produit::parsePromoFin(docdb::Value("2030-01-31T22:59:59Z")));
}

TEST_F(PublishProductsStateTest, ThePromotionEndCountsByDayOnly) {
    put("p1", "Jus", {{"publie_en_ligne", true}, {"promo_vitrine_actif", true}});
    auto s = open();
    PublishEntry& e = entry(*s, "p1");
    e.promoFinVitrine = PublishEntry::promoEndOf(QDate(2030, 5, 10));
    e.markSaved();
    // Eight in the morning instead of 23:59:59, but the same day, so the entry is unchanged. A
    // product stored with another hour must not look edited.
    e.promoFinVitrine = QDateTime(QDate(2030, 5, 10), QTime(8, 0), Qt::LocalTime);
    EXPECT_FALSE(e.isDirty());
    e.promoFinVitrine = PublishEntry::promoEndOf(QDate(2030, 5, 11));
    EXPECT_TRUE(e.isDirty());
    EXPECT_EQ(PublishEntry::promoEndOf(QDate(2025, 12, 25)).time(), QTime(23, 59, 59));
    // Edits of a promotion that is off do not count.
    e.promoVitrineActif = false;
    e.markSaved();
    e.prixPromoText = "5000";
    EXPECT_FALSE(e.isDirty());
}

TEST_F(PublishProductsStateTest, TypedOnlinePricesReadInTheCurrencysMainUnit) {
    struct Case {
        const char* devise;
        const char* typed;
        std::optional<qint64> stored;
    };
    // Dollars are stored in cents: 12,50 gives 1250 and 12 gives 1200. In GNF the spaces drop out
    // and 1 500 gives 1500. Text that is not a positive amount, be it zero, a dash, a negative
    // number or digits followed by the currency code, gives no price instead of a guess.
    for (const Case& c : {Case{"GNF", "1 500", 1500}, Case{"GNF", "12 500 GNF", std::nullopt}, Case{"USD", "12,50", 1250},
                          Case{"USD", "12.50", 1250}, Case{"USD", "12", 1200}, Case{"GNF", "0", std::nullopt},
                          Case{"GNF", "-", std::nullopt}, Case{"GNF", "", std::nullopt}, Case{"GNF", "-500", std::nullopt}}) {
        PublishEntry e = PublishEntry::fromDoc("p", docdb::Map{{"nom", "x"}, {"prix_vente", 100}}, c.devise);
        e.onlinePriceText = c.typed;
        EXPECT_EQ(e.onlinePrice(), c.stored) << c.devise << " " << c.typed;
    }
    // The boxes start from the stored amount in the main unit.
    EXPECT_EQ(PublishEntry::fromDoc("p", docdb::Map{{"nom", "x"}, {"prix_vente_en_ligne", 1250}}, "USD").onlinePriceText, "12,50");
}

TEST_F(PublishProductsStateTest, SavesWriteTheTypedPriceAndOneToastCountsTheEntries) {
    put("a", "A", {{"publie_en_ligne", true}});
    put("b", "B", {{"publie_en_ligne", true}, {"prix_vente_en_ligne", 9000}});
    put("c", "C");
    put("d", "D");
    auto s = open();
    QSignalSpy closed(s.get(), &PublishProductsState::closeRequested);
    entry(*s, "a").onlinePriceText = "1 500";
    // A dash is no amount, so the stored 9000 is removed and not kept.
    entry(*s, "b").onlinePriceText = "-";
    entry(*s, "c").publieEnLigne = true;
    // A promotion at or above the price is saved as typed: the tile only warns.
    entry(*s, "c").promoVitrineActif = true;
    // The fixture's price is 10000, so a promotion at 12000 raises the warning without blocking
    // the save.
    entry(*s, "c").prixPromoText = "12000";
    EXPECT_TRUE(entry(*s, "c").promoWarning());
    // Three of the four: d was not touched.
    EXPECT_EQ(s->dirtyCount(), 3);
    EXPECT_TRUE(await(s->save()));
    EXPECT_EQ(successes, QStringList{trParams("storefront_publish_saved", {{"count", "3"}})});
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(s->dirtyCount(), 0);
    // Three entries fit in one batch, which lands as a whole, so once c shows its write a and b
    // can be read too.
    waitFor("c", [](const docdb::Map& m) { return m.value("publie_en_ligne") == docdb::Value(true); });
    EXPECT_EQ(stored("a").value("prix_vente_en_ligne"), docdb::Value(1500));
    EXPECT_FALSE(stored("b").contains("prix_vente_en_ligne"));
    EXPECT_EQ(stored("c").value("prix_promo_vitrine"), docdb::Value(12000));
    // An entry without changes is left out of the save, so d does not even gain the switch as
    // false.
    EXPECT_FALSE(stored("d").contains("publie_en_ligne"));
}

TEST_F(PublishProductsStateTest, AnUnchangedEntryWritesNothing) {
    put("a", "A", {{"publie_en_ligne", true}});
    auto s = open();
    // Counted after the setup, so that only commits made by the save can raise the number.
    const int writes = world.faulty->calls(docdb::FaultyClient::Kind::Commit);
    EXPECT_TRUE(await(s->saveSingleEntry(0)));
    // A write starts on the event loop. Without this turn a wrongly queued commit would not have
    // run yet and the comparison would pass regardless.
    test_wait::turn();
    EXPECT_EQ(world.faulty->calls(docdb::FaultyClient::Kind::Commit), writes);
    EXPECT_TRUE(successes.isEmpty());
}

TEST_F(PublishProductsStateTest, AnAdvanceAboveAHundredPercentIsRefusedAndTheOthersSaved) {
    put("a", "A", {{"publie_en_ligne", true}});
    put("b", "B", {{"publie_en_ligne", true}});
    put("c", "C", {{"publie_en_ligne", true}});
    auto s = open();
    PublishEntry& a = entry(*s, "a");
    a.paiementTrancheActif = true;
    // No type was chosen, so 150 is read as a percentage, and above 100 it is invalid.
    a.acompteValeurText = "150";
    entry(*s, "b").deliveryTimeText = "24 h";
    entry(*s, "c").deliveryTimeText = "48 h";
    QSignalSpy closed(s.get(), &PublishProductsState::closeRequested);
    // False because one entry was refused, although the other two were written. Both toasts
    // appear, and the sheet stays open so that the advance can be corrected.
    EXPECT_FALSE(await(s->save()));
    EXPECT_EQ(errors, QStringList{tr("storefront_publish_advance_percent_invalid")});
    EXPECT_EQ(successes, QStringList{trParams("storefront_publish_saved", {{"count", "2"}})});
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(a.isDirty());
    EXPECT_EQ(s->dirtyCount(), 1);
    waitFor("c", [](const docdb::Map& m) { return m.contains("delai_livraison"); });
    EXPECT_FALSE(stored("a").contains("paiement_tranche_actif"));
    // A fixed advance is money, not a percentage.
    a.acompteType = PublishEntry::fixed;
    EXPECT_FALSE(a.advanceInvalid());
}

TEST_F(PublishProductsStateTest, WithoutTheProductRightNothingIsWritten) {
    put("a", "A");
    put("b", "B");
    auto s = open();
    // The role changes after the load, so it is the save that has to ask for the right, for one
    // row as well as for all.
    signIn(RoleNames::caissier);
    entry(*s, "a").publieEnLigne = true;
    EXPECT_FALSE(await(s->saveSingleEntry(0)));
    entry(*s, "b").publieEnLigne = true;
    EXPECT_FALSE(await(s->save()));
    EXPECT_EQ(errors, (QStringList{tr("action_not_permitted"), tr("action_not_permitted")}));
    // A refusal keeps both entries changed, so the edits are not lost.
    EXPECT_EQ(s->dirtyCount(), 2);
    test_wait::turn();
    EXPECT_FALSE(stored("a").contains("publie_en_ligne"));
    EXPECT_FALSE(stored("b").contains("publie_en_ligne"));
}

TEST_F(PublishProductsStateTest, AThousandEntriesGoInThreeBatchesAndARefusedBatchStaysChanged) {
    // The numbers are padded to four digits so that sorting by name gives the same order as
    // counting.
    for (int part = 0; part < 4; ++part) {
        docdb::WriteBatch batch = world.db().batch();
        for (int i = part * 250; i < (part + 1) * 250; ++i)
            batch.set(world.db().doc(QStringLiteral("produits/p%1").arg(i, 4, 10, QLatin1Char('0'))),
                      docdb::Map{{"nom", QStringLiteral("Produit %1").arg(i, 4, 10, QLatin1Char('0'))}, {"prix_vente", 1000},
                                 {"categorie", category("c1", "Boissons")}});
        await(batch.commit());
    }
    auto s = open();
    ASSERT_EQ(s->entries().size(), 1000u);
    // Without a filter or a search this reaches all 1000 entries.
    s->publishAllVisible();
    EXPECT_EQ(s->dirtyCount(), 1000);
    const int commits = world.faulty->calls(docdb::FaultyClient::Kind::Commit);
    // Armed after the setup and for a single commit: one batch of the save is refused and the
    // others go through.
    world.faulty->failWith(docdb::FaultyClient::Kind::Commit, docdb::Error(docdb::Code::PermissionDenied, "refused"), false, 1);
    EXPECT_FALSE(await(s->save()));
    // A lower bound, because commits are counted for the whole client and not just for the batches
    // of this save.
    EXPECT_GE(world.faulty->calls(docdb::FaultyClient::Kind::Commit) - commits, 3);
    EXPECT_EQ(successes.size(), 1);
    // Exactly one full batch stays changed. Success is recorded batch by batch, so a refusal must
    // not mark the entries of the others as unsaved, nor its own as saved.
    EXPECT_EQ(s->dirtyCount(), ProduitBulkWriter::kBatchSize);
    EXPECT_EQ(successes.value(0), trParams("storefront_publish_saved", {{"count", QString::number(1000 - ProduitBulkWriter::kBatchSize)}}));
    // The next save writes only what the refusal left.
    successes.clear();
    EXPECT_TRUE(await(s->save()));
    EXPECT_EQ(successes, QStringList{trParams("storefront_publish_saved", {{"count", QString::number(ProduitBulkWriter::kBatchSize)}})});
    EXPECT_EQ(s->dirtyCount(), 0);
}

TEST_F(PublishProductsStateTest, FiltersReadTheEditedValues) {
    put("a", "Ananas frais", {{"publie_en_ligne", true}, {"image", "https://x/a.jpg"}}, docdb::Value(category("c2", "fruits")));
    put("b", "Banane", {{"image", "https://x/b.jpg"}}, docdb::Value(category("c2", "Fruits")));
    put("c", "Coca", {}, docdb::Value(category("c1", "Boissons")));
    put("d", "Dattes", {}, docdb::Value(category("c3", "  ")));
    auto s = open();
    // One pill per id, the later entry's name winning, ordered without regard to case.
    const std::vector<std::pair<QString, QString>> pills{{"c1", "Boissons"}, {"c2", "Fruits"}};
    EXPECT_EQ(s->categories(), pills);
    s->setFilter(PublishProductsState::Filter::published);
    // Row 0 is "Ananas frais", the one product stored as published.
    EXPECT_EQ(s->visibleRows(), std::vector<int>{0});
    entry(*s, "a").publieEnLigne = false;
    // The filter reads the edited switch and not the stored one, so the row vanishes before a
    // save.
    EXPECT_TRUE(s->visibleRows().empty());
    EXPECT_EQ(s->dirtyCount(), 1);
    s->setFilter(PublishProductsState::Filter::all);
    // Trimmed and compared without regard to case. Spaces inside the text count as typed, so the
    // double space further down finds nothing.
    s->setSearch("  FRAIS ");
    EXPECT_EQ(s->visibleRows(), std::vector<int>{0});
    s->setSearch("ananas  frais");
    EXPECT_TRUE(s->visibleRows().empty());
    // The photo action reaches products hidden by the search.
    EXPECT_EQ(s->withPhotoCount(), 2);
    s->publishWithPhoto();
    EXPECT_TRUE(entry(*s, "b").publieEnLigne);
    // The action publishes a again, which was switched off above, together with b. The other two
    // have no photo.
    EXPECT_EQ(s->publishedCount(), 2);
}

TEST_F(PublishProductsStateTest, BulkDeliveryTimesChangeEntriesOnly) {
    put("a", "A", {{"publie_en_ligne", true}}, docdb::Value(category("c1", "Boissons")));
    put("b", "B", {}, docdb::Value(category("c1", "Boissons")));
    put("c", "C", {}, docdb::Value(category("c2", "Fruits")));
    auto s = open();
    // A preset only fills the field.
    s->applyDeliveryPreset("storefront_publish_delivery_preset_48h");
    EXPECT_EQ(s->bulkDelivery(), "48 h");
    EXPECT_TRUE(s->presetSelected("storefront_publish_delivery_preset_48h"));
    EXPECT_EQ(s->dirtyCount(), 0);
    // With no category the category tool does nothing.
    s->applyDeliveryToCategory();
    EXPECT_EQ(s->dirtyCount(), 0);
    s->toggleCategory("c1");
    s->setFilter(PublishProductsState::Filter::published);
    // The filter shows only a, but the tool goes by category and also reaches the unpublished b,
    // hence the count of 2.
    s->applyDeliveryToCategory();
    EXPECT_EQ(entry(*s, "b").deliveryTime(), "48 h");
    EXPECT_EQ(s->dirtyCount(), 2);
    EXPECT_EQ(successes.last(), trParams("storefront_publish_bulk_delivery_applied", {{"count", "2"}}));
    // Blanks count as empty, so applying them is an error; erasing a delivery time has its own
    // action.
    s->setBulkDelivery("  ");
    s->applyDeliveryToVisible();
    EXPECT_EQ(errors, QStringList{tr("storefront_publish_bulk_delivery_empty")});
    // Works on the visible rows: with c1 chosen and the published filter on, that is a alone, and
    // the message takes the singular.
    s->clearDeliveryOnVisible();
    EXPECT_EQ(successes.last(), QString("Délai effacé sur 1 produit."));
    EXPECT_FALSE(entry(*s, "a").deliveryTime());
    // Unpublished products keep their delivery time and save it.
    EXPECT_TRUE(await(s->saveSingleEntry(row(*s, "b"))));
    waitFor("b", [](const docdb::Map& m) { return m.contains("delai_livraison"); });
    // The product b had no such field when stored; its save writes the switch out as false.
    EXPECT_EQ(stored("b").value("publie_en_ligne"), docdb::Value(false));
}

TEST_F(PublishProductsStateTest, TheLayoutIsRememberedForTheDeviceAndTheGridNeedsTheAdvancedTools) {
    // An unknown stored value falls back to the list instead of failing.
    TestWorld::kv().write(LocalKeys::storefrontPublishProductLayout, QStringLiteral("grille"));
    EXPECT_EQ(open()->layout(), PublishProductsState::Layout::list);
    {
        auto s = open();
        s->setLayout(PublishProductsState::Layout::grid);
    }
    auto s = open();
    EXPECT_EQ(s->layout(), PublishProductsState::Layout::grid);
    // The choice of the grid is remembered, but it is shown only while the advanced tools are
    // open. Closing them does not need to change the stored layout.
    EXPECT_FALSE(s->gridShown());
    s->setShowAdvanced(true);
    EXPECT_TRUE(s->gridShown());
}

TEST_F(PublishProductsStateTest, AnEmptyShopCountsNothing) {
    auto s = open();
    EXPECT_TRUE(s->entries().empty());
    EXPECT_EQ(s->publishedCount(), 0);
    EXPECT_EQ(s->dirtyCount(), 0);
    EXPECT_TRUE(s->categories().empty());
    QSignalSpy closed(s.get(), &PublishProductsState::closeRequested);
    // Having nothing to save is a success, not an error.
    EXPECT_TRUE(await(s->save()));
}

TEST(PublishEntryTile, TheAutomaticBadgeAndCustomSettings) {
    // The reduction as a share of the price: 2500 of 10000 is 25%.
    EXPECT_EQ(PublishEntry::autoBadge(10000, 7500), "-25%");
    // A reduction of 0.01% would show as -0%, so the badge starts at 1. At the other end 99.99%
    // stays at 99, and an equal price gives no badge.
    EXPECT_EQ(PublishEntry::autoBadge(10000, 9999), "-1%");
    EXPECT_EQ(PublishEntry::autoBadge(10000, 1), "-99%");
    EXPECT_EQ(PublishEntry::autoBadge(10000, 10000), std::nullopt);
    PublishEntry e = PublishEntry::fromDoc("p", docdb::Map{{"nom", "x"}, {"prix_vente", 10000}, {"publie_en_ligne", true}}, "GNF");
    e.promoVitrineActif = true;
    e.onlinePriceText = "8000";
    e.prixPromoText = "6000";
    // The online price replaces the shop price of 10000, and the badge is measured from it: 2000
    // of 8000 is 25%, where 4000 of 10000 would have given 40%.
    EXPECT_EQ(e.effectiveOnlinePrice(), 8000);
    EXPECT_EQ(e.autoBadge(), "-25%");
    // Equal to the online price, so there is no reduction: the warning appears and the badge goes.
    e.prixPromoText = "8000";
    EXPECT_TRUE(e.promoWarning());
    EXPECT_FALSE(e.autoBadge());
    // A main image counts as one storefront picture even without a gallery, and having it is
    // enough to count as a custom setting.
    PublishEntry photo = PublishEntry::fromDoc("p", docdb::Map{{"nom", "x"}, {"image", "https://x/p.jpg"}}, "GNF");
    EXPECT_EQ(photo.storefrontImageCount(), 1);
    EXPECT_TRUE(photo.hasCustomSettings());
    PublishEntry plain = PublishEntry::fromDoc("p", docdb::Map{{"nom", "x"}}, "GNF");
    EXPECT_FALSE(plain.hasPhoto());
    EXPECT_FALSE(plain.hasCustomSettings());
}

}  // namespace
