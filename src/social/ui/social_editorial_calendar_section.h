/*
 * Declares a widget that is the sole owner of its calendar state, either built from the services
 * and lists or handed over ready-made.
 */
#pragma once

#include "catalogue/produit.h"
#include "sale/social_promotion.h"
#include "session/boutique.h"
#include "social/ui/social_routes.h"

#include <QWidget>

#include <memory>
#include <vector>

class SocialEditorialCalendarSectionState;

// The posting plan of the next seven days, one suggested template a day.
class SocialEditorialCalendarSection : public QWidget {
    Q_OBJECT
public:
    SocialEditorialCalendarSection(SocialUiSources sources, Boutique shop, std::vector<Produit> publishedProducts, std::vector<Produit> unsharedProducts, std::vector<SocialPromotion> promotions, QWidget* parent = nullptr);
    explicit SocialEditorialCalendarSection(std::unique_ptr<SocialEditorialCalendarSectionState> state, QWidget* parent = nullptr);
    ~SocialEditorialCalendarSection() override;
    // Gives write access even through a const section; the reference is valid only while the
    // section lives.
    SocialEditorialCalendarSectionState& state() const { return *state_; }

private:
    std::unique_ptr<SocialEditorialCalendarSectionState> state_;
};
