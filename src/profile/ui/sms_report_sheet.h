#pragma once

#include "profile/sms_report_service.h"

#include <QDate>
#include <QWidget>

#include <optional>
#include <vector>

class BottomSheet;
class QComboBox;
class QLabel;
class QPushButton;
class ToastCenter;
namespace platform {
class KeyValueStore;
}  // namespace platform

// The SMS report's sheet: the day (30 days back to today) and the recipient among the working
// shop's users; the send closes it and runs the report.
class SmsReportSheet : public QWidget {
    Q_OBJECT
public:
    SmsReportSheet(SmsReportService service, ToastCenter& toasts, Boutique shop, std::vector<Utilisateur> recipients,
                   QWidget* parent = nullptr);

    // Reads the favourite shop's users, then opens the sheet; otherwise says why it cannot.
    // store: where the session keeps the working shop.
    static void open(QWidget* host, const SmsReportService& service, ToastCenter& toasts, platform::KeyValueStore& store);
    static BottomSheet* openWith(QWidget* host, SmsReportService service, ToastCenter& toasts, Boutique shop,
                                 std::vector<Utilisateur> recipients);

    QDate day() const { return day_; }
    void setDay(QDate day);
    void choose(int index);
    QPushButton* sendButton() const { return send_; }
    void send();

private:
    SmsReportService service_;
    ToastCenter& toasts_;
    Boutique shop_;
    std::vector<Utilisateur> recipients_;
    QDate day_;
    std::optional<int> chosen_;
    QLabel* dayLabel_;
    QComboBox* combo_;
    QPushButton* send_;
};
