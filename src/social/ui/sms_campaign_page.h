#pragma once

#include "docdb/database.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class BottomSheet;
class ModulePageFrame;
class Navigator;
class QBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class SessionUserSource;
class SmsCampaignPageState;
class SocialBulkSmsService;
class SocialClientSegmentService;
class ToastCenter;
class WriteGuardService;

// What the campaign page is built from.
struct SmsCampaignPageSources {
    const SessionUserSource& session;
    const SocialClientSegmentService& segments;
    const SocialBulkSmsService& sms;
    docdb::Database db;
    WriteGuardService& guard;
    ToastCenter& toasts;
};

// One text message to customers chosen by hand, or to all who have a phone: the figures, the
// selection card and its sheet, the message, and the send.
class SMSCampaignPage : public QWidget {
    Q_OBJECT
public:
    SMSCampaignPage(SmsCampaignPageSources sources, Boutique shop, bool showDrawer, Navigator& nav, QWidget* parent = nullptr);

    SmsCampaignPageState& state() const { return *state_; }
    QPlainTextEdit* messageField() const { return message_; }
    // Opens the selection sheet over the page.
    BottomSheet* openSelectionSheet();
    // What the send button runs.
    QCoro::Task<void> submit();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void refresh();
    void applyWidth();
    void showMessageError(const QString& key);

    SmsCampaignPageSources sources_;
    Navigator& nav_;
    SmsCampaignPageState* state_;
    ModulePageFrame* frame_;
    QWidget* column_;
    QLabel* totalValue_;
    QLabel* totalLabel_;
    QLabel* selectedValue_;
    QLabel* displayedValue_;
    QLabel* badge_;
    QLabel* tileTitle_;
    QLabel* tileNames_;
    QPlainTextEdit* message_;
    QLabel* messageError_;
    QBoxLayout* actions_;
    QPushButton* send_;
    QPushButton* cancel_;
    bool phone_ = false;
};
