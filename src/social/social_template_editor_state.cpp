/*
 * Holds the caption being edited and replaces it whenever a choice changes. Choices are positions
 * in two lists fixed at construction, with -1 for none; rebuild() turns them into a new caption,
 * while enhance() reworks the current one, manual edits included. Both emit textReplaced(), which
 * setText() does not, as that text comes from the caller.
 */
#include "social/social_template_editor_state.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "social/social_content_template_service.h"
#include "social/social_share_service.h"

SocialTemplateEditorState::SocialTemplateEditorState(const SocialPresenceService& presence, SocialShareService& share, Boutique shop,
                                                     SocialContentTemplate contentTemplate, std::vector<Produit> products,
                                                     std::vector<SocialPromotion> promotions, QObject* parent)
    : QObject(parent), presence_(presence), share_(share), shop_(std::move(shop)), template_(std::move(contentTemplate)),
      products_(std::move(products)), promotions_(std::move(promotions)) {
    if (template_.usesProduct && !products_.empty()) product_ = 0;
    if (!promotions_.empty()) promotion_ = 0;
    // No one can be connected yet, so the first text is read through text() rather than learnt
    // from the signal.
    rebuild();
}

QStringList SocialTemplateEditorState::productChoices() const {
    QStringList out;
    if (!template_.usesProduct) return out;
    // Same order as products_, so a row number can go straight to chooseProduct().
    for (const Produit& p : products_) out << p.nom;
    return out;
}

QStringList SocialTemplateEditorState::promotionChoices() const {
    QStringList out;
    for (const SocialPromotion& p : promotions_) out << p.titre + QStringLiteral(" (") + p.code + QLatin1Char(')');
    return out;
}

void SocialTemplateEditorState::chooseProduct(int index) {
    // With three products only 0 to 2 are accepted; anything else, -1 included, leaves the choice
    // and the edited text as they are.
    if (!template_.usesProduct || index < 0 || index >= int(products_.size())) return;
    product_ = index;
    rebuild();
}

void SocialTemplateEditorState::choosePromotion(int index) {
    if (index < 0 || index >= int(promotions_.size())) return;
    promotion_ = index;
    rebuild();
}

void SocialTemplateEditorState::rebuild() {
    const std::optional<Produit> produit = product_ >= 0 ? std::optional<Produit>(products_[size_t(product_)]) : std::nullopt;
    const std::optional<SocialPromotion> promotion =
        promotion_ >= 0 ? std::optional<SocialPromotion>(promotions_[size_t(promotion_)]) : std::nullopt;
    text_ = SocialContentTemplateService::buildCaption(presence_, shop_, produit, promotion, template_);
    emit textReplaced();
}

void SocialTemplateEditorState::enhance() {
    text_ = SocialCaptionEnhancerService::enhance(shop_, text_);
    emit textReplaced();
}

QCoro::Task<void> SocialTemplateEditorState::copy() {
    auto copying = share_.copyText(text_, trKey("social_caption_copied"));
    co_await copying;
}

void SocialTemplateEditorState::share() {
    // shareText() takes the shop and the text by value, so the share does not depend on this
    // object once the sheet closes.
    runInBackground(share_.shareText(shop_, QStringLiteral("instagram"), text_), logBackgroundFailure(QStringLiteral("template share")));
    emit closeRequested();
}
