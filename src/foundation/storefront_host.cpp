#include "foundation/storefront_host.h"

#include <QRegularExpression>

namespace StorefrontHost {

QString normalizeDomain(const QString& text) {
    static const QRegularExpression scheme(QStringLiteral("^https?://"));
    QString d = text.trimmed().toLower();
    d.remove(scheme);
    d = d.section(QLatin1Char('/'), 0, 0);
    d = d.section(QLatin1Char(':'), 0, 0);
    if (d.startsWith(QStringLiteral("www."))) d = d.mid(4);
    if (d.endsWith(QLatin1Char('.'))) d.chop(1);
    return d;
}

}  // namespace StorefrontHost
