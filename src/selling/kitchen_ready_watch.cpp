/*
 * Polls the display services for tickets made ready since a remembered moment and turns each new
 * one into a translated notice. A one-shot timer runs a look and then arms the next, so looks
 * follow one another and do not overlap. The moment starts at construction.
 */
#include "selling/kitchen_ready_watch.h"

#include "foundation/app_translations.h"
#include "foundation/record_fields.h"
#include "restaurant/table_section.h"
#include "selling/selling_neighbours.h"

KitchenReadyWatch::KitchenReadyWatch(std::shared_ptr<DisplayServices> displays, platform::Clock& clock,
                                     std::function<bool()> shown, std::function<void(QString, QString)> notice)
    : displays_(std::move(displays)), clock_(clock), shown_(std::move(shown)), notice_(std::move(notice)),
      lastCheckMs_(clock.nowMs()) {}

// Reset by hand because members die in reverse order: alerted_ would otherwise go before the timer
// whose callback uses it.
KitchenReadyWatch::~KitchenReadyWatch() { timer_.reset(); }

void KitchenReadyWatch::startPolling() { schedule(); }

void KitchenReadyWatch::schedule() {
    // The timer dies with this watch: its callback never outlives it.
    timer_ = clock_.singleShot(kPollMs, [this] {
        check();
        schedule();
    });
}

void KitchenReadyWatch::check() {
    // Leaves before lastCheckMs_ moves, so tickets made ready behind a hidden screen are still
    // asked for at the next visible look.
    if (!shown_()) return;
    const std::vector<docdb::Map> tickets = displays_->readyTicketsSince(lastCheckMs_);
    if (tickets.empty()) return;
    for (const docdb::Map& t : tickets) {
        const QString id = records::textForm(t.value(QStringLiteral("id"))).value_or(QString());
        if (id.isEmpty() || alerted_.contains(id)) continue;
        alerted_.insert(id);
        const QString table = records::textForm(t.value(QStringLiteral("table"))).value_or(QString());
        const QString numero = records::textForm(t.value(QStringLiteral("numero"))).value_or(QString());
        const QString message = table.isEmpty()
                                    ? trParams(QStringLiteral("kitchen_ready_alert_order"), {{QStringLiteral("numero"), numero}})
                                    : trParams(QStringLiteral("kitchen_ready_alert_table"),
                                               {{QStringLiteral("table"), TableSection::nameAfterTableWord(table)},
                                                {QStringLiteral("numero"), numero}});
        notice_(AppTranslations::tr(QStringLiteral("kitchen_ready_alert_title")), message);
    }
    // Moves only after a look that found tickets. After an empty look at 14000 the next one still
    // asks since the older moment, and alerted_ keeps a ticket returned again from being told
    // twice.
    lastCheckMs_ = clock_.nowMs();
}
