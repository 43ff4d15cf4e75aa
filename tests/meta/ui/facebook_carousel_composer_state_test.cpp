// The carousel composer's state without a window: which products it offers and selects, the
// steps, the page and right followed live, and the post with its outcomes, also after the sheet
// went.
#include "meta/facebook_carousel_composer_state.h"
#include "meta_ui_fixture.h"

#include <memory>

namespace {

// The fixture adds two recorders to the shared services. Both the failed and succeeded signals
// land in told as "title: message", so a test can compare the whole conversation in order, and
// waits keeps the on/off calls of the wait callback.
class ComposerStateTest : public MetaUiFixture {
protected:
    // Products given as nullopt make the state read the shop's own products; a list, even an empty
    // one, is taken as it is. The returned pointer is the sole owner, so resetting it plays the
    // sheet being closed.
    std::unique_ptr<FacebookCarouselComposerState> open(std::optional<std::vector<Produit>> products, QStringList ids = {},
                                                        std::function<void()> onPublished = {}) {
        // The wait callback captures the fixture and not the state, so it can still be called when
        // a post ends after the state was destroyed.
        auto s = std::make_unique<FacebookCarouselComposerState>(
            FacebookCarouselComposerState::Services{meta.carousel(), settings, &share, [this](bool on) { waits << on; }},
            FacebookCarouselComposerState::Args{shop(), std::move(products), std::move(ids), std::move(onPublished)});
        // Connected before start() runs, so that anything told during the start is recorded as
        // well.
        QObject::connect(s.get(), &FacebookCarouselComposerState::failed, [this](const QString& m, const QString& t) { told << t + ": " + m; });
        QObject::connect(s.get(), &FacebookCarouselComposerState::succeeded, [this](const QString& m, const QString& t) { told << t + ": " + m; });
        await(s->start());
        settlePosted();
        return s;
    }
    // Counts in either direction, both ends included: ids(1, 3) gives p1, p2, p3 and ids(14, 3)
    // gives the twelve ids p14 down to p3.
    static QStringList ids(int from, int to) {
        QStringList out;
        for (int i = from; from <= to ? i <= to : i >= to; from <= to ? ++i : --i) out << QStringLiteral("p%1").arg(i);
        return out;
    }
    QString error(const QString& message) { return T("error") + ": " + message; }
    QStringList told;
    QList<bool> waits;
};

TEST_F(ComposerStateTest, TheFirstSelectionKeepsTheGivenIdsAmongTheEligibleOrChoosesTheFirstTen) {
    struct Case {
        const char* name;
        QStringList given;
        QStringList selected;
    };
    // A lone eligible id does not stand as a choice: p4, p13 and p2 each end in p1 to p10, and p13
    // is even dropped. Several ids are kept but cut at ten: of p14 down to p3 the first ten are
    // p14 to p5, and selectedIds() gives them back in the list's order, p5 to p14.
    const std::vector<Case> cases = {
        {"the panel's product among the first 10", {"p4"}, ids(1, 10)},
        {"the panel's product further down: the first 10", {"p13"}, ids(1, 10)},
        {"12 wizard ids: the first 10 in its order, no automatic choice", ids(14, 3), ids(5, 14)},
        {"unknown and ineligible ids are not kept", {"nope", "bad", "p2"}, ids(1, 10)},
    };
    // Fourteen eligible products leave some beyond the limit of ten; "bad" comes after them with a
    // default picture, which makes it ineligible even when its id is given.
    std::vector<Produit> list = withPictures(14);
    list.push_back(produit("bad", "https://img.test/default.jpg"));
    for (const Case& c : cases) {
        auto s = open(list, c.given);
        EXPECT_EQ(s->selectedIds(), c.selected) << c.name;
        EXPECT_EQ(s->message(), trParams("social_facebook_carousel_default_message", {{"shop", "Boutique Kaloum"}})) << c.name;
    }
}

TEST_F(ComposerStateTest, PicturesThatAreNotOnTheWebAreNeitherListedNorCounted) {
    // One reason for refusal per product: a default picture, a scheme other than http(s), a
    // relative path and a blank address. The last has spaces around a good address and is
    // accepted, so the address must be trimmed before it is judged.
    std::vector<Produit> list = {produit("a", "https://img.test/a/default.jpg"), produit("b", "ftp://img.test/b.jpg"),
                                 produit("c", "images/c.jpg"), produit("d", "   "), produit("e", " https://img.test/e.jpg ")};
    auto s = open(list);
    ASSERT_EQ(s->eligibleProducts().size(), 1u);
    EXPECT_EQ(s->eligibleProducts().front().id, "e");
    EXPECT_EQ(s->selectedIds(), QStringList{"e"});
    EXPECT_TRUE(s->canAutoSelect());
    EXPECT_FALSE(s->canContinue()) << "one product is not a carousel";

    // Leaving out the last element drops "e", the one eligible product, so that nothing remains to
    // select.
    auto none = open(std::vector<Produit>(list.begin(), list.end() - 1));
    EXPECT_TRUE(none->eligibleProducts().empty());
    EXPECT_FALSE(none->canAutoSelect());
    EXPECT_EQ(none->selectedCount(), 0);
}

TEST_F(ComposerStateTest, AnEleventhTapIsRefusedWithTheMaximumAndSelectedSlidesFollowTheList) {
    auto s = open(withPictures(12), {"p1"});
    ASSERT_EQ(s->selectedCount(), 10);
    // The lone id p1 led to the automatic choice of p1 to p10, so the selection is already full
    // when p12 is tapped.
    s->toggle("p12");
    EXPECT_EQ(s->selectedCount(), 10);
    EXPECT_EQ(told, QStringList{error(trParams("social_facebook_carousel_max_products", {{"max", "10"}}))});
    // The comparison above would also pass if both sides left the placeholder unfilled; this one
    // proves the number is in the text.
    EXPECT_TRUE(told.front().contains("10"));
    // Taps in any order: the cards keep the list's order.
    s->toggle("p5");
    // From p1 to p10 the count goes 9, 10, 9, 10: p5 out, p12 in, p2 out, p11 in. A product must
    // leave before another enters, or the tap would be refused. p12 was added before p11, yet it
    // comes last in the slides.
    s->toggle("p12");
    s->toggle("p2");
    s->toggle("p11");
    const std::vector<FacebookCarouselSlide> slides = s->selectedSlides();
    QStringList names;
    for (const auto& sl : slides) names << sl.name;
    EXPECT_EQ(names, (QStringList{"Produit p1", "Produit p3", "Produit p4", "Produit p6", "Produit p7", "Produit p8", "Produit p9",
                                  "Produit p10", "Produit p11", "Produit p12"}));
    EXPECT_TRUE(slides.front().link.endsWith("/p/p1"));
}

TEST_F(ComposerStateTest, StepsMoveOnlyWhenAllowed) {
    auto s = open(withPictures(3), {});
    // step() counts from 0 while the text counts from 1, so step 0 of the three reads as 1.
    EXPECT_EQ(s->stepText(), trParams("social_facebook_carousel_guided_step", {{"current", "1"}, {"total", "3"}}));
    // All three products start selected; taking two away leaves one, below the minimum of two, so
    // next() must do nothing.
    s->toggle("p1");
    s->toggle("p2");
    EXPECT_FALSE(s->canContinue());
    s->next();
    EXPECT_EQ(s->step(), 0);
    s->toggle("p2");
    s->next();
    EXPECT_EQ(s->step(), 1);
    EXPECT_TRUE(s->canContinue()) << "the message is optional";
    // Blanks count as no message: they do not block the step, and the summary shows the hint in
    // their place.
    s->setMessage("   ");
    s->next();
    EXPECT_EQ(s->step(), 2);
    // Step 2 is the last of the three, so there is nothing to continue to.
    EXPECT_FALSE(s->canContinue());
    EXPECT_EQ(s->summaryMessage(), T("social_facebook_carousel_message_hint"));
    s->back();
    EXPECT_EQ(s->step(), 1);
}

TEST_F(ComposerStateTest, ThePageAndTheRightFollowTheSettingsLive) {
    // A page id with neither token flag: the page is known but there is no right to post, which
    // gives the token warning and not the missing page one.
    connect("page-1", false, false);
    auto s = open(withPictures(3));
    // The settings arrive through a live read after the start, so each change below is waited for
    // and not checked at once.
    ASSERT_TRUE(waitUntil([&] { return s->pageId().has_value(); }, "the settings"));
    EXPECT_EQ(s->warningKey(), "social_facebook_carousel_token_required");
    EXPECT_FALSE(s->canPublish());
    connect("", false, false);
    ASSERT_TRUE(waitUntil([&] { return s->warningKey() == "social_facebook_carousel_sheet_page_missing"; }, "the page removed"));
    EXPECT_FALSE(s->canPublish());
    // Connected in another window: publishing opens without reopening the sheet.
    connect("page-1", true, false);
    ASSERT_TRUE(waitUntil([&] { return s->canPublish(); }, "the connection"));
    EXPECT_EQ(s->warningKey(), "");
}

TEST_F(ComposerStateTest, ABlankMessagePostsTheDefaultTextAndASuccessIsRecordedAndToldOnce) {
    connect("page-1", true, false);
    answerPublished(3);
    int published = 0;
    bool finished = false;
    auto s = open(withPictures(3), {}, [&] { ++published; });
    QObject::connect(s.get(), &FacebookCarouselComposerState::finished, [&] { finished = true; });
    ASSERT_TRUE(waitUntil([&] { return s->canPublish(); }, "the settings"));
    // Blanks replace the prefilled message; the request below must then carry the default text
    // with the shop's name and not the blanks.
    s->setMessage("  ");
    await(s->publish());
    ASSERT_EQ(callable.count(MetaCallableKeys::publishCarousel), 1);
    const docdb::Map request = callable.last(MetaCallableKeys::publishCarousel);
    EXPECT_EQ(request.value("message").toString(), "Découvrez Boutique Kaloum en ligne :");
    EXPECT_EQ(request.value("pageId").toString(), "page-1");
    EXPECT_EQ(request.value("slides").toArray().size(), 3u);
    EXPECT_EQ(published, 1);
    EXPECT_TRUE(finished);
    EXPECT_EQ(told, QStringList{T("success") + ": " + trParams("social_facebook_carousel_published", {{"count", "3"}})});
    // Exactly one true and one false: the wait is shown once and taken away once.
    EXPECT_EQ(waits, (QList<bool>{true, false}));
    EXPECT_FALSE(s->publishing());
    // The time is written to the shop's settings document; it is waited for, since the write is
    // not assumed to be finished when publish() returns.
    ASSERT_TRUE(waitUntil([&] { return stored("social_commerce/B1").contains("last_facebook_carousel_at"); }, "the post's time"));
}

TEST_F(ComposerStateTest, ASuccessAfterTheSheetClosedIsStillRecordedAndCalledBackButNotTold) {
    connect("page-1", true, false);
    answerPublished(2);
    int published = 0;
    auto s = open(withPictures(2), {}, [&] { ++published; });
    ASSERT_TRUE(waitUntil([&] { return s->canPublish(); }, "the settings"));
    // The sheet goes while the post runs: the state goes with it.
    callable.held << MetaCallableKeys::publishCarousel;
    // Kept and not awaited, because the post must still be running when the state is destroyed.
    // The callable records a call before holding it, so the count reaches 1 while the answer is
    // still pending.
    auto posting = s->publish();
    ASSERT_TRUE(waitUntil([&] { return callable.count(MetaCallableKeys::publishCarousel) == 1; }, "the post sent"));
    s->close();
    s.reset();
    // Releasing the name lets the call answer after the state is gone. From here the posting task
    // may use what it took along, such as the callback and the services, but not the state's
    // members.
    callable.held.clear();
    await(std::move(posting));
    EXPECT_EQ(published, 1);
    // The signals went with the state, so a success has nobody left to tell.
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(waits, (QList<bool>{true, false})) << "the wait is dismissed";
    ASSERT_TRUE(waitUntil([&] { return stored("social_commerce/B1").contains("last_facebook_carousel_at"); }, "the post's time"));
}

TEST_F(ComposerStateTest, RefusalsAndFailuresAreToldWithTheirDetail) {
    auto s = open(withPictures(3));
    // No page: refused before any call.
    await(s->publish());
    // value() gives an empty string where the index is missing, so an untold refusal fails the
    // comparison and does not crash the test.
    EXPECT_EQ(told.value(0), error(T("social_facebook_carousel_page_required")));
    s->toggle("p1");
    s->toggle("p2");
    EXPECT_FALSE(s->preview().has_value());
    EXPECT_EQ(told.value(1), error(trParams("social_facebook_carousel_min_products", {{"min", "2"}})));
    // Neither the missing page nor the short selection got as far as the back end.
    EXPECT_EQ(callable.count(MetaCallableKeys::publishCarousel), 0);
    // Choosing automatically brings the selection back from one product to three, which is enough
    // for a preview.
    s->autoSelect();
    ASSERT_TRUE(s->preview().has_value());

    connect("page-1", true, false);
    ASSERT_TRUE(waitUntil([&] { return s->canPublish(); }, "the settings"));
    // A refusal that the back end answers in due form, with no detail: the text is the message, a
    // line break and the empty detail.
    callable.answers[MetaCallableKeys::publishCarousel] = [](const docdb::Map&) {
        return docdb::Map{{"ok", false}, {"messageKey", "social_facebook_carousel_publish_failed"}, {"rawError", ""}};
    };
    told.clear();
    await(s->publish());
    EXPECT_EQ(told, QStringList{error(T("social_facebook_carousel_publish_failed") + "\n")}) << "an empty detail leaves an empty line";
    EXPECT_EQ(s->step(), 0) << "the sheet stays as it was";
    EXPECT_EQ(s->selectedCount(), 3);

    // The settings cannot be read when the post starts: the wait goes and the failure is told.
    told.clear();
    waits.clear();
    // The date cannot be read, so this document does not replace the settings the state already
    // holds, and the button stays open. publish() reads the settings anew and meets the failure
    // there.
    await(world.db().doc("social_commerce/B1").set(docdb::Map{{"facebook_page_id", "page-1"}, {"last_meta_sync_at", "not a date"}}));
    settlePosted();
    ASSERT_TRUE(s->canPublish()) << "the last readable settings stay";
    await(s->publish());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.front().startsWith(error(T("social_facebook_carousel_publish_failed") + "\n"))) << told.front().toStdString();
    // The start of the text is already checked; being longer than that start shows the failure's
    // own text was added after the line break.
    EXPECT_GT(told.front().size(), error(T("social_facebook_carousel_publish_failed") + "\n").size()) << "with the failure's text";
    EXPECT_EQ(waits, (QList<bool>{true, false}));
    EXPECT_FALSE(s->publishing());
}

