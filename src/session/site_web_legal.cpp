/*
 * Reads and writes the legal texts of a storefront, dropping any whose markup would show nothing.
 * hasVisibleText is the one test behind both directions: readText applies it on the way in and
 * toJson on the way out.
 */
#include "session/site_web_legal.h"

#include "foundation/record_fields.h"
#include "session/site_web_boutique_keys.h"

#include <QRegularExpression>

namespace LegalK = SiteWebBoutiqueKeys;

// Works on a copy, so the markup is only tested and not altered. "<p>&nbsp;</p>" becomes spaces
// and gives false; "<p>Hi</p>" leaves "Hi" and gives true. A text made of an image tag alone
// counts as empty.
bool SiteWebLegal::hasVisibleText(const std::optional<QString>& html) {
    if (!html) return false;
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString t = *html;
    t.replace(tag, QStringLiteral(" "));
    t.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return !t.simplified().isEmpty();
}

std::optional<QString> SiteWebLegal::readText(const docdb::Value& value) {
    const std::optional<QString> t = records::textForm(value);
    if (!t) return std::nullopt;
    const QString s = t->trimmed();
    if (s.isEmpty() || !hasVisibleText(s)) return std::nullopt;
    return s;
}

SiteWebLegal SiteWebLegal::fromJson(const std::optional<docdb::Map>& siteWeb) {
    SiteWebLegal l;
    if (!siteWeb) return l;
    l.mentionsLegales = readText(siteWeb->value(LegalK::mentionsLegales));
    l.cgv = readText(siteWeb->value(LegalK::cgv));
    l.politiqueConfidentialite = readText(siteWeb->value(LegalK::politiqueConfidentialite));
    l.politiqueRetours = readText(siteWeb->value(LegalK::politiqueRetours));
    return l;
}

docdb::Map SiteWebLegal::toJson() const {
    docdb::Map m;
    const auto put = [&m](const QString& key, const std::optional<QString>& t) {
        // hasVisibleText is false for none, so the text is dereferenced only when there is one. A
        // text that fails the test gets no key at all, not a null.
        if (hasVisibleText(t)) m.insert(key, t->trimmed());
    };
    put(LegalK::mentionsLegales, mentionsLegales);
    put(LegalK::cgv, cgv);
    put(LegalK::politiqueConfidentialite, politiqueConfidentialite);
    put(LegalK::politiqueRetours, politiqueRetours);
    return m;
}
