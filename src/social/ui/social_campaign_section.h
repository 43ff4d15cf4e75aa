#pragma once

#include "docdb/database.h"
#include "session/boutique.h"

#include <QWidget>

class BottomSheet;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class SocialCampaignService;
class SocialCampaignSheetState;
class SocialClientSegmentService;
class SocialPresenceService;
class ToastCenter;
class WriteGuardService;
class PrimaryButton;

// What the hub's campaign card and sheet are built from.
struct SocialCampaignSources {
    const SocialClientSegmentService& segments;
    const SocialCampaignService& campaigns;
    const SocialPresenceService& presence;
    docdb::Database db;
    WriteGuardService& guard;
    ToastCenter& toasts;
};

// The hub's campaign sheet: the segment and its count, the message, its polish and the send.
class SocialCampaignSheet : public QWidget {
    Q_OBJECT
public:
    SocialCampaignSheet(SocialCampaignSources sources, Boutique shop, QWidget* parent = nullptr);
    SocialCampaignSheetState& state() const { return *state_; }
    QComboBox* segmentBox() const { return segment_; }
    QPlainTextEdit* messageField() const { return message_; }
    QCoro::Task<void> send();

private:
    void refresh();

    SocialCampaignSources sources_;
    SocialCampaignSheetState* state_;
    QComboBox* segment_;
    QLabel* recipients_;
    QPlainTextEdit* message_;
    PrimaryButton* send_;
};

// Opens the campaign sheet over host; returns at once.
BottomSheet* showSocialCampaignSheet(SocialCampaignSources sources, Boutique shop, QWidget* host);

// The hub's campaigns card: whether SMS is set up, and the way into the sheet.
class SocialCampaignSection : public QWidget {
    Q_OBJECT
public:
    SocialCampaignSection(SocialCampaignSources sources, Boutique shop, QWidget* parent = nullptr);
    QLabel* subtitle() const { return subtitle_; }
    BottomSheet* open();

private:
    SocialCampaignSources sources_;
    Boutique shop_;
    QLabel* subtitle_;
};
