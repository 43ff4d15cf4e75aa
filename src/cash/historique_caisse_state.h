#pragma once

#include "cash/caisse.h"
#include "cash/currency_archive_support.h"
#include "session/boutique.h"

#include <QAbstractListModel>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

class QueryListModel;

// The sessions a history list shows: a live page of the shop's sessions, or an archive's,
// without those that hold no transaction (and, live, those a currency change archived).
// Rows carry the card roles of the list kit.
class CaisseListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The clock dates a live session's transaction stored without a readable time.
    explicit CaisseListModel(const platform::Clock& clock, QObject* parent = nullptr)
        : QAbstractListModel(parent), clock_(clock) {}
    // Live: follows the query's pages.
    void follow(QueryListModel* source);
    // Archive: a fixed list, kept only for the days of the range when one is given.
    void setSessions(std::vector<Caisse> sessions, const std::optional<std::pair<QDate, QDate>>& range);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    const Caisse& session(int row) const { return rows_.at(size_t(row)); }
    std::optional<int> rowOf(const QString& id) const;
    bool loaded() const;
    // The currency the cards' amounts are written in.
    void setCurrency(const QString& code) { currency_ = code; }

private:
    void rebuild();
    const platform::Clock& clock_;
    QPointer<QueryListModel> source_;
    std::vector<Caisse> rows_;
    QString currency_;
    bool fixed_ = false;
};

// The cash-session history of one shop, without widgets: the list by day with its date
// filter, the selected session, and the corrections the session's cashier or a manager of
// the enterprise may make. In archive mode the sessions come from one currency archive.
class HistoriqueCaisseState : public QObject {
    Q_OBJECT
public:
    static constexpr int pageSize = 15;

    // An archive's sessions are read by archiveRows (the archive area's reader).
    HistoriqueCaisseState(Boutique shop, CashDevice device, std::optional<QString> archiveId = {},
                          std::optional<QString> archiveCurrency = {},
                          CurrencyArchiveSupport::RowsLoader archiveRows = {}, QObject* parent = nullptr);
    ~HistoriqueCaisseState() override;

    const Boutique& shop() const { return shop_; }
    const CashDevice& device() const { return device_; }
    bool archiveMode() const { return archiveId_.has_value(); }
    bool loading() const { return loading_; }
    // Why the archive could not be read (translated); empty once read. The list is empty then.
    const QString& archiveError() const { return archiveError_; }
    // Reads the archive again after a failure.
    void retryArchive();
    CaisseListModel* sessions() const { return list_; }

    const std::optional<std::pair<QDate, QDate>>& range() const { return range_; }
    void setRange(std::optional<std::pair<QDate, QDate>> range);
    int activeFilters() const { return range_ ? 1 : 0; }
    bool filtersExpanded() const { return expanded_; }
    void toggleFilters();

    const std::optional<Caisse>& selected() const { return selected_; }
    void select(const Caisse& session);

    // The session's own cashier, or a user who manages the enterprise.
    bool canManage(const Caisse& session) const;
    bool canClose(const Caisse& session) const { return !archiveMode() && session.isOpen() && canManage(session); }
    bool canClearOpening(const Caisse& session) const { return canManage(session) && session.initialAmount > 0; }
    static bool showsClosing(const Caisse& session) { return session.closedAt && session.closingAmount; }
    bool canClearClosing(const Caisse& session) const { return showsClosing(session) && canManage(session); }

    QString moneyText(qint64 amount) const;
    // A movement drawn in red: a cancellation or nothing coming in.
    static bool isOutgoing(const PosTransaction& t);

    // Side panel only on a window that is no phone, at least 900 × 560.
    static bool splitView(QSize window, bool mobile) { return !mobile && window.width() >= 900 && window.height() >= 560; }
    static bool shortScreen(QSize window) { return window.height() < 720; }

    struct Outcome {
        bool ok = false;
        QString message;  // the success key's text, or the failure's text
    };
    // Each runs on the selected session, then re-reads its document and selects what is stored.
    QCoro::Task<Outcome> removeTransaction(PosTransaction transaction);
    QCoro::Task<Outcome> clearOpening();
    QCoro::Task<Outcome> clearClosing();
    // After the close modal closed a session: the list follows by itself, the selection is re-read.
    QCoro::Task<void> reread(QString id);

signals:
    void rangeChanged();
    void selectionChanged();
    void loadingChanged();
    void filtersToggled();

private:
    enum class Fix { Transaction, Opening, Closing };
    QCoro::Task<Outcome> correct(Fix fix, std::optional<PosTransaction> transaction);
    void startLive();
    QCoro::Task<void> loadArchive();
    QCoro::Task<void> readSelected(Caisse session);
    Boutique shop_;
    std::optional<QString> archiveId_;
    CurrencyArchiveSupport::RowsLoader archiveRows_;
    CashDevice device_;
    CaisseListModel* list_;
    QueryListModel* query_ = nullptr;
    std::vector<Caisse> archived_;
    QString archiveError_;
    std::optional<std::pair<QDate, QDate>> range_;
    std::optional<Caisse> selected_;
    bool expanded_ = false;
    bool loading_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
