/*
 * Shows the form that creates or edits a category, with the texts in the body and the picture and
 * buttons in the footer. Edits are pushed into the state, and its signals bring back errors,
 * toasts, the wait display and the closing. The picture square reads the state directly while
 * painting, so it has to be repainted after each change. Saving and picking a picture run as
 * background coroutines, which check after a wait, or before they start, that their object still
 * exists.
 */
#include "categories/ui/categorie_edit_sheet.h"

#include "catalogue/ui/pos_produit_image.h"
#include "categories/ui/categorie_list_paint.h"
#include "categories/web_image.h"
#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/file_picker.h"
#include "foundation/offline_safe.h"
#include "shell/shell_icons.h"
#include "ui/bottom_sheet.h"
#include "ui/field_box.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/module_page_ui.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Keeps references to the state and the image loader, so both must live as long as the square is
// painted.
CategorieImageSquare::CategorieImageSquare(const CategorieEditSheetState& state, ProduitImageLoader& images, QWidget* parent)
    : QWidget(parent), state_(state), images_(images) {
    setObjectName(QStringLiteral("categoryImageSquare"));
    // The 6 extra pixels are for the badge, which starts at kSide - 16 and is 22 wide, so it ends
    // at kSide + 6.
    setFixedSize(kSide + 6, kSide + 6);
    setCursor(Qt::PointingHandCursor);
}

// The order of the branches is the priority: a running upload hides any picture, and a newly
// chosen file comes before the stored address.
void CategorieImageSquare::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect box(0, 0, kSide, kSide);
    if (state_.isUploading()) {
        p.setPen(Qt::NoPen);
        p.setBrush(PosProduitImage::placeholderFill);
        p.drawRoundedRect(QRectF(box), 12, 12);
        p.setPen(QPen(Theme::brand, 3, Qt::SolidLine, Qt::RoundCap));
        // Angles are in sixteenths of a degree: the arc starts at the top and covers three
        // quarters of the circle clockwise, as the negative span says.
        p.drawArc(box.adjusted(22, 22, -22, -22), 90 * 16, -270 * 16);
    } else if (state_.chosenFile()) {
        // The file is decoded only when its path changes, not at every repaint. A new picture must
        // therefore come under a new path to be seen.
        if (loadedFile_ != *state_.chosenFile()) {
            loadedFile_ = *state_.chosenFile();
            chosen_ = QImage(loadedFile_);
        }
        QPainterPath clip;
        clip.addRoundedRect(QRectF(box), 12, 12);
        // The saved state is restored after the picture, or the clip would cut off the part of the
        // badge outside the box.
        p.save();
        p.setClipPath(clip);
        // A file that can't be read or decoded leaves a null image, and the category icon takes
        // its place.
        if (chosen_.isNull()) {
            CategorieListPaint::categoryIcon(p, box);
        } else {
            // Scaled to cover the square, then cropped around the centre. A picture twice as wide
            // as high becomes 2 * kSide wide, and the crop starts at kSide / 2.
            const QImage filled = chosen_.scaled(box.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            p.drawImage(box, filled, QRect((filled.width() - kSide) / 2, (filled.height() - kSide) / 2, kSide, kSide));
        }
        p.restore();
    } else {
        // The callback may come after the square is deleted, so it holds the widget weakly.
        QPointer<QWidget> self(this);
        CategorieListPaint::thumbnail(p, box, state_.imageUrl(), [self] {
            if (self) self->update();
        }, images_);
    }
    // The badge: a pen over a picture, the add-photo sign without one.
    const QRect badge(kSide - 16, kSide - 16, 22, 22);
    p.setPen(QPen(Theme::surface, 2));
    p.setBrush(Theme::brand);
    p.drawEllipse(badge);
    QFont f(Theme::iconFamily());
    f.setPixelSize(13);
    p.setFont(f);
    // Text takes the colour of the pen, so the one that drew the badge's ring has to be replaced.
    p.setPen(Theme::onBrand);
    p.drawText(badge, Qt::AlignCenter, Icons::glyph(state_.hasPicture() ? QStringLiteral("edit") : QStringLiteral("photo_camera")));
}

void CategorieImageSquare::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && !state_.isUploading() && rect().contains(e->position().toPoint())) emit tapped();
}

