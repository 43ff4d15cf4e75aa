#include "docdb/doc_path.h"

#include "docdb/types.h"

namespace docdb::paths {

namespace {
// "." and ".." would read as relative paths, and names like "__x__" are kept for the
// database's own use, as the cloud database keeps them.
const char* segmentProblem(const QString& segment) {
    if (segment.isEmpty()) return "empty segment";
    if (segment == QLatin1String(".") || segment == QLatin1String("..")) return "\".\" and \"..\" are not ids";
    if (segment.size() >= 4 && segment.startsWith(QLatin1String("__")) && segment.endsWith(QLatin1String("__")))
        return "ids of the form __x__ are reserved";
    return nullptr;
}

QStringList segments(const QString& path, const char* what) {
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const auto& p : parts) {
        if (const char* problem = segmentProblem(p))
            throw Error(Code::InvalidArgument,
                        QStringLiteral("Invalid %1 path \"%2\": %3").arg(QLatin1String(what), path, QLatin1String(problem)));
    }
    return parts;
}
}  // namespace

void checkId(const QString& id) {
    if (id.contains(QLatin1Char('/')))
        throw Error(Code::InvalidArgument,
                    QStringLiteral("Invalid document id \"%1\": an id is one segment, not a path").arg(id));
    if (const char* problem = segmentProblem(id))
        throw Error(Code::InvalidArgument, QStringLiteral("Invalid document id \"%1\": %2").arg(id, QLatin1String(problem)));
}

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
    if (id.contains(QLatin1Char('/')) || segmentProblem(id))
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
