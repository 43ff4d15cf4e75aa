/*
 * Holds what the user enters for one manual time entry and files it on request. The setters for
 * employee, day and times store a value and emit changed; entry builds the record from what is
 * set, and save passes that record to the service. A failure to save comes back as a translated
 * title and a message in the Outcome instead of an exception.
 */
#include "hr/manual_pointage_form_state.h"

#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/error_texts.h"
#include "foundation/app_translations.h"
#include "foundation/record_fields.h"
#include "hr/employer_copy.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcManualPointage, "dorvik.hr.timesheets.form")
}  // namespace

ManualPointageFormState::ManualPointageFormState(HrSources sources, Boutique shop, QObject* parent)
    : QObject(parent), sources_(sources), shop_(std::move(shop)), service_(sources) {
    const docdb::Value id = shop_.entreprise.value(QStringLiteral("id"));
    // An id stored as a number is accepted too: 42 becomes "42".
    entrepriseId_ = id.isString() ? id.toString() : id.isNull() ? QString() : id.toVariant().toString();
    // The conversion comes before the date is taken, since around midnight the two can differ:
    // 23:30 UTC on 3 March is already 4 March at UTC+2.
    date_ = sources_.clock.now().toLocalTime().date();
}

void ManualPointageFormState::setEmployee(const Employer& employee) {
    employee_ = employee;
    emit changed();
}

void ManualPointageFormState::setDate(const QDate& date) {
    if (!date.isValid()) return;
    date_ = date;
    emit changed();
}

void ManualPointageFormState::setEntree(const QTime& time) {
    if (!time.isValid()) return;
    // Seconds are cut here and in setSortie so that both times compare by the minute. Otherwise an
    // entry at 08:00:45 with an exit at 08:00:10 would pass for a night shift ending the next day.
    entree_ = QTime(time.hour(), time.minute());
    emit changed();
}

void ManualPointageFormState::setSortie(const QTime& time) {
    if (!time.isValid()) return;
    sortie_ = QTime(time.hour(), time.minute());
    emit changed();
}

qint64 ManualPointageFormState::breakMinutesOf(const QString& text) {
    bool ok = false;
    // The whole text must be a number: " 30 " gives 30, but "30 min" gives 0.
    const qint64 minutes = text.trimmed().toLongLong(&ok);
    return ok ? minutes : 0;
}

// An entry at 22:00 on 3 March with an exit at 06:00 gives 06:00 on 4 March. Equal times stay on
// the same day.
QDateTime ManualPointageFormState::exitAfter(const QDate& day, const QTime& entree, const QTime& sortie) {
    // Left on the entry's day, a night shift's exit fell before its entry and counted nothing.
    return QDateTime(sortie < entree ? day.addDays(1) : day, sortie);
}

std::optional<PointageManuel> ManualPointageFormState::entry() const {
    if (!employee_ || !entree_) return std::nullopt;
    PointageManuel m;
    m.jour = date_;
    m.entree = QDateTime(date_, *entree_);
    // Without an exit time the entry is still built, and stays open.
    if (sortie_) m.sortie = exitAfter(date_, *entree_, *sortie_);
    m.pauseMinutes = breakMinutesOf(breakText_);
    m.commentaire = comment_.trimmed();
    return m;
}

ManualPointageFormState::Outcome ManualPointageFormState::save() {
    Outcome out;
    // A call made while a save is under way gets an Outcome with neither success nor message.
    if (saving_) return out;
    const std::optional<PointageManuel> m = entry();
    if (!m) {
        out.message = AppTranslations::tr(QStringLiteral("fill_required_fields"));
        out.title = AppTranslations::tr(QStringLiteral("invalid_form"));
        return out;
    }
    saving_ = true;
    emit savingChanged(true);
    try {
        const docdb::DocumentReference ref = service_.addManual(EmployerCopy::of(*employee_), *m);
        out.saved = true;
        out.id = ref.id();
        out.message = AppTranslations::tr(QStringLiteral("timesheet_saved"));
        out.title = AppTranslations::tr(QStringLiteral("success"));
    } catch (const dorvik::Error& e) {
        // This handler must stand before the next one, which would also take a dorvik::Error.
        qCWarning(lcManualPointage) << "manual entry not saved:" << e.what();
        out.message = ErrorTexts::shown(e);
        out.title = AppTranslations::tr(QStringLiteral("error"));
    } catch (const std::exception& e) {
        qCWarning(lcManualPointage) << "manual entry not saved:" << e.what();
        out.message = QString::fromUtf8(e.what());
        out.title = AppTranslations::tr(QStringLiteral("error"));
    }
    // Reached after a success and after either handler, so the form can be saved again.
    saving_ = false;
    emit savingChanged(false);
    return out;
}
