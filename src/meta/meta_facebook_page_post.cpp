/*
 * Turns one post entry of a Graph API answer into a typed post; a creation time that cannot be
 * read leaves its member empty instead of failing the whole post.
 */
#include "meta/meta_facebook_page_post.h"

#include "foundation/record_fields.h"

#include <QRegularExpression>

namespace {
std::optional<QString> mfppText(const docdb::Map& m, const QString& key) { return records::textForm(m.value(key)); }
}  // namespace

std::optional<QDateTime> MetaFacebookPagePost::parseGraphTime(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    // A text ending in "T10:30:00+0000" is rewritten to end in "+00:00"; an offset that already
    // has its colon does not match and stays as it is.
    static const QRegularExpression bareOffset(QStringLiteral("([+-]\\d{2})(\\d{2})$"));
    const QRegularExpressionMatch m = bareOffset.match(t);
    // Only after a time of day: a bare date's last digits are not an offset.
    if (m.hasMatch() && t.contains(QLatin1Char('T'))) t.replace(m.capturedStart(), m.capturedLength(), m.captured(1) + QLatin1Char(':') + m.captured(2));
    const QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid()) return std::nullopt;
    return dt;
}

MetaFacebookPagePost MetaFacebookPagePost::fromMap(const docdb::Map& map) {
    MetaFacebookPagePost p;
    // The page service leaves out a post whose id is empty.
    p.id = mfppText(map, QStringLiteral("id")).value_or(QString());
    p.message = mfppText(map, QStringLiteral("message"));
    if (const std::optional<QString> created = mfppText(map, QStringLiteral("created_time")); created && !created->isEmpty())
        p.createdTime = parseGraphTime(*created);
    p.permalinkUrl = mfppText(map, QStringLiteral("permalink_url"));
    p.fullPicture = mfppText(map, QStringLiteral("full_picture"));
    return p;
}
