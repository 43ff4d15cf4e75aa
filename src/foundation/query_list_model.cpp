#include "foundation/query_list_model.h"

#include "foundation/firestore_index_debug.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>

Q_LOGGING_CATEGORY(lcQueryListModel, "dorvik.querylistmodel")

using docdb::DocumentChange;
using docdb::DocumentSnapshot;

namespace {

QVariant defaultFormat(const DocumentSnapshot& doc, int role) {
    return role == Qt::DisplayRole ? QVariant(doc.id()) : QVariant();
}

}  // namespace

QueryListModel::QueryListModel(docdb::Query query, Formatter formatter, int pageSize, QObject* parent)
    : QAbstractListModel(parent),
      query_(std::move(query)),
      formatter_(formatter ? std::move(formatter) : Formatter(defaultFormat)),
      pageSize_(qMax(1, pageSize)),
      cap_(query_.spec().limit) {
    limit_ = firstPage();
    burstLeft_ = kBurstPages;
    listen();
}

QueryListModel::~QueryListModel() { registration_.remove(); }

void QueryListModel::listen() {
    registration_.remove();
    // A callback of a listener replaced or of a model destroyed meanwhile must do nothing,
    // whatever client sits under the query.
    auto token = std::make_shared<char>();
    token_ = token;
    const std::weak_ptr<char> alive = token;
    docdb::QuerySpec spec = query_.spec();
    spec.limit = limit_;
    fresh_ = true;
    waiting_ = true;
    registration_ = docdb::Query(query_.client(), std::move(spec))
                        .addSnapshotListener(
                            [this, alive](const docdb::QuerySnapshot& s) {
                                if (alive.lock()) applySnapshot(s);
                            },
                            [this, alive](const docdb::Error& e) {
                                if (alive.lock()) onError(e);
                            });
}

void QueryListModel::onError(const docdb::Error& e) {
    if (stale_) dropStaleRows();
    fetching_ = false;
    waiting_ = false;
    failed_ = true;
    errorCode_ = e.code();
    errorMessage_ = e.message();
    // A missing index gets the banner with the link that creates it.
    if (FirestoreIndexDebug::isIndexError(&e)) FirestoreIndexDebug::logError(&e, QStringLiteral("list ") + query_.spec().collectionPath);
    else qCWarning(lcQueryListModel) << "live query ended:" << e.toString();
    emit failed(e.code(), e.message());
    updateStatus();
}

std::vector<DocumentSnapshot> QueryListModel::passing() const {
    std::vector<DocumentSnapshot> out;
    out.reserve(held_.size());
    for (const auto& d : held_)
        if (test_(d)) out.push_back(d);
    return out;
}

int QueryListModel::wantedRows() const { return wantedRows_.value_or(pageSize_); }

void QueryListModel::setWantedRows(int rows) {
    if (wantedRows_ == rows) return;
    wantedRows_ = qMax(1, rows);
    startBurst();
}

void QueryListModel::fitFirstPage(int shownRows) {
    // Only a first page still to answer; a larger one replaces a listener that has told nothing.
    if (!waiting_ || fetching_ || failed_ || limit_ > shownRows || (cap_ && limit_ >= *cap_)) return;
    limit_ = (qint64(shownRows) / pageSize_ + 1) * pageSize_;
    if (cap_) limit_ = qMin(limit_, *cap_);
    listen();
}

void QueryListModel::setLocalTest(LocalTest test) {
    if (!test_ && !test) return;
    if (!test_) held_ = rows_;
    test_ = std::move(test);
    if (test_) {
        reconcile(passing());
    } else {
        reconcile(held_);
        held_.clear();
    }
    startBurst();
}

void QueryListModel::retest() {
    if (!test_) return;
    reconcile(passing());
    keepFilling();
    updateStatus();
}

bool QueryListModel::exhausted() const {
    if (!loaded_ || waiting_ || failed_) return false;
    if (cap_ && limit_ >= *cap_) return true;
    return heldCount_ < limit_;
}

QueryListModel::Status QueryListModel::status() const {
    if (failed_) return Status::failed;
    if (!loaded_ || !rows_.empty()) return loaded_ ? Status::ready : Status::loading;
    // Nothing shown: pages still to come may hold a match.
    return exhausted() ? Status::empty : Status::loading;
}

void QueryListModel::updateStatus() {
    const Status now = status();
    if (now == lastStatus_) return;
    lastStatus_ = now;
    emit statusChanged();
}

void QueryListModel::startBurst() {
    burstLeft_ = kBurstPages;
    keepFilling();
    updateStatus();
}

