// The module page kit's model list: its loading, empty and error states, paging as the view
// scrolls, taps.
#include "docdb/database.h"
#include "docdb/local_client.h"
#include "foundation/query_list_model.h"
#include "ui/card_delegate.h"
#include "ui/model_status_view.h"
#include "ui/module_page_ui.h"
#include "support/faulty_client.h"
#include "support/test_util.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QListView>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The default argument is evaluated at the call, so settlePosted() is given the line of the test
// that drains, not this one.
void drain(std::source_location at = std::source_location::current()) { settlePosted(at); }

class ModelListTest : public ::testing::Test {
protected:
    // Members are built in order of declaration, and opening the database uses the clock, so the
    // clock must stay first.
    platform::SystemClock clock;
    docdb::Database db{docdb::LocalClient::openInMemory(clock)};
    // Writes the documents from up to, but not including, to in a single batch and waits for the
    // commit. Numbers are padded to three digits: add(0, 120) gives p000 to p119.
    void add(int from, int to) {
        docdb::WriteBatch batch = db.batch();
        for (int i = from; i < to; ++i)
            batch.set(db.doc(QStringLiteral("produits/p%1").arg(i, 3, 10, QLatin1Char('0'))), docdb::Map{{"n", i}});
        await(batch.commit());
    }
};

}  // namespace

TEST_F(ModelListTest, EmptyStateStandsInForAnEmptyListOnceLoaded) {
    QueryListModel model(db.collection("produits").orderBy("n"));
    auto* empty = ModulePageUi::emptyState("inventory_2", "Aucun produit");
    // The model is declared before the widget that shows it, so it is destroyed after it.
    std::unique_ptr<QWidget> w(ModulePageUi::modelList(&model, empty));
    auto* stack = qobject_cast<QStackedLayout*>(w->layout());
    ASSERT_TRUE(stack);
    EXPECT_NE(stack->currentWidget(), empty) << "not before the first snapshot";
    drain();
    EXPECT_EQ(stack->currentWidget(), empty);
    add(0, 1);
    drain();
    EXPECT_EQ(stack->currentWidget(), w->findChild<QListView*>("moduleList"));
    await(db.doc("produits/p000").remove());
    drain();
    EXPECT_EQ(stack->currentWidget(), empty);
}

TEST_F(ModelListTest, ScrollingToTheEndLoadsTheNextPageAndTapsGiveTheRow) {
    add(0, 120);
    // Pages hold 20 of the 120 documents, which leaves more to load after the first two.
    QueryListModel model(db.collection("produits").orderBy("n"), {}, 20);
    int tapped = -1;
    std::unique_ptr<QWidget> w(ModulePageUi::modelList(&model, nullptr, [&](int row) { tapped = row; }));
    w->resize(400, 600);
    w->show();
    drain();
    auto* view = w->findChild<QListView*>("moduleList");
    ASSERT_TRUE(view);
    EXPECT_EQ(model.rowCount(), 20) << "a screen shows fewer than a page";
    EXPECT_EQ(view->visualRect(model.index(0)).height(), CardDelegate::rowHeight());
    // Reaching the end of the scroll range is what asks for more. One jump adds one page, from 20
    // rows to 40.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    drain();
    EXPECT_EQ(model.rowCount(), 40);
    // Row 1 has to be back in sight before the click, since visualRect() is relative to the
    // viewport and would lie above it while scrolled down.
    view->scrollToTop();
    drain();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model.index(1)).center());
    EXPECT_EQ(tapped, 1);
}

