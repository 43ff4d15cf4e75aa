#pragma once

#include "sale/social_promotion_service.h"
#include "session/session_user_source.h"
#include "session/utilisateur.h"
#include "social/coupon_admin_service.h"
#include "social_fixture.h"

// The social fixture with a signed-in user (the owner unless told) and the coupon writes.
class CouponFixture : public SocialFixture {
protected:
    CouponFixture() { signInAs(std::nullopt); }
    // No role: the owner, who may do everything; "Collaborateur": a cashier without the social right.
    void signInAs(const std::optional<QString>& role) {
        docdb::Map m{{"id", "U1"}, {"nom", "Aminata"}};
        if (role) {
            m.insert("role", *role);
            m.insert("code", "1234");
        }
        session.setUser(Utilisateur::fromJson("U1", m));
    }
    static SocialPromotion promo(const QString& code, std::function<void(SocialPromotion&)> tweak = {}) {
        SocialPromotion p;
        p.titre = QStringLiteral("Promo ") + code;
        p.code = code;
        p.valeur = 10;
        if (tweak) tweak(p);
        return p;
    }
    // Stored as a new promotion; its id back.
    QString put(const SocialPromotion& p) {
        SocialPromotionService::save(QStringLiteral("B1"), p, world.db(), world.guard());
        const std::optional<SocialPromotion> found =
            await(SocialPromotionService::findByCode(QStringLiteral("B1"), p.code, world.db(), world.guard()));
        return found ? found->id : QString();
    }
    std::optional<SocialPromotion> byCode(const QString& code) {
        return await(SocialPromotionService::findByCode(QStringLiteral("B1"), code, world.db(), world.guard()));
    }
    std::vector<SocialPromotion> all() { return await(SocialPromotionService::getPromotions("B1", world.db(), world.guard())); }
    static Boutique shopIn(const QString& devise, docdb::Map siteWeb = {}) {
        docdb::Map m = shopMap(std::move(siteWeb));
        m.insert("devise", devise);
        return Boutique::fromJson("B1", m);
    }

    FixedSessionUserSource session;
    CouponAdminService coupons{world.db(), world.guard(), session};
};
