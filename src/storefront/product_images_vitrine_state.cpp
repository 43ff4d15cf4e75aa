/*
 * Edits a working copy of a product's storefront image addresses and writes the list back in one
 * product update. Pictures are uploaded one at a time as soon as they are chosen, but the product
 * names them only once save() has run, so leaving without saving keeps its stored list. While
 * uploading_ is set, removals, saves and further uploads return at once, and closed_ makes a late
 * upload drop its result.
 */
#include "storefront/product_images_vitrine_state.h"

#include "catalogue/produit_keys.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/error_texts.h"
#include "foundation/file_picker.h"
#include "storefront/publish_products_state.h"

#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

// images_ is filled from product_, already initialised by then, not from the moved-from parameter.
// Addresses beyond the limit are cut off here, so the next save stores the shortened list.
ProductImagesVitrineState::ProductImagesVitrineState(const SessionUserSource& session, WriteGuardService& guard, docdb::Database db,
                                                     platform::FileStorage* files, FilePicker& picker, Produit product, LocalPatch onSaved,
                                                     QObject* parent)
    : QObject(parent), session_(session), guard_(guard), db_(std::move(db)), files_(files), picker_(picker), product_(std::move(product)),
      onSaved_(std::move(onSaved)), images_(product_.imagesVitrine.mid(0, ProduitDefaults::maxImagesVitrine)) {}

int ProductImagesVitrineState::maxImages() { return ProduitDefaults::maxImagesVitrine; }

// An address ending in "vitrine_2.jpg" gives 2. A number at or above maxImages() gives -1, as does
// a name of another form.
int ProductImagesVitrineState::slotOf(const QString& address) {
    static const QRegularExpression slotFile(QStringLiteral("vitrine_(\\d+)\\.jpg"));
    const QRegularExpressionMatch m = slotFile.match(QUrl::fromPercentEncoding(address.toUtf8()));
    if (!m.hasMatch()) return -1;
    const int n = m.captured(1).toInt();
    return n < maxImages() ? n : -1;
}

// Images in slots 0 and 2 with 1 in taken give 3. An address without a slot number blocks no slot,
// though it still counts towards the limit.
int ProductImagesVitrineState::freeSlot(const QList<int>& taken) const {
    for (int n = 0; n < maxImages(); ++n) {
        if (taken.contains(n)) continue;
        const bool used = std::any_of(images_.begin(), images_.end(), [n](const QString& a) { return slotOf(a) == n; });
        if (!used) return n;
    }
    return -1;
}

QCoro::Task<void> ProductImagesVitrineState::pickFromGallery() {
    if (remainingSlots() <= 0) {
        emit toast(false, trParams(QStringLiteral("storefront_images_limit"), {{QStringLiteral("max"), QString::number(maxImages())}}),
                   T("error"));
        co_return;
    }
    // The sheet can be destroyed while the picker is open, so self is tested before any member is
    // touched again.
    QPointer<ProductImagesVitrineState> self(this);
    FilePick pick;
    pick.kind = FilePick::Kind::picture;
    pick.titleKey = QStringLiteral("from_gallery");
    pick.several = true;
    auto picking = FilePicks::chosen(picker_, pick, QStringLiteral("storefront photos"));
    const std::vector<PickedFile> picked = co_await picking;
    if (!self || picked.empty()) co_return;
    QStringList paths;
    for (const PickedFile& f : picked) paths.append(f.path);
    auto upload = uploadFiles(paths);
    co_await upload;
}

QCoro::Task<void> ProductImagesVitrineState::uploadFiles(QStringList localFiles) {
    if (localFiles.isEmpty() || uploading_) co_return;
    QPointer<ProductImagesVitrineState> self(this);
    // Set before the first suspension, so a second call made while this one waits finds it and
    // returns.
    uploading_ = true;
    emit changed();
    QStringList uploaded;
    std::optional<QString> failure;
    try {
        // The text is a translation key: the first handler below translates what() for the toast.
        if (product_.id.isEmpty()) throw std::runtime_error("product_id_missing");
        QList<int> taken;
        for (const QString& file : localFiles) {
            // images_ stays unchanged until the loop ends, so finished uploads are counted
            // separately. With three images listed, a limit of five and four files, two are
            // uploaded.
            if (int(images_.size() + uploaded.size()) >= maxImages()) break;
            const int slot = freeSlot(taken);
            if (slot < 0) break;
            auto put = Produit::uploadVitrineImage(files_, file, slot, product_.id);
            const std::optional<QString> address = co_await put;
            if (!self) co_return;
            // A file that yields no address leaves its slot free for the next one and does not
            // stop the loop.
            if (address && !address->isEmpty()) {
                uploaded.append(*address);
                taken.append(slot);
            }
        }
        if (uploaded.isEmpty()) failure = T("upload_failed");
    } catch (const std::runtime_error& e) {
        failure = AppTranslations::tr(QString::fromUtf8(e.what()));
    } catch (...) {
        failure = ErrorTexts::shown(std::current_exception());
    }
    if (!self) co_return;
    uploading_ = false;
    if (closed_) co_return;
    // Pictures uploaded before an exception are kept, even though the failure is then shown.
    images_.append(uploaded);
    emit changed();
    if (failure) {
        emit toast(false, *failure, T("error"));
    } else if (uploaded.size() < localFiles.size()) {
        emit toast(true,
                   CountText::trParams(QStringLiteral("storefront_images_partial_limit"), QStringLiteral("added"), qint64(uploaded.size()),
                                       {{QStringLiteral("max"), QString::number(maxImages())}}),
                   T("operation_successful"));
    }
}

void ProductImagesVitrineState::removeAt(int index) {
    if (uploading_ || index < 0 || index >= images_.size()) return;
    images_.removeAt(index);
    emit changed();
}

bool ProductImagesVitrineState::save() {
    if (uploading_) return false;
    docdb::Map write;
    docdb::Map local;
    docdb::Array list;
    for (const QString& a : images_) list.emplace_back(a);
    // An emptied list removes the stored field, while the local patch carries a null value for it.
    write.insert(ProduitKeys::imagesVitrine, images_.isEmpty() ? docdb::FieldValue::deleteField() : docdb::Value(list));
    local.insert(ProduitKeys::imagesVitrine, images_.isEmpty() ? docdb::Value() : docdb::Value(list));
    try {
        product_.update(session_, guard_, db_, write);
    } catch (...) {
        emit toast(false, ErrorTexts::shown(std::current_exception()), T("error"));
        return false;
    }
    // Reached only when the update did not throw; after an exception the sheet stays open with its
    // list.
    close();
    emit closeRequested();
    if (onSaved_) onSaved_(local);
    emit toast(true, T("storefront_images_saved"), T("operation_successful"));
    return true;
}

void ProductImagesVitrineState::close() { closed_ = true; }
