/*
 * Draws the QR dialog's card and wires its buttons to the state it holds by value. The constructor
 * lays out band, code, address and buttons, then connects the state's signals: savingChanged to
 * the buttons, succeeded and failed to toasts. showSocialQrDialog() places the card in a modal
 * overlay, which becomes its parent, and joins both ends of closing, so the state is closed from
 * the cross as well as from the overlay.
 */
#include "social/ui/social_qr_dialog.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "social/styled_shop_qr_code.h"
#include "ui/card_frame.h"
#include "ui/icons.h"
#include "ui/modal_overlay.h"
#include "ui/primary_button.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"
#include "ui/toast_layer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The capture region: exactly the white square with the code, 240 wide.
class SqdCode : public QWidget {
public:
    // Fixed in both directions, so the dialog's layout can neither stretch nor squeeze the square
    // the code is painted in.
    SqdCode(QString data, QWidget* parent) : QWidget(parent), data_(std::move(data)) {
        setObjectName(QStringLiteral("socialQrCode"));
        setFixedSize(240, 240);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        StyledShopQrCode::paint(p, QRectF(rect()), data_);
    }

private:
    QString data_;
};

// The green band of the card's head.
class SqdHeader : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme::Colors& c = Theme::tokens().colors;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, c.brand);
        g.setColorAt(1, c.brandDark);
        const int r = Theme::tokens().radii.card;
        QPainterPath path;
        // The rounded rectangle reaches r below the widget, so only its top corners show. With r =
        // 12 and a height of 100 the path is 112 high, and its lower curves begin at 100, just
        // under the visible band.
        path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, r), r, r);
        p.setClipRect(rect());
        p.fillPath(path, g);
    }
};

// The modal layer around the card. It takes the dialog as its child, so the dialog is destroyed
// with it, and centres it at a width of 380 when laying out its content. The scrim's alpha of 138
// out of 255 is about 54 %.
class SqdOverlay : public ModalOverlay {
public:
    SqdOverlay(QWidget* host, SocialQrDialog* dialog) : ModalOverlay(host, QColor(0, 0, 0, 138)), dialog_(dialog) {
        dialog_->setParent(this);
    }

protected:
    void layoutContent() override { centreCard(dialog_, 380); }

private:
    SocialQrDialog* dialog_;
};

}  // namespace

SocialQrDialog::SocialQrDialog(SocialQrDialogState::Args args, platform::Clipboard& clipboard, platform::SaveFileDialog& saveDialog,
                               ToastCenter* toasts, QWidget* parent)
    : QWidget(parent), state_(std::move(args), clipboard, saveDialog) {
    setObjectName(QStringLiteral("socialQrDialog"));
    const Theme::Tokens& t = Theme::tokens();
    setMaximumWidth(380);
    auto* col = new QVBoxLayout(this);
    // No margin at the top and sides, so the green band touches the card's edges; the address and
    // button rows bring their own side margins.
    col->setContentsMargins(0, 0, 0, t.spacing.xxl);
    col->setSpacing(t.spacing.l);

    header_ = new SqdHeader(this);
    header_->setObjectName(QStringLiteral("socialQrHeader"));
    auto* head = new QVBoxLayout(header_);
    head->setContentsMargins(t.spacing.xxl, t.spacing.xxl, t.spacing.xxl, t.spacing.xxl);
    head->setSpacing(t.spacing.xs);
    auto* topRow = new QHBoxLayout;
    topRow->addStretch();
    auto* icon = Icons::label(QStringLiteral("qr_code"), t.colors.onBrand, 28, header_);
    topRow->addWidget(icon);
    topRow->addStretch();
    auto* close = new QPushButton(header_);
    close->setObjectName(QStringLiteral("socialQrClose"));
    close->setIcon(Icons::icon(QStringLiteral("close"), t.colors.onBrand, 20));
    close->setToolTip(AppTranslations::tr(trKey("close")));
    Theme::setLook(close, "bare");
    close->setIconSize(QSize(20, 20));
    connect(close, &QPushButton::clicked, this, [this] {
        // The state closes before the signal goes out, so a listener finds it closed already. The
        // overlay's onClosed handler calls close() on the state too, so the call must bear being
        // repeated.
        state_.close();
        emit closeRequested();
    });
    topRow->addWidget(close, 0, Qt::AlignTop);
    head->addLayout(topRow);
    auto* heading = new QLabel(state_.heading(), header_);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    Theme::setText(heading, t.type.title, 700, Theme::Tone::onBrand);
    head->addWidget(heading);
    // An empty shop name adds no label at all, which avoids a blank row and its spacing in the
    // band.
    if (!state_.boutiqueNom().isEmpty()) {
        auto* name = new QLabel(state_.boutiqueNom(), header_);
        name->setObjectName(QStringLiteral("socialQrShopName"));
        name->setAlignment(Qt::AlignCenter);
        name->setWordWrap(true);
        Theme::setText(name, t.type.body, 400, Theme::Tone::none);
        Theme::setTextColor(name, Theme::alpha(t.colors.onBrand, 0.85));
        head->addWidget(name);
    }
    col->addWidget(header_);

    code_ = new SqdCode(state_.qrUrl(), this);
    col->addWidget(code_, 0, Qt::AlignHCenter);
    auto* hint = new QLabel(AppTranslations::tr(trKey("social_qr_scan_hint")), this);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    Theme::setText(hint, t.type.small, 400, Theme::Tone::slate);
    col->addWidget(hint);

    auto* link = new QWidget(this);
    link->setObjectName(QStringLiteral("socialQrLink"));
    auto* linkRow = new QHBoxLayout(link);
    linkRow->setContentsMargins(t.spacing.xxl, 0, t.spacing.xxl, 0);
    linkRow->addWidget(Icons::label(QStringLiteral("share"), t.colors.slate, 18, link));
    // The same address the code above encodes, as text that can be selected with the mouse.
    auto* url = new QLabel(state_.qrUrl(), link);
    url->setWordWrap(true);
    url->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Theme::setText(url, t.type.caption, 400, Theme::Tone::slateDark);
    linkRow->addWidget(url, 1);
    col->addWidget(link);

    auto* actions = new QBoxLayout(QBoxLayout::LeftToRight);
    // Kept as a member because resizeEvent() turns this row into a column when the labels no
    // longer fit.
    actions_ = actions;
    actions->setContentsMargins(t.spacing.xxl, 0, t.spacing.xxl, 0);
    actions->setSpacing(t.spacing.m);
    copy_ = new QPushButton(AppTranslations::tr(trKey("social_copy_link")), this);
    copy_->setObjectName(QStringLiteral("socialQrCopy"));
    Theme::setLook(copy_, "outline");
    copy_->setIcon(Icons::icon(QStringLiteral("content_copy"), t.colors.brand, 18));
    connect(copy_, &QPushButton::clicked, this, [this] { state_.copyLink(); });
    save_ = new PrimaryButton(AppTranslations::tr(trKey("social_qr_save_image")), this);
    save_->setObjectName(QStringLiteral("socialQrSave"));
    save_->setIcon(Icons::icon(QStringLiteral("file_download"), t.colors.onBrand, 18));
    // The click returns at once and the save goes on as a task. An exception that escapes it goes
    // to logBackgroundFailure(), while a failure the state reports through its failed signal
    // becomes a toast.
    connect(save_, &QPushButton::clicked, this, [this] { runInBackground(state_.saveImage(), logBackgroundFailure(QStringLiteral("QR save"))); });
    actions->addWidget(copy_, 1);
    actions->addWidget(save_, 1);
    col->addLayout(actions);

    connect(&state_, &SocialQrDialogState::savingChanged, this, &SocialQrDialog::showSaving);
    // The pointer turns null when the toast centre is destroyed, so a late result shows nothing
    // instead of reaching a dead object. A null toasts argument is covered by the same test.
    QPointer<ToastCenter> center(toasts);
    // The signal carries the message key first and the title key second; show() takes the title
    // first, so the two change places here.
    connect(&state_, &SocialQrDialogState::succeeded, this, [center](const QString& key, const QString& title) {
        if (center) center->show(ToastCenter::Kind::Success, AppTranslations::tr(title), AppTranslations::tr(key));
    });
    connect(&state_, &SocialQrDialogState::failed, this, [center](const QString& key, const QString& title) {
        if (center) center->show(ToastCenter::Kind::Error, AppTranslations::tr(title), AppTranslations::tr(key));
    });
}

