#pragma once

#include <QDate>
#include <QString>

// One day of the posting plan: the template chosen for it and why.
struct EditorialSuggestion {
    QDate date;
    QString templateId;
    QString titleKey;
    QString reasonKey;
};
