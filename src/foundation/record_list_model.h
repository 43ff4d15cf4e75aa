#pragma once

#include <QAbstractListModel>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Records held in memory (a list read once, such as an archive's) as a list model, so that the
// painted views draw them as they draw a live list. text gives a row's display text.
template <class Record>
class RecordListModel : public QAbstractListModel {
public:
    using Text = std::function<QString(const Record&)>;

    explicit RecordListModel(Text text, QObject* parent = nullptr) : QAbstractListModel(parent), text_(std::move(text)) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : int(records_.size()); }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
        if (!index.isValid() || index.row() >= int(records_.size())) return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return text_(records_[size_t(index.row())]);
        return {};
    }

    void setRecords(std::vector<Record> records) {
        beginResetModel();
        records_ = std::move(records);
        endResetModel();
    }
    const std::vector<Record>& records() const { return records_; }
    std::optional<Record> at(int row) const {
        if (row < 0 || row >= int(records_.size())) return std::nullopt;
        return records_[size_t(row)];
    }

private:
    Text text_;
    std::vector<Record> records_;
};
