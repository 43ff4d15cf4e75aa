/*
 * Shows a shop's trucks as a list that can be searched and filtered by status. The search text and
 * the chips only change CamionsListState; the rows come from the state's list model, and its
 * changed signal runs syncChips(), which marks the chosen chip and shows or hides the add button.
 * Tapping a row or the button opens the next screen through the state, in the background, with
 * failures logged.
 */
#include "trucks/ui/camions_list_page.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "shell/ui/module_page_frame.h"
#include "trucks/camions_list_state.h"
#include "trucks/ui/camion_choice_chip.h"
#include "trucks/ui/camion_statut_colour.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString clpTr(const QString& key) { return AppTranslations::tr(key); }
}  // namespace

// The state is given the same colour function that the chips below use, so both follow one
// mapping.
CamionsListPage::CamionsListPage(TruckSources sources, Boutique shop, Navigator& nav, QWidget* parent)
    : QWidget(parent), state_(new CamionsListState(sources, std::move(shop), &camionStatutColour, this)), nav_(nav) {
    setObjectName(QStringLiteral("camionsListPage"));
    const auto& sp = Theme::tokens().spacing;
    content_ = new QWidget;
    auto* body = new QVBoxLayout(content_);
    body->setContentsMargins(sp.l, sp.m, sp.l, 0);
    body->setSpacing(sp.m);

    QList<QWidget*> chipWidgets;
    const auto addChip = [&](const QString& label, const QColor& colour, std::optional<CamionStatut> statut, const QString& name) {
        auto* chip = new CamionChoiceChip(label, colour, 0.15, false);
        chip->setObjectName(name);
        // The status is captured by copy, and an empty one stands for the "all" chip, which lifts
        // the filter.
        connect(chip, &QAbstractButton::clicked, this, [this, statut] { state_->selectStatus(statut); });
        chips_ << chip;
        chipWidgets << chip;
    };
    addChip(clpTr(trKey("compte_client_filter_all")), Theme::brand, std::nullopt, QStringLiteral("camionStatut_all"));
    // The chips must be added in the order of CamionStatuts::all, right after "all", because
    // syncChips() finds them by position.
    for (CamionStatut s : CamionStatuts::all)
        addChip(clpTr(CamionStatuts::labelKey(s)), camionStatutColour(s), s, QStringLiteral("camionStatut_") + CamionStatuts::storedText(s));
    QWidget* panel = ModulePageUi::filterPanel(
        ModulePageUi::filterChipsRow(chipWidgets), [this](const QString& t) { state_->setSearchText(t); },
        clpTr(trKey("camion_search_hint")), &search_);
    panel->setObjectName(QStringLiteral("camionsFilterPanel"));
    if (search_) search_->setObjectName(QStringLiteral("camionsSearch"));
    body->addWidget(panel);

    ListStateTexts texts;
    texts.emptyIcon = QStringLiteral("local_shipping");
    texts.emptyTitle = clpTr(trKey("camion_empty_list"));
    QWidget* list = ModulePageUi::modelList(state_->list(), texts, [this](int row) { openRow(row); });
    list->setObjectName(QStringLiteral("camionsList"));
    body->addWidget(list, 1);

    ModulePageSetup setup;
    setup.title = clpTr(trKey("camions_list"));
    setup.shop = state_->shop();
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, content_, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);

    fab_ = ModulePageUi::fab(clpTr(trKey("camion_add")), [this] { addCamion(); });
    fab_->setObjectName(QStringLiteral("camionsListFab"));
    fab_->setParent(content_);
    content_->installEventFilter(this);

    connect(state_, &CamionsListState::changed, this, &CamionsListPage::syncChips);
    // Comes last because it touches both the chips and fab_, which must exist by then.
    syncChips();
}

bool CamionsListPage::eventFilter(QObject* watched, QEvent* event) {
    // The button is in no layout, so it is placed again whenever content_ changes size or appears.
    if (watched == content_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) ModulePageUi::placeFab(fab_);
    return QWidget::eventFilter(watched, event);
}

void CamionsListPage::syncChips() {
    const std::optional<CamionStatut> chosen = state_->statusFilter();
    chips_.at(0)->setSelected(!chosen);
    // Chip i + 1 belongs to status i. With the second status chosen, i = 1 matches and chip 2 is
    // selected, while chip 0 is not. With no filter an empty optional equals no status, so only
    // chip 0 is selected.
    for (int i = 0; i < int(CamionStatuts::all.size()); ++i) chips_.at(i + 1)->setSelected(chosen == CamionStatuts::all[size_t(i)]);
    // The right is asked at every drawing.
    fab_->setVisible(state_->canAdd());
}

void CamionsListPage::openRow(int row) {
    const std::optional<Camion> camion = state_->camionAt(row);
    // A row for which the state has no truck opens nothing.
    if (!camion) return;
    runInBackground(state_->openDetail(nav_, *camion), logBackgroundFailure(QStringLiteral("truck detail")));
}

void CamionsListPage::addCamion() {
    // Asked again here, as the right may have changed since the button was drawn.
    if (!state_->canAdd()) return;
    runInBackground(state_->addCamion(nav_), logBackgroundFailure(QStringLiteral("truck form")));
}
