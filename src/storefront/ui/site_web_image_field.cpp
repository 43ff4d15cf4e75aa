/*
 * Shows one picture's preview with its upload and delete buttons, and leaves the work behind them
 * to the owner. Clicks call the two callbacks; the owner answers through the setters. Each setter
 * stores its value and calls refresh(), which derives everything visible from the stored address,
 * upload flag and edit right, so the setters may come in whatever order.
 */
#include "storefront/ui/site_web_image_field.h"

#include "catalogue/ui/produit_image_box.h"
#include "foundation/app_translations.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

SiteWebImageField::SiteWebImageField(QString uploadLabel, QString uploadingLabel, std::optional<double> aspectRatio,
                                     std::function<void()> onPick, std::function<void()> onClear, ProduitImageLoader* images,
                                     QWidget* parent)
    : QWidget(parent),
      uploadLabel_(std::move(uploadLabel)),
      uploadingLabel_(std::move(uploadingLabel)),
      ratio_(aspectRatio),
      images_(images) {
    setObjectName(QStringLiteral("SiteWebImageField"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(Theme::tokens().spacing.m);
    preview_ = new QWidget(this);
    preview_->setObjectName(QStringLiteral("SiteWebImagePreview"));
    auto* frame = new QVBoxLayout(preview_);
    frame->setContentsMargins(0, 0, 0, 0);
    // Without a loader the glyph is the preview's lasting content. With one the frame stays empty
    // until refresh() adds a picture box.
    if (!images_) {
        glyph_ = Icons::label(QStringLiteral("image"), Theme::slate, 28, preview_);
        glyph_->setAlignment(Qt::AlignCenter);
        // A label does not paint its own background by default, so the palette colour set below
        // would not show without this.
        glyph_->setAutoFillBackground(true);
        QPalette p = glyph_->palette();
        p.setColor(QPalette::Window, Theme::paleField);
        glyph_->setPalette(p);
        frame->addWidget(glyph_);
    }
    // The ratio is width over height: 7:3 gives int(240 / 2.333) = 102 as the least height.
    if (ratio_) {
        preview_->setMinimumHeight(int(240 / *ratio_));
        preview_->setMaximumWidth(240);
    } else {
        preview_->setFixedSize(72, 72);
    }
    col->addWidget(preview_);
    auto* row = new QHBoxLayout;
    upload_ = new QPushButton(this);
    upload_->setObjectName(QStringLiteral("SiteWebImageUpload"));
    // The callback is moved into the connection and may be empty, in which case a click does
    // nothing.
    connect(upload_, &QPushButton::clicked, this, [onPick = std::move(onPick)] {
        if (onPick) onPick();
    });
    delete_ = new QToolButton(this);
    delete_->setIcon(Icons::icon(QStringLiteral("delete"), Theme::errorRed, 20));
    delete_->setToolTip(T("delete"));
    delete_->setAutoRaise(true);
    connect(delete_, &QToolButton::clicked, this, [onClear = std::move(onClear)] {
        if (onClear) onClear();
    });
    row->addWidget(upload_);
    row->addWidget(delete_);
    row->addStretch(1);
    col->addLayout(row);
    // Gives the upload button its first text and icon, and hides the preview and the delete button
    // while there is no address.
    refresh();
}

void SiteWebImageField::setUrl(const QString& url) {
    url_ = url;
    refresh();
}

void SiteWebImageField::setUploading(bool uploading) {
    uploading_ = uploading;
    refresh();
}

void SiteWebImageField::setEditable(bool editable) {
    editable_ = editable;
    refresh();
}

// An address of blanks alone counts as none.
bool SiteWebImageField::previewShown() const { return !url_.trimmed().isEmpty(); }

void SiteWebImageField::refresh() {
    const bool shown = previewShown();
    // A new address gets a new box: the box loads the one it was made with.
    if (images_ && shown && url_.trimmed() != shownUrl_) {
        // Null the first time, which delete accepts. When the address is cleared the old box is
        // merely hidden and shownUrl_ keeps its value, so setting the same address again shows
        // that box without a new load.
        delete picture_;
        shownUrl_ = url_.trimmed();
        // Must match the preview's dimensions set in the constructor. With a ratio the whole
        // picture is fitted inside; the square is filled, cropping what exceeds it. The box takes
        // the height before the width.
        const QSize side = ratio_ ? QSize(240, int(240 / *ratio_)) : QSize(72, 72);
        picture_ = new ProduitImageBox(*images_, ratio_ ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding, shownUrl_, side.height(),
                                       side.width(), preview_);
        picture_->setObjectName(QStringLiteral("SiteWebImagePicture"));
        preview_->layout()->addWidget(picture_);
    }
    preview_->setVisible(shown);
    preview_->setToolTip(url_);
    upload_->setText(uploading_ ? uploadingLabel_ : uploadLabel_);
    upload_->setIcon(Icons::icon(uploading_ ? QStringLiteral("hourglass_empty") : QStringLiteral("file_upload"), Theme::brand, 18));
    upload_->setEnabled(!uploading_);
    upload_->setVisible(editable_);
    // Deleting needs an address as well as the right to edit, while uploading needs the right
    // alone.
    delete_->setVisible(editable_ && shown);
    delete_->setEnabled(!uploading_);
}
