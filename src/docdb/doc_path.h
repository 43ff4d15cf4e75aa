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

// Field paths as text: segments joined by dots, where a segment holding a dot, a backtick or
// a backslash stands between backticks with those two escaped by a backslash ("a.`b.c`" is
// the key "b.c" inside "a"). Plain dotted paths read as they always did.
QString quoteSegment(const QString& segment);
QString joinField(const QStringList& segments);
// The segments, or false for a malformed path (an empty segment, an unclosed backtick).
bool parseField(const QString& path, QStringList* segments);
// Same; throws "invalid-argument" on a malformed path.
QStringList splitField(const QString& path);

}  // namespace docdb::paths
