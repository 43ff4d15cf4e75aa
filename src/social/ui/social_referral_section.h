#pragma once

#include "session/boutique.h"
#include "social/ui/social_routes.h"

#include <QWidget>

class PrimaryButton;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SocialReferralSectionState;
class ToastCenter;

// The referral programme's card, with its switch, reward, code and tracked link, shared or copied.
class SocialReferralSection : public QWidget {
    Q_OBJECT
public:
    SocialReferralSection(SocialUiSources sources, Boutique shop, QWidget* parent = nullptr);
    // Over a state made elsewhere (taken over); refusals and failures toast on toasts.
    SocialReferralSection(SocialReferralSectionState* state, ToastCenter& toasts, QWidget* parent = nullptr);
    SocialReferralSectionState* state() const { return state_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void refresh();
    void refused(int outcome);

    SocialReferralSectionState* state_ = nullptr;
    ToastCenter& toasts_;
    QCheckBox* enabled_ = nullptr;
    QWidget* onBlock_ = nullptr;
    QLineEdit* reward_ = nullptr;
    QLabel* code_ = nullptr;
    QPushButton* copy_ = nullptr;
    PrimaryButton* share_ = nullptr;
    QBoxLayout* buttons_ = nullptr;
};
