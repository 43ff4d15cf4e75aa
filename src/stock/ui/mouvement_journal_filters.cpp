// The journal's filter section: presets and type chips, the date range and the shop, type and
// article drop-downs; folded into a panel on a compact layout.
#include "foundation/app_translations.h"
#include "stock/ui/mouvement_journal_page.h"
#include "ui/bottom_sheet.h"
#include "ui/chip.h"
#include "ui/form_state.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QPushButton* chip(const QString& text, bool selected, Theme::Tone tone, const QString& name, std::function<void()> onTap) {
    // Made without a parent; the row it is put into takes it over. The chip does not toggle
    // itself: its selected state is fixed here and a new one is drawn when the filters are
    // rebuilt.
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setProperty("selected", selected);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedHeight(32);
    Theme::setLook(b, selected ? "chip filled" : "chip");
    // An idle chip of the brand's kind reads in the body's slate; the others keep their colour.
    Theme::setTone(b, !selected && tone == Theme::Tone::brand ? Theme::Tone::slateDark : tone);
    QObject::connect(b, &QPushButton::clicked, b, [cb = std::move(onTap)] { cb(); });
    return b;
}

QWidget* badge(int count) {
    auto* l = new QLabel(QString::number(count));
    l->setObjectName(QStringLiteral("activeFilters"));
    l->setAlignment(Qt::AlignCenter);
    // A minimum rather than a fixed size, so a number with more digits can widen the badge.
    l->setMinimumSize(22, 22);
    Theme::setLook(l, "countBadge");
    return l;
}

}  // namespace

QWidget* MouvementJournalPage::buildFilterRows() {
    // Each build gets a fresh form for its fields, while the old one waits for the event loop.
    // Nothing is carried over from it: the new fields take their starting values from the state's
    // filters.
    if (form_) form_->deleteLater();
    form_ = new FormState(this);
    const MouvementJournal::Filters& f = state_->filters();
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);

    // Presets, a separator, the type chips.
    QList<QWidget*> chips;
    // Each pair holds a number of days and its label key; 7 gives the chip named "preset7". The
    // lambda copies days into d because a structured binding cannot be captured directly by
    // reference to its name before C++20.
    for (const auto& [days, key] : {std::pair{1, "today"}, std::pair{7, "last_7_days"}, std::pair{30, "last_30_days"}})
        chips << chip(T(key), state_->isPresetSelected(days), Theme::Tone::brand, QStringLiteral("preset%1").arg(days),
                      [this, d = days] { state_->setPreset(d); });
    auto* sep = new QFrame;
    sep->setFrameShape(QFrame::VLine);
    sep->setFixedHeight(24);
    Theme::setLook(sep, "rule");
    chips << sep;
    // No type at all stands for "all", so this chip is filled exactly when the filter is empty.
    // The drop-down further down reports its "all" item as an empty string instead, so setType()
    // receives both forms.
    chips << chip(T("all_types"), !f.typeMouvement, Theme::Tone::brand, QStringLiteral("typeAll"), [this] { state_->setType(std::nullopt); });
    chips << chip(T("stock_entry"), f.typeMouvement == Mouvement::entree, Theme::Tone::success, QStringLiteral("typeEntry"),
                  [this] { state_->setType(Mouvement::entree); });
    chips << chip(T("stock_exit"), f.typeMouvement == Mouvement::sortie, Theme::Tone::error, QStringLiteral("typeExit"),
                  [this] { state_->setType(Mouvement::sortie); });
    l->addWidget(ModulePageUi::filterChipsRow(chips));

    // A wide layout shows the fields at all times. A compact one shows them only with the panel
    // open, and otherwise the box ends after the chips.
    const bool showFields = !compact_ || state_->panelOpen();
    if (!showFields) return box;

    // In a compact layout the clear button belongs to the open panel; a wide one has it beside the
    // search field, made in rebuildFilters(). The two cases exclude each other, so the shared
    // object name stays unique.
    if (compact_ && state_->activeFiltersCount() > 0) {
        auto* clear = new QPushButton(T("clear_all"));
        clear->setObjectName(QStringLiteral("clearFilters"));
        clear->setCursor(Qt::PointingHandCursor);
        Theme::setLook(clear, "bare");
        Theme::setTone(clear, Theme::Tone::error);
        connect(clear, &QPushButton::clicked, this, [this] {
            search_->blockSignals(true);
            search_->clear();
            search_->blockSignals(false);
            state_->clearAll();
        });
        l->addWidget(clear, 0, Qt::AlignLeft);
    }

    MakeForm::DateRangeOptions range;
    range.allowClear = true;
    // The picker deals in whole days, so the times of the stored range are dropped here and put
    // back when a new range is chosen.
    if (f.range) range.initialValue = qMakePair(f.range->first.date(), f.range->second.date());
    QWidget* date = MakeForm::datePicker(
        *form_, QDate(2023, 1, 1), T("filter_by_date"), QDate(2100, 1, 1), QStringLiteral("dateRange"),
        [this](const QVariant& v) {
            // Two days make a range from the first at 00:00:00 to the second at 23:59:59, so the
            // last day counts in full: 3 to 5 March ends on 5 March at 23:59:59, and the same day
            // twice covers that day. A list of another length, as from an empty value, removes the
            // range.
            const QVariantList days = v.toList();
            if (days.size() == 2)
                state_->setRange(std::pair{QDateTime(days[0].toDate(), QTime(0, 0)), QDateTime(days[1].toDate(), QTime(23, 59, 59))});
            else
                state_->setRange(std::nullopt);
        },
        QMargins(0, 0, 0, 0), QStringLiteral("event"), range);

    // The first item has an empty id, and an unset filter is turned into an empty string below, so
    // "show all" is what appears when no shop is chosen.
    QList<MakeForm::ComboItem> shops = {{QString(), T("show_all")}};
    for (const Boutique& b : state_->shops()) shops.push_back({b.id, b.nom});
    MakeForm::ComboOptions shopOptions;
    shopOptions.initialValue = f.boutiqueId.value_or(QString());
    shopOptions.onChanged = [this](const QVariant& v) { state_->setShop(v.toString()); };
    QWidget* shop = MakeForm::comboBox(*form_, T("shop"), shops, QStringLiteral("boutique_filter"), shopOptions);

    MakeForm::ComboOptions typeOptions;
    // The chips above and this field are built from the same filter, so both show the same type
    // after a rebuild.
    typeOptions.initialValue = f.typeMouvement.value_or(QString());
    typeOptions.onChanged = [this](const QVariant& v) { state_->setType(v.toString()); };
    QWidget* type = MakeForm::comboBox(
        *form_, T("type"), {{QString(), T("all_types")}, {Mouvement::entree, T("stock_entry")}, {Mouvement::sortie, T("stock_exit")}},
        QStringLiteral("type_filter"), typeOptions);

    QList<MakeForm::ComboItem> articles = {{QString(), T("all_articles")}};
    for (const Produit& p : state_->produits()) articles.push_back({p.id, p.nom});
    MakeForm::ComboOptions articleOptions;
    articleOptions.initialValue = f.produitId.value_or(QString());
    articleOptions.onChanged = [this](const QVariant& v) { state_->setArticle(v.toString()); };
    // Until a shop is chosen, the field's label asks for one instead of naming the article.
    QWidget* article = MakeForm::comboBox(*form_, f.boutiqueId ? T("article") : T("please_select_shop"), articles,
                                          QStringLiteral("article_filter"), articleOptions);

    if (compact_) {
        l->addWidget(date);
        // Shop and type share one line at equal widths to save height; the date and the article
        // each keep a full line.
        auto* pair = new QHBoxLayout;
        pair->setSpacing(8);
        pair->addWidget(shop, 1);
        pair->addWidget(type, 1);
        l->addLayout(pair);
        l->addWidget(article);
    } else {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        // On a wide layout the four fields stand in one row with equal stretch.
        for (QWidget* w : {date, shop, type, article}) row->addWidget(w, 1);
        l->addLayout(row);
    }
    return box;
}

