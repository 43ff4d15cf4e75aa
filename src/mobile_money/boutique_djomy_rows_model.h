#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QString>

#include <vector>

// The rows of a shop's mobile-money payments or payouts as their table and cards show them,
// already written out, for the painted delegates; the screen's state fills it after each load
// and filter change.
class BoutiqueDjomyRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Row {
        QString date;       // DD/MM/YYYY HH:mm, empty when unknown
        QString amount;     // with its currency
        QString who;        // a payment's source, a payout's beneficiary
        QString reference;  // a payment's reference
        QString phone;
        QString provider;   // a payout's, "OM" when empty
        QString status;     // the chip's text
        QColor statusColor;
        QString error;      // a payout's error message
    };
    // Qt::DisplayRole is the amount.
    enum Role { DateRole = Qt::UserRole + 1, WhoRole, ReferenceRole, PhoneRole, ProviderRole, StatusRole, StatusColorRole, ErrorRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void setRows(std::vector<Row> rows);
    const std::vector<Row>& rows() const { return rows_; }

private:
    std::vector<Row> rows_;
};
