/*
 * Shows one request list either as painted cards or as a table, both fed by the same model from
 * the page's state. build() sets up the lasting parts (banner, filters, frame, new button), then
 * buildList() fills the list area. buildList() runs again when the state's layout changes or when
 * a resize calls for the other form. The delegates report row numbers, which go to the subclass's
 * tapRow() and decide().
 */
#include "hr/ui/hr_request_page.h"

#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "hr/hr_request_page_state.h"
#include "hr/ui/hr_request_card_delegate.h"
#include "hr/ui/rh_missing_entreprise_banner.h"
#include "shell/ui/module_page_frame.h"
#include "ui/clear_layout.h"
#include "ui/field_box.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/model_status_view.h"
#include "ui/module_page_ui.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

HrRequestPage::HrRequestPage(HrUiSources sources, Navigator& nav, HrRequestPageState* state, Look look, QWidget* parent)
    : RhListPage(sources, nav, parent), state_(state), look_(std::move(look)) {
    // The page becomes the state's parent, so the state lives as long as the page and the caller
    // must not delete it.
    state_->setParent(this);
    setObjectName(look_.name + QStringLiteral("Page"));
}

HrRequestPage::~HrRequestPage() = default;

void HrRequestPage::build(QWidget* filters, bool canCreate) {
    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 8, 0, 0);
    body->setSpacing(8);
    // A shop without a company id still gets its filters and list; the banner is added above them.
    // The id is read once here, so a later change does not bring or remove the banner.
    if (state_->entrepriseId().isEmpty()) {
        auto* banner = new RhMissingEntrepriseBanner(content);
        auto* pad = new QVBoxLayout;
        pad->setContentsMargins(16, 0, 16, 0);
        pad->addWidget(banner);
        body->addLayout(pad);
    }
    if (filters) {
        QWidget* panel = ModulePageUi::filterPanel(filters);
        panel->setObjectName(look_.name + QStringLiteral("Filters"));
        auto* pad = new QVBoxLayout;
        pad->setContentsMargins(12, 0, 12, 0);
        pad->addWidget(panel);
        body->addLayout(pad);
    }
    body->addLayout(listHost(), 1);

    setUpFrame(content, AppTranslations::tr(look_.titleKey), state_->shop(), look_.name + QStringLiteral("Layout"),
               [this] { state_->toggleLayout(); });
    // The button is added before buildList() runs, since the card list asks hasFab() to decide how
    // much room to leave at its end.
    if (canCreate) addFab(AppTranslations::tr(look_.newKey), look_.name + QStringLiteral("Add"), [this] { openNew(); });
    connect(state_, &HrRequestPageState::layoutChanged, this, &HrRequestPage::buildList);
    buildList();
}

// Makes a fresh view and delegate on each call, while the model stays the state's own. Filters and
// loaded rows are therefore not touched by a switch between cards and table.
void HrRequestPage::buildList() {
    const bool phone = mobile();
    const bool table = state_->showTable(phone);
    beginList(phone, table);
    ListStateTexts texts;
    texts.emptyIcon = look_.emptyIcon;
    texts.emptyTitle = AppTranslations::tr(look_.emptyKey);
    if (table) {
        QList<QWidget*> header;
        // Header cells and delegate take their weights and alignments from the same column list,
        // which keeps titles over their cells. A change to one column belongs in that list.
        for (const HrRequestTableDelegate::Column& c : look_.columns)
            header << PosTableUi::headerCell(AppTranslations::tr(c.headerKey), c.flex, c.align);
        QListView* rows = tableRows(look_.name + QStringLiteral("Table"));
        // The view is the delegate's parent because setItemDelegate() does not take ownership; the
        // delegate then goes away with its view at the next rebuild.
        auto* delegate = new HrRequestTableDelegate(look_.columns, &sources_.images, rows);
        rows->setItemDelegate(delegate);
        connect(delegate, &HrRequestTableDelegate::tapped, this, [this](int row) { tapRow(row); });
        addTable(rows, state_->list(), header, look_.name + QStringLiteral("TableCard"), look_.tableMinWidth, texts,
                 look_.name + QStringLiteral("ListStatus"));
        return;
    }
    QListView* view = ModulePageUi::paintedList(look_.name + QStringLiteral("Cards"), hasFab() ? 72 : 0);
    auto* delegate = new HrRequestCardDelegate(look_.bonusCards ? HrRequestCardDelegate::Look::bonus : HrRequestCardDelegate::Look::request,
                                              &sources_.images, view);
    view->setItemDelegate(delegate);
    view->setModel(state_->list());
    connect(delegate, &HrRequestCardDelegate::tapped, this, [this](int row) { tapRow(row); });
    // Decisions come from the cards alone. The table's delegate has no such signal, so a row there
    // can just be tapped.
    connect(delegate, &HrRequestCardDelegate::decided, this, [this](int row, bool approve) { decide(row, approve); });
    auto* status = new ModelStatusView(state_->list(), view, texts);
    status->setObjectName(look_.name + QStringLiteral("ListStatus"));
    auto* pad = new QWidget;
    auto* pl = new QVBoxLayout(pad);
    pl->setContentsMargins(16, 8, 16, 8);
    pl->addWidget(status);
    listHost()->addWidget(pad, 1);
}

