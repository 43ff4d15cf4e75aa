// One document change applied to a 100,000-row list, as the query list model applies it
// (row signals), against the same change handled by a full reset of a model holding the
// same rows. With a view attached, the view's own work (layout, repaint) is counted too.
#include "docdb/database.h"
#include "docdb/local_client.h"
#include "foundation/money.h"
#include "foundation/query_list_model.h"
#include "ui/card_delegate.h"

#include <QApplication>
#include <QListView>

#include <benchmark/benchmark.h>

#include <memory>

using namespace docdb;

namespace {

constexpr int kRows = 100000;

QVariant format(const DocumentSnapshot& d, int role) {
    switch (role) {
    case Qt::DisplayRole: return d.get("nom").toString();
    case QueryListModel::SubtitleRole: return d.get("categorie").toString();
    case QueryListModel::TrailingRole: return Money::moneyFormat(d.get("prix"), QStringLiteral("GNF"));
    default: return {};
    }
}

DocumentSnapshot product(int i, int prix) {
    return DocumentSnapshot(QStringLiteral("produits/p%1").arg(i, 6, 10, QLatin1Char('0')),
                            Map{{"nom", QStringLiteral("Produit %1").arg(i, 6, 10, QLatin1Char('0'))},
                                {"categorie", i % 2 ? "Épicerie" : "Hygiène"},
                                {"prix", prix},
                                {"stock", i % 100},
                                {"boutique", "b1"}},
                            SnapshotMetadata{});
}

// Two states of the list and the one change leading from each to the other.
struct Toggle {
    QuerySnapshot forth, back;
};

std::vector<DocumentSnapshot> baseRows() {
    std::vector<DocumentSnapshot> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) rows.push_back(product(i, 1000 + i));
    return rows;
}

enum Kind { InPlace, Move, InsertRemove };
const char* kindName[] = {"in place", "move 60000 to 10", "insert then remove"};

Toggle toggle(Kind kind) {
    using T = DocumentChange::Type;
    const std::vector<DocumentSnapshot> a = baseRows();
    std::vector<DocumentSnapshot> b = a;
    const SnapshotMetadata meta;
    switch (kind) {
    case InPlace: {
        b[50000] = product(50000, 1);
        return {QuerySnapshot(b, {DocumentChange{T::Modified, b[50000], 50000, 50000}}, meta),
                QuerySnapshot(a, {DocumentChange{T::Modified, a[50000], 50000, 50000}}, meta)};
    }
    case Move: {
        const DocumentSnapshot moved = product(60000, 2);
        b.erase(b.begin() + 60000);
        b.insert(b.begin() + 10, moved);
        return {QuerySnapshot(b, {DocumentChange{T::Modified, moved, 60000, 10}}, meta),
                QuerySnapshot(a, {DocumentChange{T::Modified, a[60000], 10, 60000}}, meta)};
    }
    case InsertRemove: {
        const DocumentSnapshot added = product(kRows, 3);
        b.insert(b.begin() + 500, added);
        return {QuerySnapshot(b, {DocumentChange{T::Added, added, -1, 500}}, meta),
                QuerySnapshot(a, {DocumentChange{T::Removed, added, 500, -1}}, meta)};
    }
    }
    return {};
}

// What a list without row signals does: every change starts the list over.
class ResettingModel : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const DocumentSnapshot& d = rows_[size_t(index.row())];
        if (role == QueryListModel::IdRole) return d.id();
        return format(d, role);
    }
    void applySnapshot(const QuerySnapshot& s) {
        beginResetModel();
        rows_ = s.docs();
        endResetModel();
    }

private:
    std::vector<DocumentSnapshot> rows_;
};

// The views of a run, shown like a module page's list.
std::unique_ptr<QListView> viewOf(QAbstractItemModel* model) {
    auto view = std::make_unique<QListView>();
    view->setUniformItemSizes(true);
    view->setItemDelegate(new CardDelegate(view.get()));
    view->setModel(model);
    view->resize(1280, 800);
    view->show();
    view->scrollTo(model->index(20, 0));
    QApplication::processEvents();
    return view;
}

void settle(bool withView) {
    if (withView) QApplication::processEvents();
}

void BM_OneChange_RowSignals(benchmark::State& state) {
    const Kind kind = Kind(state.range(0));
    const bool withView = state.range(1) != 0;
    const Toggle t = toggle(kind);
    // An empty live query to start from; the rows then come as the first snapshot would. Its
    // limit is the whole list, so the view never asks for a page the empty query would answer.
    platform::SystemClock clock;
    Database db(LocalClient::openInMemory(clock));
    QueryListModel model(db.collection("vide").orderBy("nom").limit(kRows), format, kRows);
    QApplication::processEvents();
    model.applySnapshot(QuerySnapshot(t.back.docs(), [&] {
        std::vector<DocumentChange> all;
        for (int i = 0; i < kRows; ++i) all.push_back(DocumentChange{DocumentChange::Type::Added, t.back.docs()[size_t(i)], -1, i});
        return all;
    }(), SnapshotMetadata{}));
    std::unique_ptr<QListView> view = withView ? viewOf(&model) : nullptr;
    // Each change must reach the view as the row signals of one row.
    int rowsSignalled = 0;
    const auto count = [&](const QModelIndex&, int first, int last) { rowsSignalled += last - first + 1; };
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, count);
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, count);
    bool forth = true;
    for (auto _ : state) {
        model.applySnapshot(forth ? t.forth : t.back);
        settle(withView);
        forth = !forth;
    }
    if (model.rowCount() < kRows || rowsSignalled > state.iterations()) state.SkipWithError("more than one row changed");
    state.SetLabel(kindName[kind]);
}

void BM_OneChange_FullReset(benchmark::State& state) {
    const Kind kind = Kind(state.range(0));
    const bool withView = state.range(1) != 0;
    const Toggle t = toggle(kind);
    ResettingModel model;
    model.applySnapshot(t.back);
    std::unique_ptr<QListView> view = withView ? viewOf(&model) : nullptr;
    bool forth = true;
    for (auto _ : state) {
        model.applySnapshot(forth ? t.forth : t.back);
        settle(withView);
        forth = !forth;
    }
    state.SetLabel(kindName[kind]);
}

// The view's pass over the event loop with nothing changed: the floor under the view variants.
void BM_ViewIdle(benchmark::State& state) {
    const Toggle t = toggle(InPlace);
    ResettingModel model;
    model.applySnapshot(t.back);
    std::unique_ptr<QListView> view = viewOf(&model);
    for (auto _ : state) settle(true);
}

// range(0): the change (0 in place, 1 move, 2 insert then remove); range(1): 1 with a view.
BENCHMARK(BM_OneChange_RowSignals)->ArgsProduct({{InPlace, Move, InsertRemove}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneChange_FullReset)->ArgsProduct({{InPlace, Move, InsertRemove}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace
