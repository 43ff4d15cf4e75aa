/*
 * Adds three filter chips and their sheets to a request list page, along with the bonus table's
 * look and the opening of the bonus form. A tap on the type or status chip clears a set filter or
 * opens a choice sheet; the period chip opens a sheet of its own. Choices are written to
 * PrimesPageState, whose filtersChanged signal calls refreshChips to read the chips' texts back.
 * Creating and editing both go through openForm, which needs the right to manage.
 */
#include "hr/ui/primes_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "hr/prime_form_screen.h"
#include "hr/primes_page_state.h"
#include "hr/ui/statut_tone.h"
#include "ui/bottom_sheet.h"
#include "ui/chip.h"
#include "ui/flow_layout.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString primesPageTr(const QString& key) { return AppTranslations::tr(key); }

// One line of a choice sheet: its text from the left, the whole line answering a tap.
class PpChoiceLine : public QWidget {
public:
    PpChoiceLine(const QString& text, std::function<void()> onTap) : onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(44);
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(20, 0, 20, 0);
        auto* label = new QLabel(text, this);
        label->setWordWrap(true);
        Theme::setText(label, 15, 600, Theme::Tone::ink);
        h->addWidget(label, 1);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The plain label does not accept mouse events, so a release on the text reaches the line
        // too. An empty onTap_ leaves the line inert.
        if (e->button() == Qt::LeftButton && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
};

HrRequestPage::Look primesLook() {
    using Column = HrRequestTableDelegate::Column;
    using Kind = Column::Kind;
    HrRequestPage::Look look;
    look.name = QStringLiteral("primes");
    look.titleKey = trKey("bonuses");
    look.emptyKey = trKey("no_bonus_yet");
    look.emptyIcon = QStringLiteral("payments");
    look.newKey = trKey("new_bonus");
    look.tableMinWidth = 1000;
    look.bonusCards = true;
    // Each column gives its header key, relative width, alignment, way of painting and the model
    // role it reads. The amount is read from CountRole and painted as money, so the role's name
    // alone does not tell what it carries on this page.
    look.columns = {Column{trKey("employee"), 3, Qt::AlignLeft, Kind::name, Qt::DisplayRole},
                    Column{trKey("type"), 2, Qt::AlignLeft, Kind::text, HrRequestPageState::KindRole},
                    Column{trKey("period"), 2, Qt::AlignLeft, Kind::text, HrRequestPageState::PeriodRole},
                    Column{trKey("amount"), 2, Qt::AlignRight, Kind::money, HrRequestPageState::CountRole},
                    Column{trKey("status"), 2, Qt::AlignHCenter, Kind::badge, QueryListModel::BadgeRole}};
    return look;
}
}  // namespace

PrimesPage::PrimesPage(HrUiSources sources, Boutique shop, Navigator& nav, QWidget* parent)
    : HrRequestPage(sources, nav, new PrimesPageState(HrRequestPageSources{sources.hr, sources.store, statutTone}, std::move(shop)),
                    primesLook(), parent) {
    // The chips start with empty texts; refreshChips fills them before the row is built.
    typeChip_ = ModulePageUi::filterChip(QString(), [this] { tapTypeChip(); }, false);
    typeChip_->setObjectName(QStringLiteral("primesTypeChip"));
    statusChip_ = ModulePageUi::filterChip(QString(), [this] { tapStatusChip(); }, false);
    statusChip_->setObjectName(QStringLiteral("primesStatusChip"));
    // The last argument is fixed at true here, and refreshChips does not call setSelected on this
    // chip, unlike on the other two.
    periodChip_ = ModulePageUi::filterChip(QString(), [this] { openPeriodSheet(); }, true);
    periodChip_->setObjectName(QStringLiteral("primesPeriodChip"));
    refreshChips();
    QWidget* chips = ModulePageUi::filterChipsRow({typeChip_, statusChip_, periodChip_});
    chips->setObjectName(QStringLiteral("primesChips"));
    connect(&state(), &HrRequestPageState::filtersChanged, this, &PrimesPage::refreshChips);
    build(chips, state().canManage());
}

// The unchecked cast holds because the constructor gives the base class a PrimesPageState.
PrimesPageState& PrimesPage::state() const { return static_cast<PrimesPageState&>(requestState()); }

void PrimesPage::refreshChips() {
    typeChip_->setText(state().typeChipText());
    typeChip_->setSelected(state().typeFilter().has_value());
    statusChip_->setText(state().statusChipText());
    statusChip_->setSelected(state().statusFilter().has_value());
    periodChip_->setText(state().periodChipText());
    // A new text changes the chip's preferred width; updateGeometry tells the row's layout to ask
    // for it again.
    for (Chip* c : {typeChip_, statusChip_, periodChip_}) c->updateGeometry();
}

// Shows one line per entry and calls chosen with the picked entry's number. The pick travels
// through the sheet: a tapped line closes it with the number, and onClosed passes that on. The
// sheet is returned already open.
BottomSheet* PrimesPage::choiceSheet(const QString& titleKey, const QList<QPair<int, QString>>& entries, std::function<void(int)> chosen) {
    auto* sheet = new BottomSheet(window(), 0.8, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("primesChoiceSheet"));
    QVBoxLayout* l = sheet->panelLayout();
    l->setContentsMargins(0, 0, 0, 12);
    l->addWidget(HeadingKit::sheetHandle());
    auto* title = new QLabel(primesPageTr(titleKey));
    title->setContentsMargins(20, 4, 20, 8);
    Theme::setText(title, 17, 800, Theme::Tone::ink);
    l->addWidget(title);
    QPointer<BottomSheet> self(sheet);
    for (const auto& [value, key] : entries) {
        const int v = value;
        auto* line = new PpChoiceLine(primesPageTr(key), [self, v] {
            if (self) self->close(v);
        });
        line->setObjectName(QStringLiteral("choice_") + QString::number(value));
        l->addWidget(line);
    }
    sheet->onClosed([chosen](const QVariant& v) {
        // A close without a pick brings an invalid QVariant and leaves the filter as it was. A
        // picked 0 is still a valid QVariant, so an enum value of 0 is not mistaken for a
        // dismissal.
        if (v.isValid()) chosen(v.toInt());
    });
    sheet->open();
    return sheet;
}

