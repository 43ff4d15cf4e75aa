/*
 * Plans one post a day for seven days by running an ordered chain of rules and keeping the first
 * that applies and whose template the shop has. Facts that hold for the whole week, such as a
 * usable promotion or unshared products, are computed once, and the weekday is then read for each
 * day. The last rule has no condition and names a universal template, so each day receives a
 * suggestion.
 */
#include "social/social_editorial_calendar_service.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "social/social_content_template_service.h"

#include <algorithm>
#include <array>
#include <set>

// The clock's time is converted to local time before the date is taken, otherwise the day could be
// wrong around midnight.
QDate SocialEditorialCalendarService::today() const { return clock_.now().toLocalTime().date(); }

std::vector<EditorialSuggestion> SocialEditorialCalendarService::buildWeekPlan(const Boutique& boutique,
                                                                               const std::vector<SocialPromotion>& promotions,
                                                                               const std::vector<Produit>& unsharedProducts) const {
    const std::vector<SocialContentTemplate> templates = SocialContentTemplateService::forBoutique(boutique);
    std::set<QString> offered;
    for (const SocialContentTemplate& t : templates) offered.insert(t.id);
    const QDateTime now = clock_.now();
    // Usability is judged at the present moment, not on the planned day, so a promotion usable now
    // also counts for a Saturday later in the week.
    const bool promo = std::any_of(promotions.begin(), promotions.end(), [&](const SocialPromotion& p) { return p.isUsable(now); });
    const bool unshared = !unsharedProducts.empty();
    const std::optional<BoutiqueType> type = boutique.boutiqueType();
    const bool food = type && (*type == BoutiqueType::restauration || *type == BoutiqueType::cafeBar ||
                               *type == BoutiqueType::boulangeriePatisserie);
    const QDate first = today();

    std::vector<EditorialSuggestion> plan;
    for (int i = 0; i < 7; ++i) {
        const QDate day = first.addDays(i);
        const int weekday = day.dayOfWeek();
        struct Rule {
            bool applies;
            const char* id;
            const char* reason;
        };
        // Order is priority. With unshared products and a usable promotion, today gives
        // "nouveaute" even on a Friday, a later Friday gives "promo", and a Tuesday falls through
        // to "stock_limite". Without unshared products that Tuesday gives "bio_link".
        const std::array<Rule, 6> rules{{
            {i == 0 && unshared, "nouveaute", "social_calendar_reason_unshared"},
            {promo && (weekday == Qt::Friday || weekday == Qt::Saturday), "promo", "social_calendar_reason_promo"},
            {(weekday == Qt::Monday || weekday == Qt::Wednesday) && food, "menu_du_jour", "social_calendar_reason_menu"},
            {weekday == Qt::Sunday, "catalogue", "social_calendar_reason_catalog"},
            {unshared, "stock_limite", "social_calendar_reason_stock"},
            {true, "bio_link", "social_calendar_reason_bio"},
        }};
        for (const Rule& r : rules) {
            const QString id = QString::fromUtf8(r.id);
            if (!r.applies || !offered.count(id)) continue;
            // The id was found in offered, which was filled from these same templates, so the
            // lookup succeeds and t can be dereferenced.
            const std::optional<SocialContentTemplate> t = SocialContentTemplateService::find(templates, id);
            plan.push_back({day, id, t->titleKey, QString::fromUtf8(r.reason)});
            break;
        }
    }
    return plan;
}

QString SocialEditorialCalendarService::formatDayLabel(const QDate& date) {
    static const std::array<const char*, 7> keys{"social_day_mon", "social_day_tue", "social_day_wed", "social_day_thu",
                                                 "social_day_fri", "social_day_sat", "social_day_sun"};
    // Qt numbers days from Monday 1 to Sunday 7 and returns 0 for an invalid date. The clamp turns
    // that 0 into 1, keeping the index below within 0 to 6.
    const int weekday = std::clamp(date.dayOfWeek(), 1, 7);
    return tr(QString::fromUtf8(keys[weekday - 1])) + QLatin1Char(' ') + QString::number(date.day()) + QLatin1Char('/') +
           QString::number(date.month());
}
