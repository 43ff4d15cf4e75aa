/*
 * Builds the title and text shown for a notification in the application's language from what was
 * stored. The title needs the order number, from its own field or the stored title; the body is
 * split into client, amount and source, which then fill a translated sentence. A body that cannot
 * be split is shown as stored, save for its known source labels.
 */
#include "notifications/notification_l10n.h"

#include "foundation/app_translations.h"
#include "notifications/notification_keys.h"

#include <QRegularExpression>

namespace NotificationL10n {

// "New order # 12 ready" gives "12": the run of non-spaces after the #, punctuation included.
QString extractOrderNumero(const QString& title) {
    static const QRegularExpression re(QStringLiteral("#\\s*(\\S+)"));
    const auto m = re.match(title);
    return m.hasMatch() ? m.captured(1) : QString();
}

// "Client A - 50 (Caisse)" gives "Client A", "50" and "Caisse". The dash needs space on both
// sides, so a hyphen inside a name does not split it; the first such dash ends the client.
std::optional<ParsedOrderBody> parseOrderNotificationBody(const QString& body) {
    static const QRegularExpression re(QStringLiteral("^(.+?)\\s+[\u2014\u2013-]\\s+(.+?)\\s+\\((.+)\\)$"));
    const auto m = re.match(body.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    return ParsedOrderBody{m.captured(1).trimmed(), m.captured(2).trimmed(), m.captured(3).trimmed()};
}

QString localizedNotificationSource(const QString& source) {
    const QString s = source.trimmed().toLower();
    if (s == QStringLiteral("site web") || s == QStringLiteral("storefront"))
        return AppTranslations::tr(QStringLiteral("notifications_source_website"));
    if (s == QStringLiteral("caisse") || s == QStringLiteral("pos"))
        return AppTranslations::tr(QStringLiteral("notifications_source_pos"));
    return source.trimmed();
}

// Brackets and exact case are part of the match, so a client called Caisse is left alone.
QString replaceKnownSourceLabels(const QString& text) {
    const QString website = QLatin1Char('(') + AppTranslations::tr(QStringLiteral("notifications_source_website")) + QLatin1Char(')');
    const QString pos = QLatin1Char('(') + AppTranslations::tr(QStringLiteral("notifications_source_pos")) + QLatin1Char(')');
    QString out = text;
    out.replace(QStringLiteral("(Site web)"), website);
    out.replace(QStringLiteral("(Caisse)"), pos);
    out.replace(QStringLiteral("(storefront)"), website);
    return out;
}

QString localizedNewOrderTitle(const QString& numero, const QString& title, const QString& type) {
    QString n = numero.trimmed();
    if (n.isEmpty()) n = extractOrderNumero(title);
    const QString lower = title.toLower();
    // A title is kept only if neither the type nor its opening words mark a new order: "Stock low"
    // of another type stays, while "Nouvelle commande #7" is rebuilt around 7 whatever its type.
    const bool keepStored = type != NotificationKeys::typeNewOrder && !lower.startsWith(QStringLiteral("nouvelle commande")) &&
                            !lower.startsWith(QStringLiteral("new order")) && !title.trimmed().isEmpty();
    if (keepStored) return title;
    if (n.isEmpty()) return AppTranslations::tr(QStringLiteral("notifications_new_order_title_plain"));
    return AppTranslations::trParams(QStringLiteral("notifications_new_order_title"), {{QStringLiteral("numero"), n}});
}

QString localizedNewOrderBody(const QString& source, const QString& body) {
    const auto parsed = parseOrderNotificationBody(body);
    // The stored source wins over the one in the body's brackets, which serves when the field is
    // empty.
    QString s = source;
    if (s.isEmpty()) s = parsed ? parsed->source : QString();
    const QString label = localizedNotificationSource(s);
    if (!parsed) {
        if (body.trimmed().isEmpty()) return AppTranslations::tr(QStringLiteral("notifications_new_order_arrived"));
        return replaceKnownSourceLabels(body);
    }
    return AppTranslations::trParams(
        QStringLiteral("notifications_new_order_body"),
        {{QStringLiteral("client"), parsed->client.isEmpty() ? AppTranslations::tr(QStringLiteral("client")) : parsed->client},
         {QStringLiteral("amount"), parsed->amount},
         {QStringLiteral("source"), label.isEmpty() ? parsed->source : label}});
}

}  // namespace NotificationL10n
