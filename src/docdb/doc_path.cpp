/*
 * Checks and splits the two kinds of path in use: slash-separated paths of documents and
 * collections, and dotted field paths with backtick quoting. Slash paths go through segments(),
 * which tests each segment, and are then told apart by whether the count is even or odd. joinField
 * and parseField undo each other for segments that are not empty, so a key holding a dot survives
 * the trip through text, which FieldPath::toString relies on. Bad input throws an invalid-argument
 * Error, except in parseField, which returns false.
 */
#include "docdb/doc_path.h"

#include "docdb/types.h"

#include <algorithm>

namespace docdb::paths {

namespace {
// "." and ".." would read as relative paths, and names like "__x__" are kept for the
// database's own use, as the cloud database keeps them.
const char* segmentProblem(const QString& segment) {
    if (segment.isEmpty()) return "empty segment";
    if (segment == QLatin1String(".") || segment == QLatin1String("..")) return "\".\" and \"..\" are not ids";
    // The length test keeps "__" and "___" usable: there the prefix and the suffix are the same
    // underscores. "____" is the shortest name refused.
    if (segment.size() >= 4 && segment.startsWith(QLatin1String("__")) && segment.endsWith(QLatin1String("__")))
        return "ids of the form __x__ are reserved";
    return nullptr;
}

// The split keeps empty parts, so a leading, trailing or doubled slash shows up as an empty
// segment and is refused: "a//b" gives "a", "" and "b". An empty path gives one empty segment and
// fails the same way.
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
    // Tested on its own because segmentProblem does not look for slashes: "a/b" would pass it.
    if (id.contains(QLatin1Char('/')))
        throw Error(Code::InvalidArgument,
                    QStringLiteral("Invalid document id \"%1\": an id is one segment, not a path").arg(id));
    if (const char* problem = segmentProblem(id))
        throw Error(Code::InvalidArgument, QStringLiteral("Invalid document id \"%1\": %2").arg(id, QLatin1String(problem)));
}

DocumentPath parseDocument(const QString& path) {
    const QStringList parts = segments(path, "document");
    // Collections and ids alternate, so a document ends on an even count: "shops/s1" has two
    // segments, while "shops/s1/items" has three and is refused.
    if (parts.size() % 2 != 0)
        throw Error(Code::InvalidArgument,
                    QStringLiteral("Invalid document path \"%1\": it needs an even number of segments").arg(path));
    // With at least two segments there is a slash to find. For "shops/s1" the cut is 5, giving
    // "shops" and "s1".
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    return DocumentPath{path.left(cut), path.mid(cut + 1)};
}

void checkCollection(const QString& path) {
    const QStringList parts = segments(path, "collection");
    // The counterpart of parseDocument: "shops" and "shops/s1/items" pass with one and three
    // segments.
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

QString quoteSegment(const QString& segment) {
    const auto special = [](QChar c) {
        return c == QLatin1Char('.') || c == QLatin1Char('`') || c == QLatin1Char('\\');
    };
    // A name with none of the three special characters is returned unchanged, so ordinary field
    // names cost no new string.
    if (std::none_of(segment.begin(), segment.end(), special)) return segment;
    QString out;
    // Room for the two backticks and two escapes; more escapes just make the string grow.
    out.reserve(segment.size() + 4);
    out += QLatin1Char('`');
    for (QChar c : segment) {
        // A dot needs no escape of its own, since the surrounding backticks already keep it from
        // splitting.
        if (c == QLatin1Char('`') || c == QLatin1Char('\\')) out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('`');
    return out;
}

QString joinField(const QStringList& segments) {
    QString out;
    for (const auto& s : segments) {
        if (!out.isEmpty()) out += QLatin1Char('.');
        out += quoteSegment(s);
    }
    return out;
}

// On false the list may already hold some segments, so callers must not use it then.
bool parseField(const QString& path, QStringList* segments) {
    segments->clear();
    // Without a backtick nothing can be quoted, so each dot separates. A backslash is an ordinary
    // character here, as it is outside backticks in the loop below.
    if (!path.contains(QLatin1Char('`'))) {
        *segments = path.split(QLatin1Char('.'));
        return std::none_of(segments->begin(), segments->end(), [](const QString& s) { return s.isEmpty(); });
    }
    QString cur;
    bool quoted = false;  // inside backticks
    bool closed = false;  // the segment was quoted and its backtick is closed
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path[i];
        if (quoted) {
            if (c == QLatin1Char('\\')) {
                // The character after a backslash is taken literally, whichever it is. A backslash
                // that ends the text has nothing to escape, so the path is malformed.
                if (++i >= path.size()) return false;
                cur += path[i];
            } else if (c == QLatin1Char('`')) {
                quoted = false;
                closed = true;
            } else {
                cur += c;
            }
        } else if (c == QLatin1Char('.')) {
            // Looks at the collected text alone, so a quoted but empty segment is refused like a
            // missing one.
            if (cur.isEmpty()) return false;
            segments->append(cur);
            cur.clear();
            closed = false;
        } else if (closed) {
            return false;  // text after a closing backtick
        } else if (c == QLatin1Char('`')) {
            // A backtick may open a segment but not appear within plain text: a`b` is refused.
            if (!cur.isEmpty()) return false;
            quoted = true;
        } else {
            cur += c;
        }
    }
    // The last segment has no dot after it and is taken here. A backtick left open or a dot at the
    // end of the text fails.
    if (quoted || cur.isEmpty()) return false;
    segments->append(cur);
    return true;
}

QStringList splitField(const QString& path) {
    QStringList parts;
    if (!parseField(path, &parts))
        throw Error(Code::InvalidArgument, QStringLiteral("Invalid field path \"%1\"").arg(path));
    return parts;
}

}  // namespace docdb::paths

namespace docdb {

FieldPath::FieldPath(std::initializer_list<QString> segments) : segments_(segments) {}

FieldPath::FieldPath(QStringList segments) : segments_(std::move(segments)) {}

FieldPath FieldPath::documentId() { return FieldPath(QStringList{kDocumentIdField}); }

QString FieldPath::toString() const {
    // The document id's name skips the quoting, so the text equals kDocumentIdField whatever
    // characters that holds.
    if (segments_.size() == 1 && segments_.front() == kDocumentIdField) return kDocumentIdField;
    return paths::joinField(segments_);
}

}  // namespace docdb

namespace docdb::paths {

}  // namespace docdb::paths