// Asking for a page replaces the listener, which must not happen inside its own callback, and
// only once the current limit's result is in: the next page is asked from the event loop.
void QueryListModel::keepFilling() {
    if (!test_ || fillQueued_ || waiting_ || failed_ || (burstLeft_ <= 0 && !unboundedBursts_)) return;
    if (int(rows_.size()) >= wantedRows() || exhausted()) return;
    fillQueued_ = true;
    QMetaObject::invokeMethod(this, &QueryListModel::fillStep, Qt::QueuedConnection);
}

void QueryListModel::fillStep() {
    fillQueued_ = false;
    if (!test_ || waiting_ || failed_ || (burstLeft_ <= 0 && !unboundedBursts_)) return;
    if (int(rows_.size()) >= wantedRows() || !canFetchMore(QModelIndex())) return;
    --burstLeft_;
    askNextPage();
}

void QueryListModel::askNextPage() {
    limit_ += pageSize_;
    if (cap_) limit_ = qMin(limit_, *cap_);
    fetching_ = true;
    listen();
}

qint64 QueryListModel::firstPage() const { return cap_ ? qMin<qint64>(pageSize_, *cap_) : pageSize_; }

void QueryListModel::relisten() {
    fetching_ = false;
    failed_ = false;
    errorCode_.clear();
    errorMessage_.clear();
    burstLeft_ = kBurstPages;
    listen();
    updateStatus();
}

void QueryListModel::setQuery(docdb::Query query) {
    registration_.remove();
    // The rows stay until the new query answers, so that no empty frame shows between two
    // results; its first snapshot brings them to it with row signals.
    stale_ = !rows_.empty();
    query_ = std::move(query);
    cap_ = query_.spec().limit;
    limit_ = firstPage();
    heldCount_ = 0;
    loaded_ = false;
    relisten();
}

void QueryListModel::dropStaleRows() {
    stale_ = false;
    beginResetModel();
    rows_.clear();
    held_.clear();
    endResetModel();
}

void QueryListModel::restart() {
    limit_ = firstPage();
    relisten();
}

void QueryListModel::retry() {
    if (failed_) relisten();
}

int QueryListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant QueryListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const DocumentSnapshot& doc = rows_[size_t(index.row())];
    if (role == IdRole) return doc.id();
    if (role == PathRole) return doc.path();
    return formatter_(doc, role);
}

QHash<int, QByteArray> QueryListModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "id");
    names.insert(PathRole, "path");
    names.insert(SubtitleRole, "subtitle");
    names.insert(TrailingRole, "trailing");
    names.insert(BadgeRole, "badge");
    names.insert(BadgeColorRole, "badgeColor");
    return names;
}

bool QueryListModel::canFetchMore(const QModelIndex& parent) const {
    // A page that came back short holds everything there is.
    return !parent.isValid() && loaded_ && !waiting_ && !failed_ && !exhausted();
}

void QueryListModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    burstLeft_ = kBurstPages;
    askNextPage();
    updateStatus();
}

void QueryListModel::applySnapshot(const docdb::QuerySnapshot& snapshot) {
    const bool first = fresh_;
    fresh_ = false;
    stale_ = false;
    fetching_ = false;
    waiting_ = false;
    failed_ = false;
    heldCount_ = qint64(snapshot.docs().size());
    if (test_) {
        // The shown rows are a subset of the documents: follow it with the fewest row signals.
        held_ = snapshot.docs();
        reconcile(passing());
    } else if (first) {
        // A new listener's first snapshot lists every document as added; the rows held already
        // show most of them, so bring them to it instead of starting over.
        reconcile(snapshot.docs());
    } else if (!applyChanges(snapshot.docChanges()) || rows_.size() != snapshot.docs().size()) {
        // Changes that do not fit the rows held would leave the list wrong: follow the
        // documents instead, still with row signals.
        qCWarning(lcQueryListModel) << "document changes do not fit the list; following the snapshot";
        reconcile(snapshot.docs());
    }
    if (!loaded_) {
        loaded_ = true;
        emit loaded();
    }
    keepFilling();
    if (!first) emit documentsChanged();
    emit snapshotApplied();
    updateStatus();
}

