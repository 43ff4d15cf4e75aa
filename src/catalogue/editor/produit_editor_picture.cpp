/*
 * Takes a picture from the camera, the gallery or another part of the app and decides when it is
 * uploaded. For a new product the file is just held; for an existing one the user confirms and it
 * is uploaded at once. Two flags, uploadFailed_ and awaitsSave_, mark a held file that
 * uploadAwaiting() must still send. Each coroutine checks after its waits that the object still
 * exists before touching members.
 */
#include "catalogue/editor/produit_editor_picture.h"

#include "catalogue/catalogue_rights.h"
#include "foundation/app_translations.h"
#include "foundation/file_picker.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcEditorPicture, "dorvik.catalogue.editor")

const QString kPictureError = QStringLiteral("error");
}  // namespace

ProduitEditorPicture::ProduitEditorPicture(ProduitEditorPorts& ports, FilePicker& picker, const CatalogueSources& sources,
                                           std::optional<Produit>& produit, QObject* parent)
    : QObject(parent), ports_(ports), picker_(picker), sources_(sources), produit_(produit) {}

QString ProduitEditorPicture::shownImage() const {
    // After a failed upload the stored picture is shown again, although picked_ keeps the file for
    // the retry.
    if (picked_ && !uploadFailed_) return *picked_;
    if (produit_ && !produit_->image.contains(ProduitDefaults::placeholderMarker)) return produit_->image;
    return ProduitDefaults::placeholderImage;
}

QCoro::Task<void> ProduitEditorPicture::selectImage(PictureSource source) {
    if (source == PictureSource::camera && !ports_.hasCamera()) co_return;
    QPointer<ProduitEditorPicture> alive(this);
    std::optional<QString> file;
    if (source == PictureSource::camera) {
        auto taken = ports_.takePhoto();
        file = co_await taken;
    } else {
        auto picked = picker_.pick(FilePick{FilePick::Kind::picture, {}, trKey("from_gallery"), false});
        const std::vector<PickedFile> files = co_await picked;
        if (!files.empty()) file = files.front().path;
    }
    // A cancelled pick gives no file or an empty path and changes nothing.
    if (alive && file && !file->isEmpty()) co_await handlePickedImage(*file);
}

QCoro::Task<void> ProduitEditorPicture::handlePickedImage(QString localFile) {
    if (isNew()) {
        picked_ = localFile;
        emit changed();
        co_return;
    }
    QPointer<ProduitEditorPicture> alive(this);
    auto asked = ports_.confirm(::tr(QStringLiteral("confirm")), ::tr(QStringLiteral("confirm_update_product_image")));
    const bool yes = co_await asked;
    if (!alive || !yes) co_return;
    picked_ = localFile;
    uploading_ = true;
    emit changed();
    // upload() catches its own exceptions and returns false, so uploading_ is reset below whatever
    // the outcome, as long as this object lives.
    const bool uploaded = co_await upload(produit_->id, localFile);
    if (!alive) co_return;
    uploading_ = false;
    uploadFailed_ = !uploaded;
    awaitsSave_ = false;
    emit changed();
    if (uploaded) emit told(true, QStringLiteral("image_updated_success"), QStringLiteral("operation_successful"));
}

QCoro::Task<bool> ProduitEditorPicture::upload(QString produitId, QString localFile) {
    QPointer<ProduitEditorPicture> alive(this);
    try {
        auto uploading = Produit::updateImage(sources_.session, sources_.guard, sources_.db, sources_.files, produitId, localFile);
        const std::optional<QString> url = co_await uploading;
        // The edited product may have changed during the wait, so the new address is stored only
        // if the id still matches.
        if (alive && url && produit_ && produit_->id == produitId) produit_->image = *url;
        co_return true;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // Rethrown to reach what() for the log, while the saved pointer stays available for the
        // refusal test below.
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            qCWarning(lcEditorPicture) << "product picture not stored:" << e.what();
        } catch (...) {
            qCWarning(lcEditorPicture) << "product picture not stored:";
        }
        if (alive) {
            if (CatalogueRights::isRefusal(error))
                emit told(false, CatalogueRights::refusedKey, kPictureError);
            else
                emit told(false, QStringLiteral("image_upload_failed"), kPictureError);
        }
    }
    co_return false;
}

QCoro::Task<void> ProduitEditorPicture::uploadAwaiting(QString produitId) {
    if (!awaitsUpload()) co_return;
    QPointer<ProduitEditorPicture> alive(this);
    const bool uploaded = co_await upload(produitId, *picked_);
    if (!alive) co_return;
    // A prepared picture that fails keeps awaitsSave_ true and uploadFailed_ false, so it stays on
    // show and is retried. A confirmed one has awaitsSave_ false, so a second failure keeps
    // uploadFailed_ true.
    uploadFailed_ = !uploaded && !awaitsSave_;
    if (uploaded) awaitsSave_ = false;
    emit changed();
}

void ProduitEditorPicture::setPreparedPicture(const QString& localFile) {
    picked_ = localFile;
    uploadFailed_ = false;
    awaitsSave_ = !isNew();
    emit changed();
}

// Emits nothing: the caller announces the change once the rest of the form is cleared.
void ProduitEditorPicture::clear() {
    picked_.reset();
    uploadFailed_ = false;
    awaitsSave_ = false;
}
