/*
 * Holds the company and employee a request form works on and turns a save into an outcome the form
 * can show. A form either gets a refusal without writing, or passes its write as a function that
 * runs between two savingChanged signals.
 */
#include "hr/hr_request_form_state.h"

#include "errors/error.h"
#include "foundation/error_texts.h"
#include "foundation/app_translations.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcHrRequestForm, "dorvik.hr.requests")
}  // namespace

HrRequestFormState::HrRequestFormState(HrSources sources, Boutique shop, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), shop_(std::move(shop)) {
    // The id may be stored as text or as another type, which is converted to text; a null one
    // leaves entrepriseId_ empty.
    const docdb::Value id = shop_.entreprise.value(QStringLiteral("id"));
    if (id.isString()) entrepriseId_ = id.toString();
    else if (!id.isNull()) entrepriseId_ = id.toVariant().toString();
}

void HrRequestFormState::setEmployee(const Employer& employee) {
    employee_ = employee;
    employeeName_ = employee.nom;
    emit changed();
}

HrRequestFormState::Outcome HrRequestFormState::refusal(const char* messageKey, const char* titleKey) {
    return Outcome{Outcome::Kind::invalid, AppTranslations::tr(QString::fromLatin1(messageKey)),
                   AppTranslations::tr(QString::fromLatin1(titleKey)), QString()};
}

// The function runs synchronously and its returned id goes into the outcome. Errors of the two
// caught types become a failed outcome with no id, and the flag is cleared before the outcome is
// returned.
HrRequestFormState::Outcome HrRequestFormState::write(const std::function<QString()>& doWrite, const char* successKey) {
    saving_ = true;
    emit savingChanged(true);
    Outcome out;
    try {
        out = Outcome{Outcome::Kind::saved, AppTranslations::tr(QString::fromLatin1(successKey)), AppTranslations::tr(QStringLiteral("success")),
                      doWrite()};
    } catch (const dorvik::Error& e) {
        qCWarning(lcHrRequestForm) << "not saved:" << e.what();
        const QString text = ErrorTexts::shown(e);
        out = Outcome{Outcome::Kind::failed, text, AppTranslations::tr(QStringLiteral("error")), QString()};
    } catch (const std::exception& e) {
        qCWarning(lcHrRequestForm) << "not saved:" << e.what();
        out = Outcome{Outcome::Kind::failed, QString::fromUtf8(e.what()), AppTranslations::tr(QStringLiteral("error")), QString()};
    }
    saving_ = false;
    emit savingChanged(false);
    return out;
}

docdb::Value HrRequestFormState::dayValue(const QDate& day) { return docdb::Value(QDateTime(day, QTime(0, 0))); }
