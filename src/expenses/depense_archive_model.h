#pragma once

#include "expenses/depense.h"

#include <QAbstractListModel>

#include <vector>

// An archive's movements held in memory, with the live list's roles (DepenseRows), so that the
// same delegates draw both; an archive offers no action.
class DepenseArchiveModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit DepenseArchiveModel(QString currency, QObject* parent = nullptr)
        : QAbstractListModel(parent), currency_(std::move(currency)) {}
    void setRows(std::vector<Depense> rows);
    void setCurrency(const QString& currency) { currency_ = currency; }
    const std::vector<Depense>& rows() const { return rows_; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QString currency_;
    std::vector<Depense> rows_;
};
