#pragma once

#include "docdb/value.h"
#include "pdf/pdf_layout.h"

#include <QByteArray>
#include <QString>

// Pieces the order documents share.
namespace DocumentBlocks {

// A stored field as printed: its text, a number written out, empty when missing.
QString field(const docdb::Map& map, const QString& key);
// Whether the map holds a value for the key worth printing (present, not null, not blank).
bool hasValue(const docdb::Map& map, const QString& key);
// The logo (60 x 60) on the left; on the right, right-aligned, the shop's name (bold 14 pt),
// then its address, phone, e-mail, bank and RIB, each only when the copy holds it (10 pt); an
// e-mail at the sign-in domain is an account's, not the shop's, and is left out.
pdf::BlockPtr shopHeader(const docdb::Map& shopCopy, const QByteArray& logo);

}  // namespace DocumentBlocks