// The list's place follows the model: the spinner, the error with its retry (and for a missing
// index the way to its link), the empty state from the screen's wording, the rows.
TEST_F(ModelListTest, TheLoadingErrorEmptyAndRowsFollowTheModelsStatus) {
    auto local = docdb::LocalClient::openInMemory(clock);
    auto faulty = std::make_shared<docdb::FaultyClient>(local, clock);
    docdb::Database fdb{faulty};
    // The refusal is set up before the model exists, so that its first listen meets it. It is
    // spent on that one, which is why the retry below succeeds and finds an empty collection.
    faulty->failWith(docdb::FaultyClient::Kind::Listen, docdb::Error(docdb::Code::PermissionDenied, "refused"), false, 1);
    QueryListModel model(fdb.collection("commandes").orderBy("n"));
    ListStateTexts texts;
    texts.emptyTitle = QStringLiteral("Aucune commande");
    std::unique_ptr<QWidget> w(ModulePageUi::modelList(&model, texts));
    auto* states = qobject_cast<ModelStatusView*>(w.get());
    ASSERT_TRUE(states);
    w->resize(400, 600);
    w->show();
    EXPECT_EQ(states->shown(), ModelStatusView::Shown::loading);
    drain();
    ASSERT_EQ(states->shown(), ModelStatusView::Shown::error);
    EXPECT_TRUE(states->retryButton()->isVisible());
    EXPECT_FALSE(states->indexButton()->isVisible()) << "a refusal is no missing index";

    QTest::mouseClick(states->retryButton(), Qt::LeftButton);
    drain();
    ASSERT_EQ(states->shown(), ModelStatusView::Shown::empty);
    QStringList shownTexts;
    // Labels of the other states may exist while hidden, so only visible ones count.
    for (auto* label : w->findChildren<QLabel*>())
        if (label->isVisible()) shownTexts << label->text();
    EXPECT_TRUE(shownTexts.contains("Aucune commande")) << shownTexts.join(" | ").toStdString();

    await(fdb.doc("commandes/c1").set(docdb::Map{{"n", 1}}));
    drain();
    EXPECT_EQ(states->shown(), ModelStatusView::Shown::content);
    EXPECT_TRUE(w->findChild<QListView*>("moduleList")->isVisible());

    // With statut alone declared as indexed, the ordering by n has no index. The running query is
    // not enough to show this, so the model is restarted and the new listen fails, this time with
    // the index button.
    local->declareIndexedFields("commandes", {"statut"});
    model.restart();
    drain();
    ASSERT_EQ(states->shown(), ModelStatusView::Shown::error);
    EXPECT_TRUE(states->indexButton()->isVisible());
}

// Once the model stopped reading by itself with nothing shown, the person may read on.
TEST_F(ModelListTest, NothingShownAfterABurstOffersToReadOn) {
    add(0, 200);
    QueryListModel model(db.collection("produits").orderBy("n"), {}, 5);
    // The test runs on documents already read, so p000 to p099 are fetched and then dropped:
    // twenty pages of 5 without a row to show.
    model.setLocalTest([](const docdb::DocumentSnapshot& d) { return d.data().value("n").toInt() >= 100; });
    std::unique_ptr<QWidget> w(ModulePageUi::modelList(&model, ListStateTexts{}));
    auto* states = qobject_cast<ModelStatusView*>(w.get());
    w->resize(400, 600);
    w->show();
    ASSERT_TRUE(waitUntil([&] { return model.isLoaded() && !model.fetching(); }, "the first page"));
    EXPECT_EQ(states->shown(), ModelStatusView::Shown::loading);
    ASSERT_TRUE(states->moreButton()->isVisible());
    // The limit is noted before the click because the model is already idle; waiting on fetching()
    // alone could succeed before the new read began.
    const qint64 limit = model.limit();
    QTest::mouseClick(states->moreButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !model.fetching() && model.limit() > limit; }, "the next page"));
    EXPECT_TRUE(waitUntil([&] { return states->shown() == ModelStatusView::Shown::content; }, "the content shown"));
    EXPECT_EQ(states->shown(), ModelStatusView::Shown::content);
    // Dropped documents take no row, so row 0 is the first that passes, n = 100.
    EXPECT_EQ(model.index(0).data(QueryListModel::IdRole).toString(), "p100");
}