// The result belongs to the sheet it opens and not to the caller. An empty onSaved is left
// unconnected, because calling an empty function would throw when the state reports a save.
CategorieEditSheet* CategorieEditSheet::open(const CategoriePageSources& sources, const Boutique& shop,
                                             std::optional<Categorie> categorie, ToastCenter& toasts, QWidget* host,
                                             std::function<void()> onSaved) {
    auto* s = new CategorieEditSheet(sources, shop, std::move(categorie), toasts, host);
    if (onSaved) connect(s->state_, &CategorieEditSheetState::saved, s, std::move(onSaved));
    return s;
}

CategorieEditSheet::CategorieEditSheet(const CategoriePageSources& sources, const Boutique& shop,
                                       std::optional<Categorie> categorie, ToastCenter& toasts, QWidget* host)
    : sources_(sources), toasts_(toasts) {
    const bool edit = categorie.has_value();
    // The object passes itself twice: by reference for what the state asks of it, and as the
    // parent that deletes the state.
    state_ = new CategorieEditSheetState(sources.session, sources.db, sources.guard, sources.files, shop, std::move(categorie), *this, this);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("categorySheetBody"));
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(16, 12, 16, 4);
    nom_ = new QLineEdit(state_->nom());
    nom_->setObjectName(QStringLiteral("nom"));
    FieldLook::decorate(nom_, T("category_name"), QString(), QString(), FieldBox::Look::Module);
    nomBox_ = new FieldBox(T("category_name"), nom_, FieldBox::Look::Module);
    description_ = new QPlainTextEdit(state_->description());
    description_->setObjectName(QStringLiteral("description"));
    description_->setPlaceholderText(T("description"));
    // Tab moves on to the next field and isn't typed into the text.
    description_->setTabChangesFocus(true);
    // Up to five lines.
    description_->setFixedHeight(description_->fontMetrics().lineSpacing() * 5 + 16);
    auto* descriptionBox = new FieldBox(T("description"), description_, FieldBox::Look::Module);
    bl->addWidget(moduleFormSection(T("general_information").toUpper(), ShellIcons::categories, {nomBox_, descriptionBox}));
    bl->addStretch(1);

    // The picture section stays in view under the scrolling form.
    auto* pictureRow = new QWidget;
    auto* pr = new QHBoxLayout(pictureRow);
    pr->setContentsMargins(0, 0, 0, 0);
    pr->setSpacing(12);
    square_ = new CategorieImageSquare(*state_, sources.images, pictureRow);
    pr->addWidget(square_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("categoryImageStatus"));
    status_->setWordWrap(true);
    Theme::setText(status_, 14, 600, Theme::Tone::ink);
    auto* hint = new QLabel(T("category_image_section_hint"));
    hint->setWordWrap(true);
    Theme::setLook(hint, "subtitle");
    texts->addWidget(status_);
    texts->addWidget(hint);
    pr->addLayout(texts, 1);
    clear_ = PosTableUi::deleteAction([this] { state_->clearPicture(); }, T("delete"));
    clear_->setObjectName(QStringLiteral("categoryImageClear"));
    pr->addWidget(clear_, 0, Qt::AlignVCenter);
    auto* footer = new QWidget;
    auto* fl = new QVBoxLayout(footer);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->setSpacing(10);
    fl->addWidget(moduleFormSection(T("category_image_section").toUpper(), QStringLiteral("image"), {pictureRow}));
    fl->addWidget(ModuleFormFields::footer([] { ModalOverlay::closeTop(); }, [this] { submit(); }, false));

    ModuleFormSheet spec;
    spec.title = T(edit ? "edit_category" : "create_category");
    spec.icon = ShellIcons::categories;
    spec.body = body;
    spec.footer = footer;
    spec.heightFactor = 0.85;
    sheet_ = ModuleFormSheet::show(spec, host);
    sheet_->setObjectName(QStringLiteral("categorieEditSheet"));
    // From here on this object, its state and its connections go when the sheet is deleted.
    setParent(sheet_);

    // textEdited fires for the user's typing only, so the setText below doesn't call this handler
    // again.
    connect(nom_, &QLineEdit::textEdited, this, [this](const QString& s) {
        // Shown in capitals as typed; the blanks stay.
        const int at = nom_->cursorPosition();
        // setText sends the cursor to the end; without putting it back, typing in the middle of a
        // name would continue at its end.
        nom_->setText(s.toUpper());
        nom_->setCursorPosition(at);
        state_->setNom(nom_->text());
    });
    connect(description_, &QPlainTextEdit::textChanged, this, [this] { state_->setDescription(description_->toPlainText()); });
    connect(square_, &CategorieImageSquare::tapped, this, &CategorieEditSheet::pickCategoryImage);
    connect(state_, &CategorieEditSheetState::changed, this, &CategorieEditSheet::refresh);
    // Setting the name here sends nothing back, as only typing is listened to. Setting the
    // description does emit textChanged and so passes through setDescription again.
    connect(state_, &CategorieEditSheetState::fieldsReset, this, [this] {
        nom_->setText(state_->nom());
        description_->setPlainText(state_->description());
    });
    connect(state_, &CategorieEditSheetState::waitRequested, this, [](bool shown) { MakeForm::waitWidget(shown); });
    connect(state_, &CategorieEditSheetState::toast, this, [this](bool ok, const QString& m, const QString& title) {
        ok ? MakeForm::successMessage(toasts_, m, title) : MakeForm::errorMessage(toasts_, m, title);
    });
    connect(state_, &CategorieEditSheetState::closeRequested, this, [this] {
        // The sheet may already be gone when the state asks to close it.
        if (sheet_) sheet_->close();
    });
    connect(nom_, &QLineEdit::returnPressed, this, &CategorieEditSheet::submit);
    // Sets the status text, the delete button and the cursor for the starting state, before any
    // change is signalled.
    refresh();
}

