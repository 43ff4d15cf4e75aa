/*
 * Strips the address once at construction, then uses that same text for the copied link and the
 * painted code, so both lead to one place. Saving paints first, asks for a path, then writes;
 * closing the dialog silences later signals.
 */
#include "social/social_qr_dialog_state.h"

#include "foundation/app_translations.h"
#include "foundation/storefront_urls.h"
#include "platform/clipboard.h"
#include "platform/save_file_dialog.h"
#include "social/social_file_names.h"
#include "social/styled_shop_qr_code.h"

#include <QBuffer>
#include <QSaveFile>
#include <QPointer>

SocialQrDialogState::SocialQrDialogState(Args args, platform::Clipboard& clipboard, platform::SaveFileDialog& saveDialog,
                                         QObject* parent)
    : QObject(parent), args_(std::move(args)), qrUrl_(StorefrontService::urlWithoutQueryParams(args_.address)),
      clipboard_(clipboard), saveDialog_(saveDialog) {}

QString SocialQrDialogState::fileName() const { return SocialFileNames::qrImage(args_.boutiqueNom); }

QImage SocialQrDialogState::capture() const { return StyledShopQrCode::render(qrUrl_, 240, 3.0); }

void SocialQrDialogState::setSaving(bool saving) {
    if (saving_ == saving) return;
    saving_ = saving;
    emit savingChanged(saving);
}

void SocialQrDialogState::copyLink() {
    clipboard_.setText(qrUrl_);
    // The copy itself happens even after closing; only the message is withheld.
    if (!closed_) emit succeeded(trKey("social_link_copied"), trKey("success"));
}

QCoro::Task<void> SocialQrDialogState::saveImage() {
    if (saving_) co_return;
    setSaving(true);
    // The dialog may be destroyed while the person chooses a path, so the object is checked before
    // its members are used again.
    QPointer<SocialQrDialogState> self(this);
    const QString error = trKey("social_qr_save_error");
    try {
        const QImage image = capture();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Encoded before the path is asked for, so a failed painting is reported without opening
        // the file dialog.
        if (image.isNull() || !image.save(&buffer, "PNG")) {
            emit failed(error, trKey("error"));
            setSaving(false);
            co_return;
        }
        auto choosing = saveDialog_.choosePath(AppTranslations::tr(trKey("social_qr_save_image")), fileName(), QStringLiteral("png"));
        const std::optional<QString> path = co_await choosing;
        if (!self || closed_) co_return;
        // No path means nothing is written and no message is sent; the saving flag is still
        // cleared below.
        if (path) {
            // QSaveFile replaces the target only on commit, so a failed or short write leaves an
            // existing file as it was.
            QSaveFile file(*path);
            if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit())
                throw std::runtime_error("the image could not be written");
            emit succeeded(trKey("social_qr_saved_success"), trKey("success"));
        }
    } catch (const std::exception&) {
        if (self && !closed_) emit failed(error, trKey("error"));
    }
    if (self && !closed_) setSaving(false);
}
