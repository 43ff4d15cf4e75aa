#include "ui/checkout_ui_theme.h"

#include "ui/coupon_ui.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

namespace CheckoutUiTheme {

namespace {
// One line, cut with an ellipsis when the row is too narrow.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(QString text, QWidget* parent) : QLabel(parent), full_(std::move(text)) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setToolTip(full_);
        setText(full_);
    }
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, e->size().width()));
    }

private:
    QString full_;
};
}  // namespace

QWidget* sheetHeader(const QString& icon, const QString& title, SheetOptions options) {
    const int box = options.compact ? 36 : 44;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("sheetHeader"));
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(20, options.compact ? 6 : 10, 20, options.compact ? 8 : 12);
    l->setSpacing(12);
    auto* square = new QLabel(row);
    square->setFixedSize(box, box);
    square->setAlignment(Qt::AlignCenter);
    square->setStyleSheet(QStringLiteral("background:%1;border-radius:12px;").arg(Theme::css(Theme::alpha(Theme::brand, 0.12))));
    square->setPixmap(Icons::icon(icon, Theme::brand, box / 2).pixmap(box / 2, box / 2));
    l->addWidget(square);
    auto* text = new ElidedLabel(title, row);
    text->setObjectName(QStringLiteral("sheetHeaderTitle"));
    text->setFont(Theme::font(options.compact ? 16 : 18, 800));
    text->setStyleSheet(Theme::sheet(QStringLiteral("color:@darkText;")));
    l->addWidget(text, 1);
    return row;
}

QWidget* sheetActions(const QString& cancelText, std::function<void()> onCancel, std::function<void()> onConfirm,
                      const QString& confirmText, SheetOptions options) {
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    // No system bar reserves the bottom edge on the desktop: a margin keeps the row off it.
    l->setContentsMargins(0, 0, 0, options.compact ? 4 : 8);
    l->setSpacing(12);
    const int height = options.compact ? 44 : 48;
    auto* cancel = new QPushButton(cancelText, row);
    cancel->setObjectName(QStringLiteral("sheetActionsCancel"));
    cancel->setStyleSheet(QStringLiteral("QPushButton{min-height:%1px;padding:0 12px;}").arg(height));
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setEnabled(!options.busy);
    QObject::connect(cancel, &QPushButton::clicked, cancel, [cb = std::move(onCancel)] {
        if (cb) cb();
    });
    auto* confirm = CouponUi::primaryButton(confirmText, std::move(onConfirm), true, options.busy, row);
    confirm->setObjectName(QStringLiteral("sheetActionsConfirm"));
    l->addWidget(cancel, 1);
    l->addWidget(confirm, 2);
    return row;
}

}  // namespace CheckoutUiTheme
