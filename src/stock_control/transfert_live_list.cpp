/*
 * Joins the answers of several live queries into one list and feeds it to Qt views. Each listener
 * writes only to its own entry in parts_, then merge() rebuilds merged_ from all the entries and
 * emits changed. TransfertListModel answers that signal by copying the transfers that match its
 * search into rows_. The model keeps a reference to the list, so the list must outlive it.
 */
#include "stock_control/transfert_live_list.h"

#include "session/boutique_keys.h"
#include "stock_control/transfert_presentation.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

TransfertLiveList::TransfertLiveList(std::vector<docdb::Query> queries, QObject* parent) : QObject(parent) {
    // Sized before the first listener is added, because the callbacks index into it. With no
    // queries the vector is empty and loaded() is true at once.
    parts_.resize(queries.size());
    QPointer<TransfertLiveList> self(this);
    for (size_t i = 0; i < queries.size(); ++i) {
        listeners_.push_back(queries[i].addSnapshotListener(
            [self, i](const docdb::QuerySnapshot& snap) {
                if (!self) return;
                Part& p = self->parts_[i];
                p.answered = true;
                p.error.reset();
                p.rows = TransfertBoutique::fromSnapshot(snap);
                self->merge();
            },
            [self, i](const docdb::Error& e) {
                if (!self) return;
                // Rows and the answered flag are left alone, so a query that fails after answering
                // keeps its last rows in the list beside the error.
                self->parts_[i].error = e.toString();
                self->merge();
            }));
    }
}

TransfertLiveList::~TransfertLiveList() {
    for (auto& l : listeners_) l.remove();
}

bool TransfertLiveList::loaded() const {
    return std::all_of(parts_.begin(), parts_.end(), [](const Part& p) { return p.answered; });
}

void TransfertLiveList::merge() {
    error_.reset();
    // The first entry holding an id supplies its row; later ones with the same id are dropped.
    QSet<QString> seen;
    merged_.clear();
    for (const Part& p : parts_) {
        // When several queries have failed, the error kept is that of the first in query order.
        if (p.error && !error_) error_ = p.error;
        for (const TransfertBoutique& t : p.rows)
            if (!seen.contains(t.id)) {
                seen.insert(t.id);
                merged_.push_back(t);
            }
    }
    // The stored date text sorts in time order.
    std::stable_sort(merged_.begin(), merged_.end(), [](const TransfertBoutique& a, const TransfertBoutique& b) { return a.date > b.date; });
    emit changed();
}

TransfertListModel::TransfertListModel(TransfertLiveList& source, QString boutiqueId, QObject* parent)
    : QAbstractListModel(parent), source_(source), boutiqueId_(std::move(boutiqueId)) {
    connect(&source_, &TransfertLiveList::changed, this, &TransfertListModel::refill);
    refill();
}

int TransfertListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant TransfertListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    if (role == Qt::DisplayRole) return TransfertPresentation::titre(rows_[size_t(index.row())], boutiqueId_);
    return {};
}

bool TransfertListModel::matches(const TransfertBoutique& t, const QString& search) {
    if (search.isEmpty()) return true;
    // Both sides are lowered, so "nord" finds "Boutique Nord" as source or as destination.
    const QString needle = search.toLower();
    return t.boutiqueSrc.value(BoutiqueKeys::nom).toString().toLower().contains(needle) ||
           t.boutiqueDest.value(BoutiqueKeys::nom).toString().toLower().contains(needle);
}

void TransfertListModel::setSearch(const QString& text) {
    if (text == search_) return;
    search_ = text;
    refill();
}

void TransfertListModel::refill() {
    // The rows are rebuilt whole under a model reset, so indexes held by a view and references
    // taken from at() do not survive it.
    beginResetModel();
    rows_.clear();
    for (const TransfertBoutique& t : source_.transferts())
        if (matches(t, search_)) rows_.push_back(t);
    endResetModel();
}
