/*
 * Shows a shop's currency change archives as a page that swaps between a missing shop notice, a
 * spinner, the list of cards and an empty or error message. The hub state holds the status and the
 * archive model, and its changed signal runs showStatus, which picks the widget of the stack to
 * show. Taps on the list are resolved by the card delegate and handed back to the state to open
 * the area.
 */
#include "currency_archive/ui/currency_archive_page.h"

#include "currency_archive/ui/currency_archive_card_delegate.h"
#include "foundation/app_translations.h"
#include "shell/ui/module_page_frame.h"
#include "ui/heading_kit.h"
#include "ui/list_page_views.h"
#include "ui/module_page_ui.h"
#include "ui/pos_mobile_list_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QLabel>
#include <QListView>
#include <QPalette>
#include <QStackedLayout>
#include <QVBoxLayout>

CurrencyArchivePage::CurrencyArchivePage(const CurrencyChangeArchiveService& archives, Boutique shop, Navigator& nav, QWidget* parent)
    : QWidget(parent), state_(new CurrencyArchiveHubState(archives, std::move(shop), nav, this)) {
    setObjectName(QStringLiteral("CurrencyArchivePage"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("currencyArchiveBody"));
    // Needed for the palette colour set in resizeEvent to be painted.
    content->setAutoFillBackground(true);
    auto* cl = new QVBoxLayout(content);
    cl->setContentsMargins(0, Theme::tokens().spacing.s, 0, 0);
    stack_ = new QStackedLayout;
    cl->addLayout(stack_);

    missing_ = new QWidget;
    auto* ml = new QVBoxLayout(missing_);
    auto* missingText = HeadingKit::label(T("currency_archive_missing_boutique"), HeadingKit::body(Theme::slate, 15, 600), missing_);
    missingText->setObjectName(QStringLiteral("archiveMissingShop"));
    missingText->setWordWrap(true);
    missingText->setAlignment(Qt::AlignCenter);
    ml->addWidget(missingText, 0, Qt::AlignCenter);
    stack_->addWidget(missing_);

    loading_ = new QWidget;
    auto* ll = new QVBoxLayout(loading_);
    auto* spinner = new Spinner(32, 3, Theme::brand, loading_);
    spinner->setObjectName(QStringLiteral("archiveHubLoading"));
    ll->addWidget(spinner, 0, Qt::AlignCenter);
    stack_->addWidget(loading_);

    // A fixed slot in the stack, whose content showStatus rebuilds for the empty and failed
    // states.
    emptyHolder_ = new QWidget;
    auto* el = new QVBoxLayout(emptyHolder_);
    el->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(emptyHolder_);

    list_ = ListPageViews::plainList(QStringLiteral("archiveHubList"), true);
    // Cards wrap to different heights, so rows cannot share one size, and Adjust lays them out
    // again when the list is resized.
    list_->setUniformItemSizes(false);
    list_->setResizeMode(QListView::Adjust);
    // setItemDelegate takes no ownership, so the list is made the delegate's parent to free it.
    delegate_ = new CurrencyArchiveCardDelegate(*state_, list_);
    list_->setItemDelegate(delegate_);
    list_->setModel(state_->archives());
    ListPageViews::onRowTap(list_, [this](int row, const QPoint& at) {
        // visualRect gives the row's present place in the view, scrolling included, so the hit
        // test uses the rectangle the card is painted in.
        if (const auto area = delegate_->buttonAt(row, list_->visualRect(state_->archives()->index(row)), at)) state_->open(row, *area);
    });
    stack_->addWidget(list_);

    ModulePageSetup setup;
    setup.title = T("currency_archives_title");
    // The shop parameter was moved into the state by the initialiser list, so it must be read back
    // from there.
    if (!state_->shop().id.isEmpty()) setup.shop = state_->shop();
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, content, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);

    // Connected and shown once before start, so the page has a valid view from the beginning and a
    // change signalled during start is not missed.
    connect(state_, &CurrencyArchiveHubState::changed, this, &CurrencyArchivePage::showStatus);
    showStatus();
    state_->start();
}

void CurrencyArchivePage::showStatus() {
    using S = CurrencyArchiveHubState::Status;
    // The message is rebuilt on each call. Clearing the pointer matters because several cases
    // below return without setting it, and the next call would otherwise delete it again.
    if (empty_) {
        empty_->deleteLater();
        empty_ = nullptr;
    }
    // A case must either return or set empty_, which the lines after the switch dereference.
    switch (state_->status()) {
    case S::missingShop: stack_->setCurrentWidget(missing_); return;
    case S::loading: stack_->setCurrentWidget(loading_); return;
    case S::listed: stack_->setCurrentWidget(list_); return;
    case S::empty: empty_ = ModulePageUi::emptyState(QStringLiteral("history"), T("currency_archives_empty")); break;
    case S::failed:
        empty_ = ModulePageUi::emptyState(QStringLiteral("error_outline"), AppTranslations::tr(state_->errorKey()), nullptr,
                                          state_->indexLink().value_or(QString()));
        break;
    }
    empty_->setObjectName(state_->status() == S::empty ? QStringLiteral("archiveHubEmpty") : QStringLiteral("archiveHubError"));
    emptyHolder_->layout()->addWidget(empty_);
    stack_->setCurrentWidget(emptyHolder_);
}

void CurrencyArchivePage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The list screens' background: paler cards on a phone's grey.
    QWidget* body = stack_->parentWidget();
    // The stack is nested in the content widget's layout, so its parent widget is that content,
    // not this page.
    QPalette pal = body->palette();
    pal.setColor(QPalette::Window, PosMobileListUi::pageBackground(ListPageViews::windowIsMobile(this)));
    body->setPalette(pal);
}
