#pragma once

#include "social/social_presence_status.h"

#include <QWidget>

#include <functional>

class ElidedLabel;
class QLabel;
class QProgressBar;
class QWidget;
class SocialMaturityBadge;

// The hub's short status: the maturity score beside its badge, the checklist's progress and,
// when the shop has an address, the address with a copy glyph.
class SocialHubCompactStatusBar : public QWidget {
    Q_OBJECT
public:
    SocialHubCompactStatusBar(std::function<void()> onCopyAddress, QWidget* parent = nullptr);
    void setStatus(const SocialPresenceStatus& status);
    QProgressBar* progress() const { return progress_; }
    QWidget* addressRow() const { return addressRow_; }

private:
    std::function<void()> onCopy_;
    QLabel* score_ = nullptr;
    SocialMaturityBadge* badge_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* steps_ = nullptr;
    QWidget* addressRow_ = nullptr;
    ElidedLabel* address_ = nullptr;
};
