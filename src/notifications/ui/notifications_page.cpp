/*
 * Builds one shop's notifications page: a frame around a stack of four panes, and a bar button
 * that marks all read. Clicks go to the page state, which answers with changed(); refresh() then
 * picks the pane and shows or hides the button. The rows do not pass through refresh(), since the
 * list view reads the state's model directly.
 */
#include "notifications/ui/notifications_page.h"

#include "foundation/app_translations.h"
#include "notifications/ui/notification_tile_delegate.h"
#include "shell/ui/module_page_frame.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The values are the stack's indexes, so the constructor has to add the panes in this order.
enum Pane { kLoading, kEmpty, kList, kNoStore };

QLabel* centredText(const QString& text, int size, int weight, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    Theme::setText(l, size, weight, Theme::Tone::none);
    Theme::setTextColor(l, color);
    return l;
}

QWidget* centred(std::initializer_list<QWidget*> widgets) {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->addStretch(1);
    // Full width, centred text: a wrapped label given only its hint's width squeezes its lines.
    for (QWidget* child : widgets) {
        if (auto* label = qobject_cast<QLabel*>(child)) label->setAlignment(Qt::AlignCenter);
        // A child with a limited maximum width would not fill the row, so it is centred at its own
        // size; the others get the full width.
        if (child->maximumWidth() < QWIDGETSIZE_MAX) l->addWidget(child, 0, Qt::AlignHCenter);
        else l->addWidget(child);
    }
    l->addStretch(1);
    return w;
}
}  // namespace

NotificationsPage::NotificationsPage(BoutiqueNotificationService& service, Navigator& nav, Boutique boutique, QWidget* parent)
    : QWidget(parent), state_(service, std::move(boutique)) {
    setObjectName(QStringLiteral("notificationsPage"));
    const QString title = AppTranslations::tr(QStringLiteral("notifications"));

    stack_ = new QStackedWidget;
    auto* spinner = new Spinner;
    stack_->addWidget(centred({spinner}));
    auto* icon = Icons::label(QStringLiteral("notifications"), Theme::greyLight, 72);
    stack_->addWidget(centred({icon,
                               centredText(AppTranslations::tr(QStringLiteral("notifications_empty_title")), 18, 800,
                                           Theme::darkText, nullptr),
                               centredText(AppTranslations::tr(QStringLiteral("notifications_empty_subtitle")), 14, 500,
                                           Theme::slate, nullptr)}));
    list_ = new QListView;
    list_->setObjectName(QStringLiteral("notificationList"));
    list_->setModel(state_.model());
    // A view does not take ownership of its delegate; the list as parent is what frees it.
    list_->setItemDelegate(new NotificationTileDelegate(list_));
    // Lays the rows out again on a resize, as their heights depend on how the bodies wrap at the
    // new width.
    list_->setResizeMode(QListView::Adjust);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setMouseTracking(true);
    list_->setCursor(Qt::PointingHandCursor);
    Theme::setLook(list_, "clear");
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { state_.open(index.row()); });
    auto* listPane = new QWidget;
    auto* listLayout = new QVBoxLayout(listPane);
    listLayout->setContentsMargins(16, 16, 16, 6);
    listLayout->addWidget(list_);
    stack_->addWidget(listPane);
    stack_->addWidget(centred({centredText(AppTranslations::tr(QStringLiteral("notifications_no_store")), 15, 600,
                                           Theme::slate, nullptr)}));

    ModulePageSetup setup;
    setup.title = title;
    if (state_.hasShop()) setup.shop = state_.boutique();
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, stack_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);

    // Without a shop there is nothing to mark and the button is not made; refresh() returns before
    // it reaches the button in that case.
    if (state_.hasShop()) {
        markAll_ = new QToolButton;
        markAll_->setObjectName(QStringLiteral("markAllRead"));
        markAll_->setText(AppTranslations::tr(QStringLiteral("notifications_mark_all_read")));
        markAll_->setCursor(Qt::PointingHandCursor);
        markAll_->setFocusPolicy(Qt::NoFocus);
        Theme::setLook(markAll_, "barText");
        markAll_->setMinimumHeight(40);
        markAll_->hide();
        connect(markAll_, &QToolButton::clicked, this, [this] { state_.markAllRead(); });
        frame_->addBarWidget(markAll_);
    }
    // Connected before start(), so that no list is missed, and after the stack and the button
    // exist, because refresh() uses both.
    connect(&state_, &NotificationsPageState::changed, this, &NotificationsPage::refresh);
    state_.start();
    // Needed even though changed() is connected: without a shop start() returns with no signal,
    // and this call alone brings up the kNoStore pane. With a shop it shows the spinner until a
    // list or a failure comes.
    refresh();
}

// Read back from the stack and not from the state, so it names the pane really on show.
QString NotificationsPage::shownState() const {
    switch (stack_->currentIndex()) {
    case kLoading: return QStringLiteral("loading");
    case kEmpty: return QStringLiteral("empty");
    case kList: return QStringLiteral("list");
    default: return QStringLiteral("no_store");
    }
}

void NotificationsPage::refresh() {
    if (!state_.hasShop()) {
        stack_->setCurrentIndex(kNoStore);
        return;
    }
    // Loading is tested first because the model is also empty before the first list; the other way
    // round, the page would claim to have no notifications while it still waits.
    stack_->setCurrentIndex(!state_.loaded() ? kLoading : state_.isEmpty() ? kEmpty : kList);
    if (markAll_) markAll_->setVisible(state_.showMarkAll());
}