// Puts "all" at index 0 without data, which moves each entry one place down: with two entries,
// picking index 2 gives chosen() the second entry's value.
QWidget* HrRequestPage::filterCombo(const QString& labelKey, const QList<QPair<QVariant, QString>>& entries,
                                    std::function<void(const QVariant&)> chosen, const QString& name) {
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    Theme::setLook(combo, "module");
    // The row gives both filters the same width whatever their entries' lengths.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(4);
    combo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    combo->addItem(AppTranslations::tr(QStringLiteral("all")));
    for (const auto& [value, key] : entries) combo->addItem(AppTranslations::tr(key), value);
    // activated fires for the user's own choice and not when code sets the index, so presetting
    // the combo does not run the filter.
    QObject::connect(combo, &QComboBox::activated, combo, [combo, chosen](int i) { chosen(i <= 0 ? QVariant() : combo->itemData(i)); });
    auto* box = new FieldBox(AppTranslations::tr(labelKey), combo, FieldBox::Look::Module);
    box->setObjectName(name + QStringLiteral("Box"));
    return box;
}

QList<HrRequestTableDelegate::Column> HrRequestPage::periodColumns() {
    using Column = HrRequestTableDelegate::Column;
    using Kind = Column::Kind;
    // The weights 3, 2, 3, 1 and 2 favour the name and the period, the longest texts, and leave
    // the day count the least. The badge column names the role of its text; the delegate reads the
    // colour from a role of its own.
    return {Column{trKey("employee"), 3, Qt::AlignLeft, Kind::name, Qt::DisplayRole},
            Column{trKey("type"), 2, Qt::AlignLeft, Kind::text, HrRequestPageState::KindRole},
            Column{trKey("period"), 3, Qt::AlignLeft, Kind::text, HrRequestPageState::PeriodRole},
            Column{trKey("days_short"), 1, Qt::AlignHCenter, Kind::text, HrRequestPageState::CountRole},
            Column{trKey("status"), 2, Qt::AlignHCenter, Kind::badge, QueryListModel::BadgeRole}};
}

QWidget* HrRequestPage::filterRow(QWidget* a, QWidget* b) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    // Equal stretch splits what the spacing leaves: a row 410 wide gives (410 - 10) / 2 = 200 to
    // each filter.
    h->addWidget(a, 1);
    h->addWidget(b, 1);
    return row;
}

void HrRequestPage::resizeEvent(QResizeEvent* event) {
    RhListPage::resizeEvent(event);
    // Without a frame build() has not run yet and there is nothing to replace. After that the list
    // is rebuilt just when the phone state or the cards-or-table choice differs from what was
    // built, so an ordinary resize keeps the view and its scroll position.
    if (frame() && (mobile() != builtMobile() || state_->showTable(mobile()) != tableShown())) buildList();
}