// Works as a toggle: with a type set, the tap clears it and returns null, since no sheet opens;
// otherwise the open choice sheet is returned.
BottomSheet* PrimesPage::tapTypeChip() {
    if (state().typeFilter()) {
        state().setTypeFilter(std::nullopt);
        return nullptr;
    }
    QList<QPair<int, QString>> entries;
    for (TypePrime t : TypePrimes::all()) entries << qMakePair(int(t), TypePrimes::labelKey(t));
    PrimesPageState* st = &state();
    return choiceSheet(trKey("type"), entries, [st](int v) { st->setTypeFilter(TypePrime(v)); });
}

BottomSheet* PrimesPage::tapStatusChip() {
    if (state().statusFilter()) {
        state().setStatusFilter(std::nullopt);
        return nullptr;
    }
    QList<QPair<int, QString>> entries;
    for (StatutPrime s : StatutPrimes::all()) entries << qMakePair(int(s), StatutPrimes::labelKey(s));
    PrimesPageState* st = &state();
    return choiceSheet(trKey("status"), entries, [st](int v) { st->setStatusFilter(StatutPrime(v)); });
}

// The arrows and the month chips act differently: a year step is written to the state at once and
// the sheet stays open, while a month or "all" is written and closes the sheet. Dismissing it
// without a month therefore keeps the years already stepped.
BottomSheet* PrimesPage::openPeriodSheet() {
    auto* sheet = new BottomSheet(window(), 0.5, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("primesPeriodSheet"));
    QVBoxLayout* l = sheet->panelLayout();
    l->setContentsMargins(20, 0, 20, 16);
    l->setSpacing(12);
    l->addWidget(HeadingKit::sheetHandle());
    PrimesPageState* st = &state();
    auto* years = new QHBoxLayout;
    auto* prev = new QToolButton;
    prev->setObjectName(QStringLiteral("primesPreviousYear"));
    prev->setIcon(Icons::icon(QStringLiteral("chevron_left"), Theme::darkText, 26));
    prev->setAutoRaise(true);
    prev->setIconSize(QSize(26, 26));
    auto* year = new QLabel(QString::number(st->year()));
    year->setObjectName(QStringLiteral("primesYear"));
    year->setAlignment(Qt::AlignCenter);
    Theme::setText(year, 20, 800, Theme::Tone::ink);
    auto* next = new QToolButton;
    next->setObjectName(QStringLiteral("primesNextYear"));
    next->setIcon(Icons::icon(QStringLiteral("chevron_right"), Theme::darkText, 26));
    next->setAutoRaise(true);
    next->setIconSize(QSize(26, 26));
    years->addWidget(prev);
    years->addWidget(year, 1);
    years->addWidget(next);
    l->addLayout(years);
    // The label is read back from the state after the step, so it shows the year the state holds.
    // The sheet is the context object, so the connection ends with it.
    connect(prev, &QToolButton::clicked, sheet, [st, year] {
        st->setYear(st->year() - 1);
        year->setText(QString::number(st->year()));
    });
    connect(next, &QToolButton::clicked, sheet, [st, year] {
        st->setYear(st->year() + 1);
        year->setText(QString::number(st->year()));
    });
    auto* monthsHost = new QWidget;
    auto* flow = new FlowLayout(monthsHost, 8, 8);
    QPointer<BottomSheet> self(sheet);
    auto* all = ModulePageUi::filterChip(primesPageTr(QStringLiteral("all")), [st, self] {
        st->setMonth(std::nullopt);
        if (self) self->close();
    }, !st->month().has_value());
    all->setObjectName(QStringLiteral("primesMonthAll"));
    flow->addWidget(all);
    for (int m = 1; m <= 12; ++m) {
        // Months are two-digit text, 3 as "03" and 11 as "11". The same text is stored, compared
        // for the selection and used in the object name, so a stored "3" would select no chip.
        const QString mois = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
        Chip* chip = ModulePageUi::filterChip(mois, [st, self, mois] {
            st->setMonth(mois);
            if (self) self->close();
        }, st->month() == mois);
        chip->setObjectName(QStringLiteral("primesMonth") + mois);
        flow->addWidget(chip);
    }
    l->addWidget(monthsHost);
    sheet->open();
    return sheet;
}

void PrimesPage::openNew() { openForm(std::nullopt); }

void PrimesPage::tapRow(int row) {
    if (!state().canManage()) return;
    // When primeAt finds no bonus for the row, the tap has no effect.
    if (const std::optional<Prime> p = state().primeAt(row)) openForm(*p);
}

// A given bonus is opened for editing, nullopt gives the form for a new one. The right is checked
// here because openNew comes straight in without a check of its own.
void PrimesPage::openForm(std::optional<Prime> prime) {
    if (!state().canManage()) return;
    // The coroutine holds its arguments itself and does not touch the page, so the page may close
    // while the form is open. The form's answer is not used here.
    runInBackground([](Navigator& nav, PrimeFormScreen::Args args) -> QCoro::Task<void> {
        auto opening = nav.open<PrimeFormScreen>(std::move(args));
        co_await opening;
    }(nav_, PrimeFormScreen::Args{state().shop(), std::move(prime)}));
}
