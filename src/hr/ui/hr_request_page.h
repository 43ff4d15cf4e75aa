#pragma once

#include "hr/ui/hr_request_table_delegate.h"
#include "hr/ui/hr_ui_sources.h"
#include "hr/ui/rh_list_page.h"

#include <QList>
#include <QPair>
#include <QVariant>

#include <functional>
#include <QPointer>
#include <QWidget>

class HrRequestPageState;
class Navigator;

// The layout the absences, leave and bonuses pages share: the app bar with the cards-or-table
// toggle (hidden on a phone, which always shows cards), the new button for a holder of the
// page's manage right, the missing-company banner, the page's filters and the live list as
// cards (with their decisions) or as the desktop table. A page gives its texts, columns and
// filters and answers the taps.
class HrRequestPage : public RhListPage {
    Q_OBJECT
public:
    struct Look {
        QString name;        // the objects' prefix: "absences", "conges", "primes"
        QString titleKey;
        QString emptyKey;
        QString emptyIcon;
        QString newKey;
        int tableMinWidth = 1050;
        QList<HrRequestTableDelegate::Column> columns;
        bool bonusCards = false;
    };

    ~HrRequestPage() override;

    // The table of requests over a period (absences, leave): employee, kind, period, days, status.
    static QList<HrRequestTableDelegate::Column> periodColumns();

    HrRequestPageState& requestState() const { return *state_; }
    // Opens the page's form for a new record, for a holder of the right.
    virtual void openNew() = 0;
    // A tap on a listed row, in cards or table.
    virtual void tapRow(int row) { Q_UNUSED(row); }
    // A card's approve or refuse button.
    virtual void decide(int row, bool approve) {
        Q_UNUSED(row);
        Q_UNUSED(approve);
    }

protected:

    // Takes the state.
    HrRequestPage(HrUiSources sources, Navigator& nav, HrRequestPageState* state, Look look, QWidget* parent);
    // Called at the end of the page's constructor: the filters above the list and whether the
    // new button shows.
    void build(QWidget* filters, bool canCreate);

    // A drop-down filter in the module field look: "all" first (no value), then the entries
    // (value, translation key); chosen() gets the value, an invalid one for "all".
    static QWidget* filterCombo(const QString& labelKey, const QList<QPair<QVariant, QString>>& entries,
                                std::function<void(const QVariant&)> chosen, const QString& name);
    // Two filters side by side, of equal width.
    static QWidget* filterRow(QWidget* a, QWidget* b);

    void resizeEvent(QResizeEvent* event) override;

private:
    void buildList();

    HrRequestPageState* state_;
    Look look_;
};
