#pragma once

#include "orders/customer.h"

#include <QAbstractListModel>
#include <QSet>

#include <vector>

// Customers as the campaign's cards draw them (QueryListModel's roles): the name, the phone,
// the address as a third line, and a check mark on those selected.
class SmsCampaignClientModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SmsCampaignClientModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void setClients(std::vector<Customer> clients);
    void setSelected(QSet<QString> ids);
    const std::vector<Customer>& clients() const { return clients_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<Customer> clients_;
    QSet<QString> selected_;
};
