/*
 * Connects the mobile-money flow to its two sheets: each override opens the matching sheet on the
 * held host and awaits its answer. The factory assembles the back-end payments from an API client,
 * a set of sheets and a clock.
 */
#include "checkout/ui/djomy_sheets.h"

#include "checkout/ui/djomy_phone_sheet.h"
#include "checkout/ui/djomy_wait_sheet.h"

QCoro::Task<std::optional<QString>> DjomySheets::askPayerNumber(qint64 amount, QString devise,
                                                                MobileMoneyPayments::Method method) {
    QCoro::Task<std::optional<QString>> ask = DjomyPhoneSheet::show(amount, devise, method.image, method.nom, host_.data());
    co_return co_await ask;
}

QCoro::Task<DjomyWaitResult> DjomySheets::showWait(qint64 amount, QString devise, MobileMoneyPayments::Method method,
                                                   QString phone, std::shared_ptr<DjomyWaitState> wait) {
    QCoro::Task<DjomyWaitResult> shown =
        DjomyWaitSheet::show(std::move(wait), amount, devise, method.image, method.nom, phone, host_.data());
    co_return co_await shown;
}

std::shared_ptr<MobileMoneyPayments> DjomySheets::service(platform::HttpClient& http, MobileMoneyApi::TokenSource token,
                                                          platform::Clock& clock) {
    // These sheets are created without a host, so the sheets' show() functions receive a null
    // widget from them.
    return std::make_shared<BackendMobileMoney>(std::make_shared<MobileMoneyApi>(http, std::move(token)),
                                                std::make_shared<DjomySheets>(), clock);
}
