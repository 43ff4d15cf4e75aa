#pragma once

#include <QString>
#include <QStringList>

// What a person reads for an order payment's stored "methode": the method in the screen's
// language. The stored text never changes (filters, reports and older tills match on it);
// a method outside the table shows as it was stored.
namespace PaiementLabels {

QString methodLabel(const QString& stored);
// The labels of an order's methods, joined by ", ".
QString methodLabels(const QStringList& stored);

}  // namespace PaiementLabels
