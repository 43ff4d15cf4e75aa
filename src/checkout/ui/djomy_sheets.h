#pragma once

#include "checkout/mobile_money_api.h"

#include <QPointer>
#include <QWidget>

// The mobile-money sheets shown on the window of the given widget (the active window when none).
class DjomySheets : public MobileMoneySheets {
public:
    explicit DjomySheets(QWidget* host = nullptr) : host_(host) {}
    QCoro::Task<std::optional<QString>> askPayerNumber(qint64 amount, QString devise,
                                                       MobileMoneyPayments::Method method) override;
    QCoro::Task<DjomyWaitResult> showWait(qint64 amount, QString devise, MobileMoneyPayments::Method method, QString phone,
                                          std::shared_ptr<DjomyWaitState> wait) override;

    // The checkout's payments over the back end with these sheets on the active window; its
    // requests carry the token given and its waits run on the clock.
    static std::shared_ptr<MobileMoneyPayments> service(platform::HttpClient& http, MobileMoneyApi::TokenSource token,
                                                        platform::Clock& clock);

private:
    QPointer<QWidget> host_;
};
