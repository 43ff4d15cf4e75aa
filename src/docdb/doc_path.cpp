#include "docdb/doc_path.h"

#include "docdb/types.h"

namespace docdb::paths {

namespace {
QStringList segments(const QString& path, const char* what) {
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const auto& p : parts) {
        if (p.isEmpty())
            throw Error(Code::InvalidArgument,
                        QStringLiteral("Invalid %1 path \"%2\": empty segment").arg(QLatin1String(what), path));
    }
    return parts;
}
}  // namespace

DocumentPath parseDocument(const QString& path) {
    const QStringList parts = segments(path, "document");
    if (parts.size() % 2 != 0)
        throw Error(Code::InvalidArgument,
                    QStringLiteral("Invalid document path \"%1\": it needs an even number of segments").arg(path));
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    return DocumentPath{path.left(cut), path.mid(cut + 1)};
}

void checkCollection(const QString& path) {
    const QStringList parts = segments(path, "collection");
    if (parts.size() % 2 != 1)
        throw Error(Code::InvalidArgument,
                    QStringLiteral("Invalid collection path \"%1\": it needs an odd number of segments").arg(path));
}

void checkCollectionId(const QString& id) {
    if (id.isEmpty() || id.contains(QLatin1Char('/')))
        throw Error(Code::InvalidArgument, QStringLiteral("Invalid collection id \"%1\"").arg(id));
}

QString collectionId(const QString& collectionPath) {
    return collectionPath.section(QLatin1Char('/'), -1);
}

QStringList splitField(const QString& dottedPath) {
    QStringList parts = dottedPath.split(QLatin1Char('.'));
    for (const auto& p : parts) {
        if (p.isEmpty())
            throw Error(Code::InvalidArgument, QStringLiteral("Invalid field path \"%1\"").arg(dottedPath));
    }
    return parts;
}

}  // namespace docdb::paths
