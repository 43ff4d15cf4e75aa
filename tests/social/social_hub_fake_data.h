/*
 * Stands in for the hub's data source, so a test decides what each read returns, when it returns
 * and whether it throws. A read raises its counter, waits in pause, looks at its failure flag if
 * it has one, then answers with a copy of the prepared field. Since the counter goes up before the
 * wait, a test can see a read that has started and not yet answered. Flags and fields are looked
 * at after the wait, so a change made during the delay still reaches a read under way. The two
 * share actions don't wait and just keep what they were given.
 */
#pragma once

#include "catalogue/produit.h"
#include "social/social_hub_data.h"
#include "social/social_presence_status.h"

#include <QCoro/QCoroTimer>

#include <chrono>
#include <stdexcept>

// The hub's reads and actions for a test: each call counted, answered with what the test put
// here, after delayMs when set, or failed on demand. Answers are copies: the task library moves
// from an lvalue handed to co_return.
class SocialHubFakeData : public SocialHubData {
public:
    // One counter for each read, and one for the catalogue export; shop link shares are counted by
    // the length of shareSources.
    int statusCalls = 0, unsharedCalls = 0, publishedCalls = 0, promotionsCalls = 0, namesCalls = 0, catalogCalls = 0;
    // How many unshared loads had started when the status load answered.
    int unsharedStartedAtStatus = -1;
    QStringList shareSources;
    std::vector<Produit> exported;
    // By default two of the five steps are done, the first two ids in statusOf.
    SocialPresenceStatus status = statusOf({true, true, false, false, false}, QStringLiteral("https://shops.test/b/kaloum"));
    std::vector<Produit> unshared, published;
    std::vector<SocialPromotion> promotionList;
    QHash<QString, QString> names;
    // failStatus breaks both the status and the unshared products; failProducts breaks just the
    // published ones. The product names have no flag.
    bool failStatus = false, failProducts = false, failPromotions = false;
    int delayMs = 0;

    // Pairs flag i with id i. A shorter list gives a shorter checklist, so {true, false} makes two
    // steps, and a sixth flag or later gets the id "extra" instead of reading past the ids.
    static SocialPresenceStatus statusOf(std::vector<bool> done, QString url = {}) {
        static const QStringList ids{"site_active", "products_published", "instagram_ready", "shop_shared", "product_shared"};
        SocialPresenceStatus s;
        for (size_t i = 0; i < done.size(); ++i) s.checklist.push_back({ids.value(int(i), QStringLiteral("extra")), done[i]});
        s.shopUrl = std::move(url);
        return s;
    }
    static Produit product(const QString& id, const QString& nom, qint64 prix = 25000, QString image = {}) {
        docdb::Map m{{"nom", nom}, {"prix_vente", prix}};
        if (!image.isEmpty()) m.insert("image", image);
        return Produit::fromJson(id, m);
    }
    // Numbers start at 1: products(2) gives P1 "Article 1" and P2 "Article 2", both at the default
    // price of 25000. A count of 0 gives an empty list.
    static std::vector<Produit> products(int count, const QString& prefix = QStringLiteral("P")) {
        std::vector<Produit> list;
        for (int i = 1; i <= count; ++i) list.push_back(product(prefix + QString::number(i), QStringLiteral("Article ") + QString::number(i)));
        return list;
    }

    QCoro::Task<SocialPresenceStatus> loadStatus(Boutique) override {
        ++statusCalls;
        auto waiting = pause();
        co_await waiting;
        // Taken after the wait and before the failure check. It is 1 when one unshared load
        // started while the status was still waiting, 0 when none had started, and stays -1 as
        // long as no status load has come this far.
        unsharedStartedAtStatus = unsharedCalls;
        if (failStatus) throw std::runtime_error("status read failed");
        SocialPresenceStatus answer = status;
        co_return answer;
    }
    QCoro::Task<std::vector<Produit>> unsharedPublishedProducts(Boutique) override {
        ++unsharedCalls;
        auto waiting = pause();
        co_await waiting;
        if (failStatus) throw std::runtime_error("unshared read failed");
        std::vector<Produit> answer = unshared;
        co_return answer;
    }
    QCoro::Task<std::vector<Produit>> publishedProducts(Boutique) override {
        ++publishedCalls;
        auto waiting = pause();
        co_await waiting;
        if (failProducts) throw std::runtime_error("products read failed");
        std::vector<Produit> answer = published;
        co_return answer;
    }
    QCoro::Task<std::vector<SocialPromotion>> promotions(Boutique) override {
        ++promotionsCalls;
        auto waiting = pause();
        co_await waiting;
        if (failPromotions) throw std::runtime_error("promotions read failed");
        std::vector<SocialPromotion> answer = promotionList;
        co_return answer;
    }
    QCoro::Task<QHash<QString, QString>> productNames(Boutique) override {
        ++namesCalls;
        auto waiting = pause();
        co_await waiting;
        QHash<QString, QString> answer = names;
        co_return answer;
    }
    QCoro::Task<void> shareShopLink(Boutique, QString source) override {
        shareSources << source;
        co_return;
    }
    QCoro::Task<void> shareCatalog(Boutique, std::vector<Produit> list) override {
        ++catalogCalls;
        // A second export replaces the first list, while catalogCalls keeps counting.
        exported = std::move(list);
        co_return;
    }

private:
    QCoro::Task<void> pause() {
        // Zero or a negative delay ends here without a sleep, so the event loop isn't needed for
        // the answer.
        if (delayMs <= 0) co_return;
        auto sleeping = QCoro::sleepFor(std::chrono::milliseconds(delayMs));
        co_await sleeping;
    }
};
