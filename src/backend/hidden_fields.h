#pragma once

#include "docdb/value.h"

#include <QString>
#include <QStringList>

namespace backend::access {

// Whether a field path, however it is spelt (plain, quoted in backticks), reaches a hidden
// field: the field itself, a field inside it, or a map holding it. Throws "invalid-argument"
// for a malformed path.
bool reachesHidden(const QStringList& hiddenFields, const QString& fieldPath);

// The document without its hidden fields, nested ones included.
docdb::Map withoutHidden(const QStringList& hiddenFields, docdb::Map data);

}  // namespace backend::access
