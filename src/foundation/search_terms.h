#pragma once

#include "docdb/value.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The stored search prefixes ("search_terme"), the accent folding they share with the ticket
// printers, the earlier builds' order number and the clean-up of barcode lists.
namespace SearchTerms {

inline const QString searchTermeKey = QStringLiteral("search_terme");

// Every prefix of the whole text, then (unless commande) every prefix of each space-separated
// word; folded and lower-cased, duplicates kept, nothing trimmed.
QStringList setSearchParam(const QString& text, bool commande = false);
// Folds the French accented letters (à → a, œ → oe, É → E...); other characters stay.
QString replaceAccentedCharacters(const QString& text);
// The same, appended to out: a text folded piece by piece equals the whole folded, as no
// letter of the table spans two pieces cut between whole characters.
void appendWithoutAccents(QString& out, QStringView text);

// The order number of earlier builds: a draw of 0-9999 (at least two digits) followed by the
// local time "yyMMddHHmmss"; new numbers come from OrderNumbers.
QString orderNumberFrom(int randomValue, const QDateTime& at);

// Texts trimmed, blanks dropped, first appearance kept (case counts).
QStringList dedupeBarcodes(const docdb::Array& values);
QStringList dedupeBarcodes(const QStringList& values);

}  // namespace SearchTerms
