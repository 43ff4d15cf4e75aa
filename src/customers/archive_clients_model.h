#pragma once

#include "orders/customer.h"

#include <QAbstractListModel>

#include <optional>
#include <vector>

// A currency archive's customers as the list shows them, so that the table rows and the cards
// draw them as they draw the live list.
class ArchiveClientsModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ArchiveClientsModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void setClients(std::vector<Customer> clients);
    std::optional<Customer> customerAt(int row) const;

private:
    std::vector<Customer> clients_;
};
