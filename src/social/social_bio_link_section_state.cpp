/*
 * Builds the bio-link text once at construction and hands that same text to the share service for
 * copying or sharing.
 */
#include "social/social_bio_link_section_state.h"

#include "foundation/app_translations.h"
#include "social/social_pdf_services.h"
#include "social/social_presence_service.h"
#include "social/social_share_service.h"

// The text is built from the member shop_, as the parameter has already been moved from; shop_
// must therefore stay declared before text_.
SocialBioLinkSectionState::SocialBioLinkSectionState(const SocialPresenceService& presence, SocialShareService& share, Boutique shop)
    : share_(share), shop_(std::move(shop)), text_(presence.buildBioLinkText(shop_)) {}

QColor SocialBioLinkSectionState::tint() const { return socialPdfColor(shop_); }

QCoro::Task<void> SocialBioLinkSectionState::copy() {
    auto copying = share_.copyText(text_, trKey("social_bio_copied"));
    co_await copying;
}

QCoro::Task<void> SocialBioLinkSectionState::share() {
    auto sharing = share_.shareText(shop_, QStringLiteral("bio"), text_);
    co_await sharing;
}
