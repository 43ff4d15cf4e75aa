#pragma once

#include "docdb/database.h"
#include "session/boutique.h"

#include <QDate>
#include <QObject>

#include <optional>

// The day's expenses of a shop as the dashboard's top card shows them, followed live: the
// amounts of its expenses that were not cancelled. Cash entries bring money in and are left out.
// One listener for the shop and day followed; following another replaces it.
class DashboardExpenseFigure : public QObject {
    Q_OBJECT
public:
    explicit DashboardExpenseFigure(docdb::Database db, QObject* parent = nullptr);
    ~DashboardExpenseFigure() override;

    // None: nothing followed (the figure is then unknown).
    void follow(const std::optional<Boutique>& shop, QDate day);
    // None before the first delivery and after a failure of the query.
    const std::optional<qint64>& total() const { return total_; }
    int listenerStarts() const { return starts_; }

signals:
    void changed();

private:
    void stop();

    docdb::Database db_;
    QString shopId_;
    QDate day_;
    docdb::ListenerRegistration listener_;
    std::optional<qint64> total_;
    int starts_ = 0;
};
