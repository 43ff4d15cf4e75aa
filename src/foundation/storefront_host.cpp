/*
 * Brings typed domain names to one form and derives from it the zone and the host label that a DNS
 * provider's form asks for. The public functions normalise first and then work on the labels
 * between dots; an apex is told by the label count alone, without a list of public suffixes.
 */
#include "foundation/storefront_host.h"

#include <QRegularExpression>

namespace StorefrontHost {

namespace {
// Empty parts are skipped, so "a..b" counts as two labels.
QStringList nonEmptyLabels(const QString& d) { return d.split(QLatin1Char('.'), Qt::SkipEmptyParts); }

// The zone registrarHostLabel cuts the host against.
QString zoneOf(const QString& d, StorefrontDnsZoneMode mode) {
    if (mode == StorefrontDnsZoneMode::delegated && isSubdomain(d)) return d;
    return parentZone(d).value_or(d);
}
}  // namespace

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

bool isApexDomain(const QString& text) { return nonEmptyLabels(normalizeDomain(text)).size() == 2; }

bool isSubdomain(const QString& text) { return !isApexDomain(normalizeDomain(text)); }

bool isValidDomain(const QString& text) {
    // A label has at most 63 characters. Accented names fail unless written in their "xn--" form.
    static const QRegularExpression pattern(QStringLiteral("^(?:[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?\\.)+[a-z]{2,}$"));
    const QString d = normalizeDomain(text);
    if (d.isEmpty() || d.contains(QLatin1Char(' '))) return false;
    return pattern.match(d).hasMatch();
}

std::optional<QString> parentZone(const QString& text) {
    const QString d = normalizeDomain(text);
    if (isApexDomain(d)) return std::nullopt;
    const QStringList labels = nonEmptyLabels(d);
    // A single label such as "localhost" is no apex, yet has no parent either.
    if (labels.size() < 3) return std::nullopt;
    return labels.mid(1).join(QLatin1Char('.'));
}

std::optional<QString> parentZoneHostLabel(const QString& text) {
    const QString d = normalizeDomain(text);
    if (isApexDomain(d)) return std::nullopt;
    return d.section(QLatin1Char('.'), 0, 0);
}

QString dnsZoneName(const QString& domain, StorefrontDnsZoneMode mode) {
    const QString d = normalizeDomain(domain);
    if (mode == StorefrontDnsZoneMode::delegated && isSubdomain(d)) return d;
    if (isApexDomain(d)) return d;
    return parentZone(d).value_or(d);
}

QString registrarHostLabel(const QString& host, const QString& domain, StorefrontDnsZoneMode zoneMode) {
    const QString h = host.trimmed().toLower();
    const QString d = normalizeDomain(domain);
    const QString zone = zoneOf(d, zoneMode);
    if (h == d) {
        if (isApexDomain(d) || zoneMode == StorefrontDnsZoneMode::delegated) return QStringLiteral("@");
        return parentZoneHostLabel(d).value_or(QStringLiteral("@"));
    }
    // The dot belongs to the ending, so that monexemple.com is not cut against exemple.com.
    const QString ending = QLatin1Char('.') + zone;
    if (h.endsWith(ending)) return h.chopped(ending.size());
    return h;
}

QStringList registrarHostAliases(const QString& host, const QString& domain, StorefrontDnsZoneMode zoneMode) {
    QStringList out;
    const auto add = [&out](const QString& s) {
        // A host outside the zone is its own label; this test keeps it from being listed twice.
        if (!out.contains(s)) out << s;
    };
    const QString label = registrarHostLabel(host, domain, zoneMode);
    add(label);
    if (label == QLatin1String("@")) {
        add(QString());
        add(QStringLiteral("(vide)"));
        add(QStringLiteral("root"));
    } else if (!label.isEmpty()) {
        add(host.trimmed().toLower());
    }
    return out;
}

}  // namespace StorefrontHost