bool QueryListModel::applyChanges(const std::vector<DocumentChange>& changes) {
    const auto samePath = [this](int row, const DocumentSnapshot& d) {
        return row >= 0 && row < int(rows_.size()) && rows_[size_t(row)].path() == d.path();
    };
    size_t i = 0;
    while (i < changes.size()) {
        const DocumentChange& c = changes[i];
        switch (c.type) {
        case DocumentChange::Type::Added: {
            if (c.newIndex < 0 || c.newIndex > int(rows_.size())) return false;
            // Consecutive additions land in one insertion.
            size_t end = i + 1;
            while (end < changes.size() && changes[end].type == DocumentChange::Type::Added &&
                   changes[end].newIndex == changes[end - 1].newIndex + 1)
                ++end;
            const int at = c.newIndex;
            beginInsertRows(QModelIndex(), at, at + int(end - i) - 1);
            std::vector<DocumentSnapshot> added;
            added.reserve(end - i);
            for (size_t k = i; k < end; ++k) added.push_back(changes[k].document);
            rows_.insert(rows_.begin() + at, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
            endInsertRows();
            i = end;
            break;
        }
        case DocumentChange::Type::Removed: {
            if (!samePath(c.oldIndex, c.document)) return false;
            // Removals one after another at the same index take out a block of rows.
            size_t end = i + 1;
            while (end < changes.size() && changes[end].type == DocumentChange::Type::Removed &&
                   changes[end].oldIndex == c.oldIndex && samePath(c.oldIndex + int(end - i), changes[end].document))
                ++end;
            const int at = c.oldIndex;
            const int count = int(end - i);
            beginRemoveRows(QModelIndex(), at, at + count - 1);
            rows_.erase(rows_.begin() + at, rows_.begin() + at + count);
            endRemoveRows();
            i = end;
            break;
        }
        case DocumentChange::Type::Modified: {
            if (!samePath(c.oldIndex, c.document) || c.newIndex < 0 || c.newIndex >= int(rows_.size())) return false;
            moveRow(c.oldIndex, c.newIndex);
            replaceRow(c.newIndex, c.document);
            ++i;
            break;
        }
        }
    }
    return true;
}

void QueryListModel::moveRow(int from, int to) {
    if (from == to) return;
    // Qt's destination is the row before which the moved row lands, counted before the move.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    if (to > from) std::rotate(rows_.begin() + from, rows_.begin() + from + 1, rows_.begin() + to + 1);
    else std::rotate(rows_.begin() + to, rows_.begin() + from, rows_.begin() + from + 1);
    endMoveRows();
}

void QueryListModel::replaceRow(int row, const DocumentSnapshot& doc) {
    DocumentSnapshot& held = rows_[size_t(row)];
    const bool same = held.sameData(doc);
    held = doc;
    if (!same) emit dataChanged(index(row), index(row));
}

void QueryListModel::reconcile(const std::vector<DocumentSnapshot>& target) {
    // A first page into an empty list: one insertion, nothing to match.
    if (rows_.empty()) {
        if (target.empty()) return;
        beginInsertRows(QModelIndex(), 0, int(target.size()) - 1);
        rows_ = target;
        endInsertRows();
        return;
    }
    QSet<QString> wanted;
    wanted.reserve(qsizetype(target.size()));
    for (const auto& d : target) wanted.insert(d.path());
    // Rows gone from the result, a block at a time from the end.
    for (int r = int(rows_.size()) - 1; r >= 0;) {
        if (wanted.contains(rows_[size_t(r)].path())) {
            --r;
            continue;
        }
        int first = r;
        while (first > 0 && !wanted.contains(rows_[size_t(first - 1)].path())) --first;
        beginRemoveRows(QModelIndex(), first, r);
        rows_.erase(rows_.begin() + first, rows_.begin() + r + 1);
        endRemoveRows();
        r = first - 1;
    }
    QSet<QString> held;
    held.reserve(qsizetype(rows_.size()));
    for (const auto& d : rows_) held.insert(d.path());
    // Then row by row in the result's order: keep, move up, or insert a block of new rows.
    for (size_t i = 0; i < target.size();) {
        const DocumentSnapshot& want = target[i];
        if (i < rows_.size() && rows_[i].path() == want.path()) {
            replaceRow(int(i), want);
            ++i;
            continue;
        }
        if (held.contains(want.path())) {
            size_t from = i + 1;
            while (rows_[from].path() != want.path()) ++from;
            moveRow(int(from), int(i));
            replaceRow(int(i), want);
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < target.size() && !held.contains(target[end].path())) ++end;
        beginInsertRows(QModelIndex(), int(i), int(end) - 1);
        rows_.insert(rows_.begin() + qsizetype(i), target.begin() + qsizetype(i), target.begin() + qsizetype(end));
        endInsertRows();
        i = end;
    }
}
