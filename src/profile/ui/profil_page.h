#pragma once

#include "profile/profil_page_state.h"
#include "profile/sms_report_service.h"

#include <QWidget>

class ModulePageFrame;
class Navigator;
class QLineEdit;
class QVBoxLayout;
class ToastCenter;

// The signed-in user's account page (route "profil"): the header, the menu and one panel at a
// time (name, password, order notifications, language), the day's report and the SMS report.
class ProfilPage : public QWidget {
    Q_OBJECT
public:
    ProfilPage(Navigator& nav, ProfilPageSources sources, SmsReportService sms, ToastCenter& toasts, QWidget* parent = nullptr);
    ~ProfilPage() override;

    ProfilPageState& state() { return *state_; }
    const SmsReportService& smsReport() const { return sms_; }
    void tapEntry(int entry);
    // The panels' buttons.
    void saveName();
    void savePassword();
    void openPrintReport();
    void openSmsReport();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* header();
    QWidget* menu();
    QWidget* panel();
    QWidget* framed(QWidget* content, const QString& icon, const QString& title, const QString& hint);
    QWidget* passwordPanel();
    QWidget* namePanel();
    QWidget* notificationsPanel();
    QWidget* languagePanel();

    ProfilPageState* state_;
    SmsReportService sms_;
    ToastCenter& toasts_;
    ModulePageFrame* frame_;
    QVBoxLayout* body_;
    int localeListener_ = -1;
    bool mobile_ = false;
    // What the fields hold while another panel is shown.
    QString nom_, current_, password_, confirmation_;
    QString nomError_, currentError_, passwordError_, confirmationError_;
    bool nameTouched_ = false;
};