TEST_F(ComposerStateTest, AShopWithoutIdHasNothingToPostTo) {
    Boutique noId = shop();
    noId.id.clear();
    // Built by hand, since open() uses the shop with its id. The products are eligible and p1 is
    // given, so an empty selection shows that start() stopped for the missing id before choosing
    // anything.
    FacebookCarouselComposerState s({meta.carousel(), settings, &share, {}}, {noId, withPictures(3), {"p1"}, {}});
    await(s.start());
    EXPECT_FALSE(s.initialised());
    EXPECT_EQ(s.selectedCount(), 0);
    EXPECT_FALSE(s.canPublish());
}

TEST_F(ComposerStateTest, WithoutProductsThePublishedOnesAreRead) {
    // A product read from the database belongs to the shop through its category, which names the
    // shop B1 and its company E1; publie_en_ligne marks it as published.
    await(world.db().doc("produits/r1").set(docdb::Map{{"nom", "Riz"}, {"prix_vente", 1000}, {"publie_en_ligne", true}, {"image", "https://img.test/r1.jpg"},
                                                      {"categorie", docdb::Map{{"id", "c1"}, {"boutique", docdb::Map{{"id", "B1"}, {"entreprise", docdb::Map{{"id", "E1"}}}}}}}}));
    await(world.db().doc("produits/r2").set(docdb::Map{{"nom", "Huile"}, {"prix_vente", 1000}, {"publie_en_ligne", true}, {"image", "https://img.test/r2.jpg"},
                                                      {"categorie", docdb::Map{{"id", "c1"}, {"boutique", docdb::Map{{"id", "B1"}, {"entreprise", docdb::Map{{"id", "E1"}}}}}}}}));
    // With nullopt the two stored products are read during start(). The lone id r2 then leads to
    // the automatic choice, which takes both.
    auto s = open(std::nullopt, {"r2"});
    EXPECT_FALSE(s->loading());
    EXPECT_EQ(s->products().size(), 2u);
    EXPECT_EQ(s->selectedCount(), 2);
}

}  // namespace
