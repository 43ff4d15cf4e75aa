#pragma once

#include "docdb/database.h"

#include <QAbstractListModel>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A list model over a live query: each snapshot's document changes become the model's row
// signals (inserted, removed, moved, changed), so a view keeps its scroll position and
// selection and only repaints what moved. Long lists are paged: the query runs with a limit
// that fetchMore() raises a page at a time, which views call as the user scrolls down.
class QueryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // What a card draws: the title is Qt::DisplayRole.
    enum Role {
        IdRole = Qt::UserRole + 1,  // the document id
        PathRole,                   // the document path
        SubtitleRole,
        TrailingRole,               // the right-hand value (an amount, a quantity)
        BadgeRole,                  // a short status text
        BadgeColorRole,             // its QColor
        FirstAreaRole = Qt::UserRole + 64,  // an area's own roles start here
    };

    // The value of one role for one document; an invalid QVariant when the row has none.
    using Formatter = std::function<QVariant(const docdb::DocumentSnapshot& doc, int role)>;

    static constexpr int kDefaultPageSize = 100;

    // Starts listening at once. A limit already on the query caps the paging.
    explicit QueryListModel(docdb::Query query, Formatter formatter = {}, int pageSize = kDefaultPageSize,
                            QObject* parent = nullptr);
    ~QueryListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    const docdb::DocumentSnapshot& document(int row) const { return rows_.at(size_t(row)); }
    // The first snapshot of the current page has arrived.
    bool isLoaded() const { return loaded_; }
    // The limit the query runs with now.
    qint64 limit() const { return limit_; }
    // A further page has been asked for and has not arrived yet.
    bool fetching() const { return fetching_; }

    // Applies one snapshot of the query: its changes when they fit the rows held, else the
    // rows are brought to the snapshot's documents with the fewest row signals. The listener
    // calls it; public so that another feed (and the benchmark) can drive the model.
    void applySnapshot(const docdb::QuerySnapshot& snapshot);

signals:
    void loaded();
    // Each snapshot applied, whether or not it changed a row (a page may bring nothing new).
    void snapshotApplied();
    // The listener ended with an error; the rows stay as they were.
    void failed(const QString& code, const QString& message);

private:
    void listen();
    bool applyChanges(const std::vector<docdb::DocumentChange>& changes);
    void reconcile(const std::vector<docdb::DocumentSnapshot>& target);
    void replaceRow(int row, const docdb::DocumentSnapshot& doc);
    void moveRow(int from, int to);

    docdb::Query query_;
    Formatter formatter_;
    int pageSize_;
    std::optional<qint64> cap_;
    qint64 limit_ = 0;
    docdb::ListenerRegistration registration_;
    std::shared_ptr<char> token_;  // the current listener's: its callbacks hold it weakly
    std::vector<docdb::DocumentSnapshot> rows_;
    bool fresh_ = true;    // the next snapshot is a new listener's first
    bool loaded_ = false;
    bool fetching_ = false;
};
