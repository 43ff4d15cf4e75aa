#pragma once

#include <QString>

#include <optional>

// The back end stores French titles and bodies; the devices show them in the current
// language by recognising the forms it writes.
namespace NotificationL10n {

struct ParsedOrderBody {
    QString client;
    QString amount;
    QString source;
};

// "#" then the number: "#A17", "# 42"; empty without one.
QString extractOrderNumero(const QString& title);
// "client — amount (source)", with an em dash, en dash or hyphen between blanks.
std::optional<ParsedOrderBody> parseOrderNotificationBody(const QString& body);
QString localizedNotificationSource(const QString& source);
QString replaceKnownSourceLabels(const QString& text);

QString localizedNewOrderTitle(const QString& numero, const QString& title, const QString& type);
QString localizedNewOrderBody(const QString& source, const QString& body);

}  // namespace NotificationL10n