void MouvementJournalPage::rebuildFilters() {
    // The search field stays (it keeps its focus while typing); what follows it is rebuilt.
    if (searchTrailing_) {
        // Hidden at once because deletion waits for the event loop, and the old button would
        // otherwise sit beside the new one until then. The pointer is cleared since a wide layout
        // without filters puts nothing in its place.
        searchTrailing_->hide();
        searchTrailing_->deleteLater();
        searchTrailing_ = nullptr;
    }
    const int active = state_->activeFiltersCount();
    if (compact_) {
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("filterToggle"));
        button->setFixedSize(44, 44);
        button->setIcon(Icons::icon(QStringLiteral("tune"), state_->panelOpen() || active > 0 ? Qt::white : Theme::slate, 22));
        button->setIconSize(QSize(22, 22));
        // The button is also lit with the panel closed if a filter is active, so a folded panel
        // does not hide that the list is narrowed.
        const bool on = state_->panelOpen() || active > 0;
        Theme::setLook(button, on ? "fieldIcon on" : "fieldIcon");
        connect(button, &QToolButton::clicked, this, [this] { state_->togglePanel(); });
        if (active > 0) {
            auto* dot = badge(active);
            // badge() returns a label without a parent and no layout takes this one, so the button
            // is made its owner by hand.
            dot->setParent(button);
            Theme::setLook(dot, "countBadge dot");
            dot->setMinimumSize(18, 18);
            dot->setGeometry(28, 0, 18, 18);
        }
        searchTrailing_ = button;
        searchRowLayout_->addWidget(button);
    } else if (active > 0) {
        auto* w = new QWidget;
        auto* hl = new QHBoxLayout(w);
        hl->setContentsMargins(0, 0, 0, 0);
        hl->setSpacing(8);
        hl->addWidget(badge(active));
        auto* clear = new QPushButton(T("clear_all"), w);
        clear->setObjectName(QStringLiteral("clearFilters"));
        clear->setCursor(Qt::PointingHandCursor);
        Theme::setLook(clear, "bare");
        Theme::setTone(clear, Theme::Tone::error);
        connect(clear, &QPushButton::clicked, this, [this] {
            search_->blockSignals(true);
            search_->clear();
            search_->blockSignals(false);
            state_->clearAll();
        });
        hl->addWidget(clear);
        searchTrailing_ = w;
        searchRowLayout_->addWidget(w);
    }
    if (filters_) {
        filters_->hide();
        // This can run from a click on a control inside the old rows. Deleting later lets that
        // control finish its own signal before it goes.
        filters_->deleteLater();
    }
    // The new rows read compact_ and the state's filters as they are now, so both must be up to
    // date before this call.
    filters_ = buildFilterRows();
    filters_->setObjectName(QStringLiteral("mouvementFilters"));
    filtersHost_->addWidget(filters_);
}
