// The module page kit's model list: empty state, paging as the view scrolls, taps.
#include "docdb/database.h"
#include "docdb/local_client.h"
#include "foundation/query_list_model.h"
#include "ui/card_delegate.h"
#include "ui/module_page_ui.h"
#include "support/test_util.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void drain() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

class ModelListTest : public ::testing::Test {
protected:
    docdb::Database db{docdb::LocalClient::openInMemory()};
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
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    drain();
    EXPECT_EQ(model.rowCount(), 40);
    view->scrollToTop();
    drain();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model.index(1)).center());
    EXPECT_EQ(tapped, 1);
}
