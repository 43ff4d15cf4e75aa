/*
 * Shows a captioned address beside a button that copies it. The label is the only store of the
 * address, so changing its text through urlLabel also changes what the button copies and what the
 * signal carries.
 */
#include "storefront/ui/site_web_url_preview.h"

#include "foundation/app_translations.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

SiteWebUrlPreview::SiteWebUrlPreview(const QString& label, const QString& url, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SiteWebUrlPreview"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* col = new QVBoxLayout;
    col->setSpacing(Theme::tokens().spacing.xxs);
    auto* caption = new QLabel(label, this);
    QFont cf = caption->font();
    cf.setPixelSize(11);
    cf.setWeight(QFont::DemiBold);
    caption->setFont(cf);
    caption->setWordWrap(true);
    url_ = new QLabel(url, this);
    url_->setObjectName(QStringLiteral("SiteWebUrlText"));
    // A label's text cannot be selected by default; the flag lets part of the address be marked by
    // hand.
    url_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    url_->setWordWrap(true);
    col->addWidget(caption);
    col->addWidget(url_);
    row->addLayout(col, 1);
    copy_ = new QToolButton(this);
    copy_->setIcon(Icons::icon(QStringLiteral("content_copy"), Theme::brand, 20));
    copy_->setToolTip(T("copy"));
    copy_->setAutoRaise(true);
    connect(copy_, &QToolButton::clicked, this, [this] {
        if (auto* clip = QGuiApplication::clipboard()) clip->setText(url_->text());
        emit copied(url_->text());
    });
    // The text column has the stretch, so the button keeps its own width and stays level with the
    // caption when the address takes several lines.
    row->addWidget(copy_, 0, Qt::AlignTop);
}
