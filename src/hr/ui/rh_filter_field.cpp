/*
 * Puts a caption over a boxed row with an icon, one line of text and a trailing button, and turns
 * clicks into the tapped signal or a clear action. The base class lays out the widgets and handles
 * the mouse; the two subclasses fill in the text and connect their callback to tapped as they are
 * constructed. The setters are protected, so a page shows another choice by building a new field.
 */
#include "hr/ui/rh_filter_field.h"

#include "foundation/app_translations.h"
#include "hr/fmt_date_short.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

RhFilterField::RhFilterField(const QString& label, const QString& icon, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("rhFilterField"));
    setCursor(Qt::PointingHandCursor);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    auto* caption = new QLabel(label, this);
    caption->setObjectName(QStringLiteral("rhFilterLabel"));
    Theme::setLook(caption, "fieldLabel");
    v->addWidget(caption);
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("rhFilterBox"));
    box->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(box, "paleCard");
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(12, 10, 8, 10);
    h->setSpacing(8);
    h->addWidget(Icons::label(icon, Theme::brand, 20, box));
    text_ = new ElidedLabel(QString(), box);
    text_->setObjectName(QStringLiteral("rhFilterText"));
    text_->setFont(Theme::font(14, 600));
    h->addWidget(text_, 1);
    trailingButton_ = new QToolButton(box);
    trailingButton_->setObjectName(QStringLiteral("rhFilterTrailing"));
    trailingButton_->setAutoRaise(true);
    trailingButton_->setIconSize(QSize(18, 18));
    // Kept in the row while hidden: the date range's field is then as tall as the employee's
    // beside it.
    QSizePolicy keep = trailingButton_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    trailingButton_->setSizePolicy(keep);
    // Hidden until setTrailing gives it an icon. The date range never calls that, so its trailing
    // icon name stays empty.
    trailingButton_->hide();
    h->addWidget(trailingButton_);
    v->addWidget(box);
}

QString RhFilterField::text() const { return text_->fullText(); }

void RhFilterField::setText(const QString& text) {
    // One line: a long name ends with an ellipsis within the field's width.
    text_->setFullText(text);
    text_->setToolTip(text);
}

// With onClear the button runs that alone; without it the button emits tapped, so the drop-down
// mark acts like the rest of the field. Connections add up, so call this once per field.
void RhFilterField::setTrailing(const QString& icon, std::function<void()> onClear) {
    trailing_ = icon;
    trailingButton_->setIcon(Icons::icon(icon, Theme::slate, 18));
    trailingButton_->setVisible(!icon.isEmpty());
    if (onClear) connect(trailingButton_, &QToolButton::clicked, this, [onClear] { onClear(); });
    else connect(trailingButton_, &QToolButton::clicked, this, &RhFilterField::tapped);
}

void RhFilterField::mouseReleaseEvent(QMouseEvent* e) {
    // A release after the pointer was dragged off the field does nothing. The trailing button
    // consumes its own left clicks, so clearing does not also open the field's action.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit tapped();
    QWidget::mouseReleaseEvent(e);
}

RhEmployerFilterField::RhEmployerFilterField(const QString& label, const std::optional<QString>& selectedName, std::function<void()> onTap,
                                             std::function<void()> onClear, QWidget* parent)
    : RhFilterField(label, QStringLiteral("person"), parent) {
    setObjectName(QStringLiteral("rhEmployerFilterField"));
    // No value and an empty name both read as all employees.
    const bool chosen = selectedName && !selectedName->isEmpty();
    setText(chosen ? *selectedName : AppTranslations::tr(QStringLiteral("all_employees")));
    // Tested before the next call, which moves onClear away.
    const bool clears = bool(onClear);
    setTrailing(clears ? QStringLiteral("close") : QStringLiteral("arrow_drop_down"), std::move(onClear));
    // Calling an empty std::function throws, so it is left unconnected.
    if (onTap) connect(this, &RhFilterField::tapped, this, [onTap] { onTap(); });
}

RhDateRangeFilterField::RhDateRangeFilterField(const QString& label, const docdb::Value& start, const docdb::Value& end,
                                               std::function<void()> onTap, QWidget* parent)
    : RhFilterField(label, QStringLiteral("calendar"), parent) {
    setObjectName(QStringLiteral("rhDateRangeFilterField"));
    setText(fmtDateShort(start) + QStringLiteral(" → ") + fmtDateShort(end));
    if (onTap) connect(this, &RhFilterField::tapped, this, [onTap] { onTap(); });
}
