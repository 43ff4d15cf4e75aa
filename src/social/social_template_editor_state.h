#pragma once

#include "catalogue/produit.h"
#include "sale/social_promotion.h"
#include "session/boutique.h"
#include "social/social_content_template.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class SocialPresenceService;
class SocialShareService;

// A template being finished for one post: the product and the promotion it names, and its text,
// which a new choice rebuilds (losing edits); copied, enhanced or shared.
class SocialTemplateEditorState : public QObject {
    Q_OBJECT
public:
    // promotions: those usable now, in the shop's order.
    SocialTemplateEditorState(const SocialPresenceService& presence, SocialShareService& share, Boutique shop,
                              SocialContentTemplate contentTemplate, std::vector<Produit> products,
                              std::vector<SocialPromotion> promotions, QObject* parent = nullptr);

    const SocialContentTemplate& contentTemplate() const { return template_; }
    // Product names, empty when the template offers no product or none is published.
    QStringList productChoices() const;
    // Each usable promotion as "titre (code)"; empty when none is usable.
    QStringList promotionChoices() const;
    int productIndex() const { return product_; }
    int promotionIndex() const { return promotion_; }
    const QString& text() const { return text_; }

    void chooseProduct(int index);
    void choosePromotion(int index);
    void setText(const QString& text) { text_ = text; }
    void enhance();
    QCoro::Task<void> copy();
    // Starts the share ("instagram") without waiting, and asks the sheet to close.
    void share();

signals:
    void textReplaced();
    void closeRequested();

private:
    void rebuild();

    const SocialPresenceService& presence_;
    SocialShareService& share_;
    Boutique shop_;
    SocialContentTemplate template_;
    std::vector<Produit> products_;
    std::vector<SocialPromotion> promotions_;
    int product_ = -1;    // none
    int promotion_ = -1;  // none
    QString text_;
};
