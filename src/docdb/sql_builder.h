#pragma once

#include "docdb/document_store.h"

#include <QByteArray>
#include <QString>

#include <variant>
#include <vector>

namespace docdb::plan {

using Param = std::variant<qint64, QString, QByteArray>;

// An SQL text built piece by piece with its parameters numbered as they are added, so values
// are always bound and never spliced into the text.
struct Sql {
    QString text;
    std::vector<Param> params;
    QString p(Param v) {
        params.push_back(std::move(v));
        return QStringLiteral("?%1").arg(params.size());
    }
    store::Stmt prepare(store::DocumentStore& db) const {
        store::Stmt s = db.prepare(text);
        for (size_t i = 0; i < params.size(); ++i)
            std::visit([&](const auto& v) { s.bind(int(i + 1), v); }, params[i]);
        return s;
    }
};

}  // namespace docdb::plan
