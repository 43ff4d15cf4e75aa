/*
 * Holds what the add or edit sheet of one category has typed and picked, and turns it into
 * catalogue writes. save() checks the name, asks about a duplicate, writes the category and then
 * sends a picked file through upload(), which needs the category's id. saving_ lets one save run
 * at a time, and uploading_ locks the picture while it is being sent. The coroutines hold a
 * QPointer to the state, since the sheet may be destroyed while they are suspended.
 */
#include "categories/categorie_edit_sheet_state.h"

#include "catalogue/failure_text.h"
#include "foundation/app_translations.h"

#include <QPointer>

namespace CatK = CategorieKeys;

CategorieEditSheetState::CategorieEditSheetState(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, platform::FileStorage* files, Boutique shop,
                                                 std::optional<Categorie> edited, CategorieEditSheetPorts& ports,
                                                 QObject* parent)
    : QObject(parent), session_(session), db_(std::move(db)), guard_(guard), files_(files), shop_(std::move(shop)), edited_(std::move(edited)), ports_(ports) {
    if (edited_) {
        nom_ = edited_->nom;
        description_ = edited_->description;
        descriptionTyped_ = true;
        imageUrl_ = edited_->image.value_or(QString());
    }
}

void CategorieEditSheetState::setNom(const QString& text) {
    nom_ = text;
    // The required-field message goes as soon as the text holds something other than blanks.
    // changed() is emitted just for that, so ordinary typing causes no redraw from here.
    if (!nomError_.isEmpty() && !text.trimmed().isEmpty()) {
        nomError_.clear();
        emit changed();
    }
}

void CategorieEditSheetState::setDescription(const QString& text) {
    description_ = text;
    // The form emptied after a save reports an empty text: that is no typing.
    descriptionTyped_ = descriptionTyped_ || !text.isEmpty();
}

void CategorieEditSheetState::choosePicture(const QString& file) {
    // The picture stays as it is while one is being uploaded; a pick made meanwhile is dropped.
    if (uploading_) return;
    chosenFile_ = file;
    // A picked file and a stored address exclude each other. save() relies on this to tell a
    // replaced picture from a removed one.
    imageUrl_.clear();
    emit changed();
}

void CategorieEditSheetState::clearPicture() {
    if (!canClearPicture()) return;
    chosenFile_.reset();
    imageUrl_.clear();
    emit changed();
}

QCoro::Task<bool> CategorieEditSheetState::upload(QString categoryId) {
    QPointer<CategorieEditSheetState> self(this);
    uploading_ = true;
    emit changed();
    const std::optional<QString> url = co_await Categorie::updateImage(session_, guard_, db_, files_, categoryId, chosenFile_);
    // The members are gone with the sheet, but the result lives in the coroutine's frame and can
    // still be returned.
    if (!self) co_return url.has_value();
    uploading_ = false;
    emit changed();
    co_return url.has_value();
}

docdb::Map CategorieEditSheetState::editPatch(const QString& nom) const {
    return docdb::Map{{CatK::nom, nom}, {CatK::description, description_}};
}

docdb::Map CategorieEditSheetState::newValues(const QString& nom) const {
    // A description never typed is stored as none.
    return docdb::Map{{CatK::nom, nom},
                      {CatK::description, descriptionTyped_ ? docdb::Value(description_) : docdb::Value()},
                      {CatK::boutique, shop_.toJson()}};
}

CategorieEditSheetState::Outcome CategorieEditSheetState::failed(std::exception_ptr error) {
    saving_ = false;
    emit waitRequested(false);
    emit toast(false, CatalogueFeedback::failureText(error), ::tr(QStringLiteral("error")));
    return Outcome::failed;
}

QCoro::Task<CategorieEditSheetState::Outcome> CategorieEditSheetState::save() {
    // A second press while a save runs, or while its duplicate question is open, ends here without
    // any signal.
    if (saving_) co_return Outcome::cancelled;
    // A name of blanks only is no name either.
    if (nom_.trimmed().isEmpty()) {
        nomError_ = ::tr(QStringLiteral("field_required"));
        emit changed();
        co_return Outcome::invalid;
    }
    QPointer<CategorieEditSheetState> self(this);
    saving_ = true;
    emit waitRequested(true);
    // The same capitals go into the duplicate search and into the stored name: " thé" is looked up
    // and written as " THÉ". Trimming serves the emptiness check alone.
    const QString nom = nom_.toUpper();  // capitals, blanks kept as typed
    // The edited category is left out of the search, or saving it under its own name would report
    // it as its own duplicate.
    const std::optional<QString> exclude = edited_ ? std::optional<QString>(edited_->id) : std::nullopt;
    // The exception is carried out of the handler so that the check on self comes before failed()
    // touches any member.
    std::exception_ptr error;
    std::optional<Categorie> duplicate;
    try {
        duplicate = co_await Categorie::findByNameInBoutique(db_, shop_.id, nom, exclude);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return Outcome::cancelled;
    if (error) co_return failed(error);  // nothing written; the sheet keeps what was typed
    if (duplicate) {
        // The wait is taken down while the person answers and put back after a yes. saving_ stays
        // set throughout, so a no has to reset it.
        emit waitRequested(false);
        const bool go = co_await ports_.confirmDuplicate(duplicate->nom);
        if (!self) co_return Outcome::cancelled;
        if (!go) {
            saving_ = false;
            co_return Outcome::cancelled;
        }
        emit waitRequested(true);
    }

    bool pictureStored = true;
    try {
        if (edited_) {
            // True when the category had a picture and the sheet now shows none. With a new file
            // picked it is false: the upload replaces the picture and no removal is asked for. It
            // is worked out before the first wait, from the sheet as it was when saved.
            const bool clearStored = !chosenFile_ && imageUrl_.isEmpty() && edited_->image && !edited_->image->isEmpty();
            co_await edited_->update(session_, guard_, db_, editPatch(nom));
            if (clearStored) co_await Categorie::removeImage(session_, guard_, db_, files_, edited_->id);
            if (chosenFile_ && !edited_->id.isEmpty()) pictureStored = co_await upload(edited_->id);
        } else {
            // The new id is read from the returned reference without waiting, so the form can be
            // emptied before the upload starts. The local copy of the name and the values already
            // handed over are not touched by the clearing.
            const QString id = Categorie::create(session_, guard_, db_, newValues(nom)).id();
            nom_.clear();
            description_.clear();
            descriptionTyped_ = false;
            emit fieldsReset();
            // Without a picked file pictureStored stays true, so the success toast is shown.
            // chosenFile_ is not cleared here and goes to the next category as well.
            if (chosenFile_ && !id.isEmpty()) pictureStored = co_await upload(id);
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return Outcome::saved;
    if (error) co_return failed(error);
    saving_ = false;
    emit waitRequested(false);
    emit saved();
    if (edited_) emit closeRequested();
    // A picture that was not stored does not undo the category: saved() has been emitted and the
    // outcome is still saved, with an error toast in place of the success one.
    if (!pictureStored)
        emit toast(false, ::tr(QStringLiteral("category_image_upload_failed")), ::tr(QStringLiteral("error")));
    else
        emit toast(true, ::tr(QString::fromLatin1(edited_ ? "category_updated_success" : "category_added_success")),
                   ::tr(QStringLiteral("operation_successful")));
    co_return Outcome::saved;
}