void SocialQrDialog::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Side by side while both labels fit, one above the other on a narrow dialog.
    const QMargins m = actions_->contentsMargins();
    // The wider label counts twice because equal stretch gives both buttons the same width. With
    // hints of 150 and 180, spacing 12 and side margins of 24, needed is 360 + 12 + 48 = 420, so a
    // dialog 380 wide stacks them; with hints of 120 and 140 it is 340, and they stay side by
    // side.
    const int needed = 2 * std::max(copy_->sizeHint().width(), save_->sizeHint().width()) + actions_->spacing() + m.left() + m.right();
    const auto direction = width() >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (actions_->direction() != direction) actions_->setDirection(direction);
}

// Both buttons follow the one flag: the link cannot be copied while a save runs, and both return
// to normal when savingChanged sends false.
void SocialQrDialog::showSaving(bool saving) {
    copy_->setEnabled(!saving);
    save_->setLoading(saving);
}

void SocialQrDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme::Tokens& t = Theme::tokens();
    p.setPen(QPen(t.colors.border, 1));
    p.setBrush(t.colors.surface);
    // Half a pixel inwards on each side puts the one-pixel pen on pixel centres. On the bare
    // rectangle half of the line would fall outside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), t.radii.card, t.radii.card);
}

void showSocialQrDialog(QWidget* host, SocialQrDialogState::Args args, platform::Clipboard& clipboard,
                        platform::SaveFileDialog& saveDialog, ToastCenter* toasts, std::function<void()> onShared) {
    // Made without a parent; the overlay adopts it in its constructor below.
    auto* dialog = new SocialQrDialog(std::move(args), clipboard, saveDialog, toasts);
    // An empty onShared is not connected, because calling an empty std::function throws. The
    // dialog is the connection's context, so the callback is not called after the dialog is gone.
    if (onShared) QObject::connect(&dialog->state(), &SocialQrDialogState::succeeded, dialog, [onShared] { onShared(); });
    auto* overlay = new SqdOverlay(host, dialog);
    QObject::connect(dialog, &SocialQrDialog::closeRequested, overlay, [overlay] { overlay->close(); });
    // Tied to the overlay's closing and not to the cross, so the state is closed also when the
    // overlay is dismissed in another way.
    overlay->onClosed([dialog](const QVariant&) { dialog->state().close(); });
    overlay->open();
}
