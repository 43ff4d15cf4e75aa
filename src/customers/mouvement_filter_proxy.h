#pragma once

#include "foundation/query_list_model.h"
#include "orders/mouvement_compte_client.h"

#include <QSortFilterProxyModel>
#include <QString>

// What a movement's tile draws, read from the live list's rows.
namespace MouvementRows {
enum Role {
    DepotRole = QueryListModel::FirstAreaRole,  // bool: a deposit
    NoteRole,                                   // the note, empty when none
    UserRole,                                   // the recording user's name, empty when none
    BalanceAfterRole,                           // "solde_apres" as money text
};
// Title: the kind; subtitle: "dd/MM/yyyy · HH:mm"; trailing: "+" or "−" and the amount. The
// clock dates a movement stored without a readable date.
QueryListModel::Formatter formatter(const QString& currency, const platform::Clock& clock);
QString kindLabel(const MouvementCompteClient& m);
QString signedAmount(const MouvementCompteClient& m, const QString& currency);
// Whether the movement holds the search text (trimmed and lower-cased by the caller; empty
// keeps all): in its kind, "dd/MM/yyyy HH:mm", money text, note, user name or plain digits.
bool matches(const MouvementCompteClient& m, const QString& search, const QString& currency);
}  // namespace MouvementRows

enum class MouvementFilter { all, depot, retrait };

// The movements tab's rows: the kind chosen and the search typed, over every loaded movement.
class MouvementFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    MouvementFilterProxy(QueryListModel* source, QString currency, const platform::Clock& clock, QObject* parent = nullptr);
    void setCriteria(MouvementFilter filter, const QString& search);

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

private:
    QueryListModel* source_;
    QString currency_;
    const platform::Clock& clock_;
    MouvementFilter filter_ = MouvementFilter::all;
    QString search_;
};

// The first rows of the list, newest first: the summary's recent movements.
class FirstRowsProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    FirstRowsProxy(QAbstractItemModel* source, int rows, QObject* parent = nullptr);

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

private:
    int rows_;
};
