/*
 * Makes one employee's payslip for a chosen month and then prints it. generate() checks the
 * salary, looks for an existing payslip, runs the generator and passes the result to the printing
 * call, answering with one outcome. The year and month start at the current ones and change only
 * to values from the offered lists. The coroutine may outlive the form, which it therefore reaches
 * through a guarded pointer.
 */
#include "hr/bulletin_generate_state.h"

#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "hr/bulletin_generator_service.h"
#include "hr/bulletin_service.h"
#include "hr/payroll_error_text.h"
#include "hr/pdf_bulletin_api.h"
#include "session/api_service.h"

#include <QPointer>

BulletinGenerateState::BulletinGenerateState(HrSources sources, platform::HttpClient& http, Boutique shop, Employer employee,
                                             QObject* parent)
    : QObject(parent), sources_(sources), http_(http), shop_(std::move(shop)), employee_(std::move(employee)) {
    const QDate today = sources_.clock.now().date();
    year_ = today.year();
    month_ = QStringLiteral("%1").arg(today.month(), 2, 10, QLatin1Char('0'));
}

QList<int> BulletinGenerateState::years() const {
    const int now = sources_.clock.now().date().year();
    return {now - 2, now - 1, now, now + 1};
}

// Two digits, zero-filled, as the constructor formats the current month: March is "03". setMonth()
// compares texts, so "3" is ignored.
QStringList BulletinGenerateState::months() {
    QStringList out;
    for (int m = 1; m <= 12; ++m) out << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    return out;
}

// A year outside the window is ignored and the former choice stays. The window follows the clock:
// in 2024 it runs from 2022 to 2025.
void BulletinGenerateState::setYear(int year) {
    if (years().contains(year)) year_ = year;
}

void BulletinGenerateState::setMonth(const QString& month) {
    if (months().contains(month)) month_ = month;
}

std::optional<QString> BulletinGenerateState::commentaire() const {
    const QString t = comment_.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

void BulletinGenerateState::setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    emit busyChanged(busy);
}

QCoro::Task<BulletinGenerateState::Outcome> BulletinGenerateState::generate(ApiFeedback& feedback) {
    using Kind = Outcome::Kind;
    if (busy_) co_return Outcome{};
    // Refused before the busy flag is set, so there is nothing to undo.
    if (employee_.salaireBase <= 0)
        co_return Outcome{Kind::invalid, T("employee_salary_required"), T("invalid_form"), {}};
    QPointer<BulletinGenerateState> self(this);
    setBusy(true);
    Outcome out;
    // Copied: the form may close while the generation runs.
    const HrSources sources = sources_;
    // Still a reference, unlike the employee and the period: the client, like feedback, must
    // outlive the generation.
    platform::HttpClient& http = http_;
    const Employer employee = employee_;
    const int year = year_;
    const QString month = month_;
    const std::optional<QString> comment = commentaire();
    try {
        ScopedWait wait(feedback);
        const BulletinService payslips(sources);
        auto checking = payslips.existsForPeriod(year, employee.id, month);
        const bool exists = co_await checking;
        if (exists) {
            out = Outcome{Kind::refused, T(BulletinService::alreadyExistsKey), T("error"), {}};
        } else {
            const BulletinGeneratorService generator(sources);
            auto making = generator.generer(year, employee, month, comment);
            const BulletinGenerationResult made = co_await making;
            // Kept before printing: if that throws, the payslip has already been made, and the
            // catch blocks carry its id into the failed outcome.
            out.bulletinId = made.bulletin.id;
            // Closed before the warning and before the printing, which is given the same feedback.
            wait.close();
            if (made.sansHeures && self) emit self->warned(T("payslip_no_validated_hours"), T("warning"));
            const PdfBulletinApi api(sources, http);
            auto printing = api.generate(made.bulletin, feedback, false);
            co_await printing;
            // Set only once printing has returned, so an exception from it cannot end as a
            // generated outcome.
            out.kind = Kind::generated;
            out.message = T("payslip_generated_success");
            out.title = T("operation_success");
        }
    } catch (const dorvik::Error& e) {
        // Another device may have made the month's payslip since the check.
        if (e.translationKey() == BulletinService::alreadyExistsKey)
            out = Outcome{Kind::refused, T(BulletinService::alreadyExistsKey), T("error"), out.bulletinId};
        else
            out = Outcome{Kind::failed, PayrollErrorText::of(e), T("error"), out.bulletinId};
    } catch (const std::exception& e) {
        out = Outcome{Kind::failed, PayrollErrorText::of(e), T("error"), out.bulletinId};
    }
    // The refused, finished and caught paths all come through here, so an open form does not stay
    // busy.
    if (self) self->setBusy(false);
    co_return out;
}
