#pragma once

#include "docdb/database.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <vector>

// The product list's pending-transfer indicator: the shop's transfers waiting for an answer,
// followed by their small live queries while the page lives. A query that fails or has not
// answered counts none.
class TransfertIndicatorState : public QObject {
    Q_OBJECT
public:
    TransfertIndicatorState(const docdb::Database& db, const QString& boutiqueId, const QString& entrepriseId,
                            QObject* parent = nullptr);
    ~TransfertIndicatorState() override;

    int count() const;

signals:
    void changed();

private:
    std::vector<QSet<QString>> ids_;  // per query
    std::vector<docdb::ListenerRegistration> listeners_;
};