// Reads everything from the state and changes nothing in it, so calling it more often than needed
// does no harm.
void CategorieEditSheet::refresh() {
    status_->setText(T(state_->isUploading() ? "category_image_uploading" : "category_image_choose"));
    clear_->setVisible(state_->canClearPicture());
    nomBox_->setError(state_->nomError());
    square_->setCursor(state_->isUploading() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    square_->update();
}

// Serves both the footer's button and Enter in the name field. The name is passed once more, so
// the save takes what the field shows even when nothing was typed.
void CategorieEditSheet::submit() {
    state_->setNom(nom_->text());
    // The state is a parameter because the coroutine's frame keeps a copy of it, while a capture
    // would be lost with the lambda at the first suspension.
    runInBackground([](QPointer<CategorieEditSheetState> st) -> QCoro::Task<void> {
        if (st) co_await st->save();
    }(state_), logBackgroundFailure(QStringLiteral("category save")));
}

// Suspends until the user answers, then gives true to continue with the duplicate name and false
// to give up.
QCoro::Task<bool> CategorieEditSheet::confirmDuplicate(QString existingName) {
    MessageBox::ConfirmOptions o;
    o.onCancelText = T("cancel");
    o.onConfirmText = T("continue");
    o.onConfirmColor = Theme::brand;
    QPointer<MessageBoxDialog> dialog;
    // dialog is still empty here and is filled by the assignment below, hence the capture by
    // reference. The variable lives in the coroutine's frame, so it stays valid while the answer
    // is awaited.
    o.onCancel = [&dialog] {
        if (dialog) dialog->close(false);
    };
    dialog = MessageBox::confirm(::trParams(QStringLiteral("confirm_duplicate_category_name"), {{QStringLiteral("name"), existingName}}),
                                 [&dialog] {
                                     if (dialog) dialog->close(true);
                                 },
                                 T("confirm"), o, sheet_ ? sheet_->window() : nullptr);
    QPointer<MessageBoxDialog> held = dialog;
    const QVariant answer = co_await held->result();
    // An answer without a value reads as false, so it counts as a refusal.
    co_return answer.toBool();
}

void CategorieEditSheet::pickCategoryImage() {
    if (state_->isUploading()) return;
    runInBackground([](QPointer<CategorieEditSheet> self, FilePicker* picker) -> QCoro::Task<void> {
        auto asked = picker->pick(FilePick{FilePick::Kind::picture, {}, trKey("category_image_choose"), false});
        const std::vector<PickedFile> files = co_await asked;
        // Things may have changed while the picker was open: the form can be gone, nothing may
        // have been picked, or an upload may have begun. No further wait follows, so self needs no
        // second check.
        if (!self || files.empty() || self->state_->isUploading()) co_return;
        QFile f(files.front().path);
        // Stays empty both when the file can't be opened and when storing it fails, so either case
        // ends in the same error message.
        std::optional<QString> stored;
        if (f.open(QIODevice::ReadOnly))
            stored = WebImage::storeNarrowed(f.readAll(), self->sources_.downloadFolder, self->sources_.clock.nowMs());
        // The state receives what storeNarrowed returned, not the path the user picked.
        if (stored) self->state_->choosePicture(*stored);
        else MakeForm::errorMessage(self->toasts_, T("image_download_error"), T("image_download_error_title"));
    }(QPointer<CategorieEditSheet>(this), &sources_.picker), logBackgroundFailure(QStringLiteral("category picture pick")));
}
