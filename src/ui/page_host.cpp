/*
 * Wraps one page in a borderless layout and adds what the window needs around it: the Escape key
 * and a connectivity indicator. The constructor looks for indicators inside the page and binds
 * them to the guard; only when it finds none does it create its own. That one floats above the
 * layout, so each resize has to place it again.
 */
#include "ui/page_host.h"

#include "foundation/navigator.h"
#include "ui/offline_wifi_app_bar_button.h"
#include "ui/page_back.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace {
// Where the indicator sits on a page without a bar of ours: a 48 x 56 slot at the top right.
constexpr int kSlotWidth = 48;
constexpr int kSlotHeight = 56;
}  // namespace

PageHost::PageHost(QWidget* page, Navigator& nav, WriteGuardService& guard, QWidget* parent)
    : QWidget(parent), page_(page), nav_(nav), guard_(guard) {
    setObjectName(QStringLiteral("pageHost"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    const QList<OfflineWifiAppBarButton*> own = page->findChildren<OfflineWifiAppBarButton*>();
    for (OfflineWifiAppBarButton* b : own) b->bind(guard);
    if (own.isEmpty()) {
        // Outside the layout nobody sizes this child, hence adjustSize before the first placement,
        // which reads its height.
        indicator_ = new OfflineWifiAppBarButton(guard, this);
        indicator_->adjustSize();
        placeIndicator();
    }
}

void PageHost::goBack() {
    if (!PageBack::press(page_)) nav_.back();
}

void PageHost::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        goBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PageHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeIndicator();
}

void PageHost::placeIndicator() {
    if (!indicator_) return;
    const QSize s = indicator_->size();
    // A button 40 high lands at y = (56 - 40) / 2 = 8, with its left edge 48 from the right side.
    indicator_->move(width() - kSlotWidth, (kSlotHeight - s.height()) / 2);
    indicator_->raise();
}
