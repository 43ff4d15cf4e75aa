#pragma once

#include <QString>
#include <QStringList>

namespace docdb::paths {

// A document path split at its last segment: "produits/p1/cles_digitales/c1" ->
// collection "produits/p1/cles_digitales", id "c1".
struct DocumentPath {
    QString collection;
    QString id;
    QString full() const { return collection + QLatin1Char('/') + id; }
};

// Throw Error("invalid-argument") unless the path has the right number of segments, none of
// them empty, "." or ".." or of the reserved form "__x__".
DocumentPath parseDocument(const QString& path);
void checkCollection(const QString& path);
void checkCollectionId(const QString& id);  // a collection group's id: one segment
void checkId(const QString& id);            // a document id given alone: one segment

// The id of a collection path (its last segment).
QString collectionId(const QString& collectionPath);

// A dotted field path as segments; throws "invalid-argument" on an empty segment.
QStringList splitField(const QString& dottedPath);

}  // namespace docdb::paths
