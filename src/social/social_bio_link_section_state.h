#pragma once

#include "session/boutique.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QString>

class SocialPresenceService;
class SocialShareService;

// The bio-link card's text and tint, copied or shared; keeps nothing of its own.
class SocialBioLinkSectionState {
public:
    SocialBioLinkSectionState(const SocialPresenceService& presence, SocialShareService& share, Boutique shop);

    const QString& text() const { return text_; }
    // The storefront's main colour, the default green when it does not read.
    QColor tint() const;
    // The clipboard and the "social_bio_copied" toast; no share recorded.
    QCoro::Task<void> copy();
    // The share sheet, recorded as a "bio" share.
    QCoro::Task<void> share();

private:
    SocialShareService& share_;
    Boutique shop_;
    QString text_;
};
