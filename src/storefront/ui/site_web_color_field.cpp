/*
 * Edits one colour of a form as text, with a swatch button beside it that previews the colour and
 * opens a picker. Typed text goes to the form and to the colour state, whose change signal
 * repaints the swatch and calls the owner's callback. A picked colour passes through the state
 * first, then is written to the form and the text box.
 */
#include "storefront/ui/site_web_color_field.h"

#include "foundation/app_translations.h"
#include "session/site_web_boutique_keys.h"
#include "storefront/site_web_hex_color.h"
#include "storefront/ui/site_web_color_picker_dialog.h"
#include "ui/field_box.h"
#include "ui/form_state.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>

#include <memory>

SiteWebColorField::SiteWebColorField(FormState& form, const QString& initialText, std::function<void(const QString&)> onChanged,
                                     QWidget* parent)
    : QWidget(parent), form_(form), state_(initialText) {
    setObjectName(QStringLiteral("siteWebColorField"));
    // Registered first, because the text box below is filled from the form's raw value.
    form_.registerField(fieldName, {initialText, {}, {}, {}});
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Theme::tokens().spacing.m);
    edit_ = new QLineEdit;
    edit_->setObjectName(fieldName);
    FieldLook::decorate(edit_, SiteWebBoutiqueKeys::couleurParDefaut, {}, {}, FieldBox::Look::Module);
    edit_->setText(form_.raw(fieldName).toString());
    auto* box = new FieldBox(T("public_website_color"), edit_, FieldBox::Look::Module, this);
    swatch_ = new QToolButton(this);
    swatch_->setObjectName(QStringLiteral("siteWebColorSwatch"));
    swatch_->setToolTip(T("public_website_color_pick"));
    swatch_->setFixedSize(36, 36);
    swatch_->setIconSize(QSize(36, 36));
    swatch_->setAutoRaise(true);
    swatch_->setCursor(Qt::PointingHandCursor);
    row->addWidget(box, 1);
    // Level with the text box under the label, not with the label.
    auto* swatchColumn = new QVBoxLayout;
    // Half the height difference lifts the bottom-aligned swatch to the middle of the text box: a
    // 48 px box gives (48 - 36) / 2 = 6.
    swatchColumn->setContentsMargins(0, 0, 0, qMax(0, (edit_->sizeHint().height() - swatch_->height()) / 2));
    swatchColumn->addStretch(1);
    swatchColumn->addWidget(swatch_);
    row->addLayout(swatchColumn);
    // Connected after the initial setText, so filling the box does not count as an edit.
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        form_.setRaw(fieldName, text);
        state_.textEdited(text);
    });
    connect(&state_, &SiteWebColorFieldState::changed, this, [this, onChanged](const QString& hex) {
        paintSwatch();
        if (onChanged) onChanged(hex);
    });
    connect(swatch_, &QToolButton::clicked, this, [this] { openColorPicker(); });
    paintSwatch();
}

void SiteWebColorField::paintSwatch() {
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels, 72 x 72 at ratio 2, while the painting below stays in 36 x 36
    // logical units.
    QPixmap pm(QSize(36, 36) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::border, 1));
    p.setBrush(state_.previewColor());
    // The half-pixel inset keeps the 1 px border wholly inside the pixmap.
    p.drawRoundedRect(QRectF(0.5, 0.5, 35, 35), 8, 8);
    p.end();
    swatch_->setIcon(QIcon(pm));
}

void SiteWebColorField::openColorPicker() {
    QPointer<SiteWebColorField> self(this);
    // The field is a parameter, not a capture: the coroutine keeps its parameters across the wait,
    // whereas captures would die with the lambda.
    auto run = [](QPointer<SiteWebColorField> field) -> QCoro::Task<> {
        auto chosen = showSiteWebColorPickerDialog(QPointer<QWidget>(field.data()), field->state_.previewColor());
        const std::optional<QColor> colour = co_await chosen;
        // The field may be destroyed while the dialog is open; a dialog closed without a colour
        // changes nothing.
        if (!field || !colour) co_return;
        const QString text = field->state_.applyHex(siteWebColorToHex(*colour));
        if (field->form_.has(fieldName)) field->form_.setRaw(fieldName, text);
        // Blocked so that setText does not send the picked text through the typing handler again;
        // the form was therefore written directly above.
        const QSignalBlocker block(field->edit_);
        field->edit_->setText(text);
    };
    run(self);
}
