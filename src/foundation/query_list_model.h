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
// A local test hides the documents it refuses (what the query cannot filter on); the model then
// asks the further pages itself until the view is filled, so a match far down still shows.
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
        LeadingIconRole,            // a glyph's name, drawn on a square tinted with the accent
        AccentColorRole,            // QColor: the glyph's and the title's, the border's at 28 %
        DetailRole,                 // a third line, under the subtitle
        TrailingIconRole,           // a small grey glyph at the right
        MenuRole,                   // bool: a three-dot button at the right
        DetailColorRole,            // QColor of the third line (an error's red); none: slate
        FirstAreaRole = Qt::UserRole + 64,  // an area's own roles start here
    };

    // The value of one role for one document; an invalid QVariant when the row has none.
    using Formatter = std::function<QVariant(const docdb::DocumentSnapshot& doc, int role)>;

    // Whether a document held is shown.
    using LocalTest = std::function<bool(const docdb::DocumentSnapshot&)>;

    enum class Status {
        loading,  // no result yet, or nothing shown while further pages may hold a match
        ready,
        empty,    // the query is exhausted with nothing shown
        failed,
    };

    static constexpr int kDefaultPageSize = 100;
    // The pages the model asks by itself in one burst, which starts at each fetchMore(), restart
    // or change of test: a test that refuses everything does not read the whole collection.
    static constexpr int kBurstPages = 10;

    // Starts listening at once. A limit already on the query caps the paging.
    explicit QueryListModel(docdb::Query query, Formatter formatter = {}, int pageSize = kDefaultPageSize,
                            QObject* parent = nullptr);
    ~QueryListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The shown rows only.
    const docdb::DocumentSnapshot& document(int row) const { return rows_.at(size_t(row)); }
    // The first snapshot of the current page has arrived.
    bool isLoaded() const { return loaded_; }
    // The limit the query runs with now.
    qint64 limit() const { return limit_; }
    // The documents of the last result, shown or refused by the local test: an empty list
    // whose query holds documents is not an empty query.
    qint64 heldCount() const { return heldCount_; }
    // A further page has been asked for, or is about to be, and has not arrived yet.
    bool fetching() const { return fetching_ || fillQueued_; }
    // The current query has not answered yet, or a page it asked for is on its way (a failed
    // query answers nothing more): work behind the list waits while it is so.
    bool answering() const { return !failed_ && (waiting_ || fetching()); }

    // Rows failing the test are held but not shown. With a test, the model asks further pages by
    // itself until wantedRows() rows are shown or the query is exhausted, at most kBurstPages
    // pages per burst. Setting it tests the documents held again, without a new query.
    void setLocalTest(LocalTest test);
    // What the test reads has changed: the documents held are tested again, within the current
    // burst (an answer arriving for each row must not start a burst of its own).
    void retest();
    // The rows that fill the view; the page size unless set.
    void setWantedRows(int rows);
    int wantedRows() const;
    // The rows a view shows at once, a cut one counted. Told before the first page has answered,
    // a first page the view would show whole is asked at the pages past them instead: the view
    // asks no second page before it is full. The same rows show; more are held.
    void fitFirstPage(int shownRows);
    // For a view that cannot be scrolled while it is not full (no scroll would ask the next
    // burst): the pages come until the view is filled or the query runs out.
    void setUnboundedBursts(bool on) { unboundedBursts_ = on; }

    Status status() const;
    // The last result was shorter than the limit, or the limit reached the query's own.
    bool exhausted() const;
    // The last listener's error; empty unless status() is failed.
    QString errorCode() const { return errorCode_; }
    QString errorMessage() const { return errorMessage_; }

    // Another query: the list starts over from its first page, as a new list.
    void setQuery(docdb::Query query);
    // The same query from its first page; the rows held stay until its result arrives.
    void restart();
    // After failed(): listens again at the same limit.
    void retry();

    // Applies one snapshot of the query: its changes when they fit the rows held, else the
    // rows are brought to the snapshot's documents with the fewest row signals. The listener
    // calls it; public so that another feed (and the benchmark) can drive the model.
    void applySnapshot(const docdb::QuerySnapshot& snapshot);

signals:
    void loaded();
    // Each snapshot applied, whether or not it changed a row (a page may bring nothing new).
    void snapshotApplied();
    // A snapshot that is not the answer to a query or a page asked for: the documents followed
    // changed (a write of this device or of another one). Emitted before snapshotApplied.
    void documentsChanged();
    // The listener ended with an error; the rows stay as they were.
    void failed(const QString& code, const QString& message);
    void statusChanged();

private:
    void dropStaleRows();
    void listen();
    void onError(const docdb::Error& e);
    std::vector<docdb::DocumentSnapshot> passing() const;
    void startBurst();
    void keepFilling();
    void fillStep();
    void askNextPage();
    qint64 firstPage() const;
    // Listens again from limit_, the error cleared and a new burst.
    void relisten();
    void updateStatus();
    bool applyChanges(const std::vector<docdb::DocumentChange>& changes);
    void reconcile(const std::vector<docdb::DocumentSnapshot>& target);
    void replaceRow(int row, const docdb::DocumentSnapshot& doc);
    void moveRow(int from, int to);

    docdb::Query query_;
    Formatter formatter_;
    LocalTest test_;
    std::optional<int> wantedRows_;
    QString errorCode_;
    QString errorMessage_;
    int pageSize_;
    std::optional<qint64> cap_;
    qint64 limit_ = 0;
    docdb::ListenerRegistration registration_;
    std::shared_ptr<char> token_;  // the current listener's: its callbacks hold it weakly
    std::vector<docdb::DocumentSnapshot> rows_;  // the shown rows
    // With a test, every document of the last result; without one the rows are those.
    std::vector<docdb::DocumentSnapshot> held_;
    qint64 heldCount_ = 0;  // the documents of the last result
    bool fresh_ = true;    // the next snapshot is a new listener's first
    bool stale_ = false;   // the rows shown are the previous query's, until the new one answers
    bool loaded_ = false;
    bool fetching_ = false;
    bool waiting_ = false;  // the current listener has given no result yet
    bool failed_ = false;
    bool fillQueued_ = false;
    int burstLeft_ = 0;
    bool unboundedBursts_ = false;
    Status lastStatus_ = Status::loading;
};
