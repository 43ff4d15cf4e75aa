#pragma once

#include "docdb/database.h"
#include "stock/transfert_boutique.h"

#include <QAbstractListModel>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

// One live list of a shop's transfers made of the queries TransfertBoutique gives (received and
// sent, as the engine has no disjunction of fields): their answers merged newest first, a
// transfer to itself counted once. It is loaded once every query has answered; a query that
// fails gives its error until it answers again.
class TransfertLiveList : public QObject {
    Q_OBJECT
public:
    explicit TransfertLiveList(std::vector<docdb::Query> queries, QObject* parent = nullptr);
    ~TransfertLiveList() override;

    bool loaded() const;
    const std::optional<QString>& error() const { return error_; }
    const std::vector<TransfertBoutique>& transferts() const { return merged_; }

signals:
    void changed();

private:
    void merge();

    struct Part {
        bool answered = false;
        std::optional<QString> error;
        std::vector<TransfertBoutique> rows;
    };
    std::vector<Part> parts_;
    std::vector<TransfertBoutique> merged_;
    std::optional<QString> error_;
    std::vector<docdb::ListenerRegistration> listeners_;
};

// A live list as rows, narrowed by a search on either shop's name (any case, anywhere).
class TransfertListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Each row reads as its card's title for the shop the page is open for.
    TransfertListModel(TransfertLiveList& source, QString boutiqueId, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const TransfertBoutique& at(int row) const { return rows_[size_t(row)]; }
    const TransfertLiveList& source() const { return source_; }

    void setSearch(const QString& text);
    static bool matches(const TransfertBoutique& t, const QString& search);

private:
    void refill();

    TransfertLiveList& source_;
    QString boutiqueId_;
    QString search_;
    std::vector<TransfertBoutique> rows_;
};
