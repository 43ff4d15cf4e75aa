/*
 * Builds the absence form and ties its widgets to an AbsenceDialogState, which holds the values
 * and does the saving, picking and downloading. Edits go into the state as they are made; the
 * state answers with signals that refresh the errors, the document button and the enabled widgets.
 * The long actions run in the background and hold the page through a QPointer, since it may be
 * closed while they wait. After a successful save the caller gets the absence's id, then the page
 * goes back.
 */
#include "hr/ui/absence_dialog_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "hr/absence_dialog_state.h"
#include "hr/absence_keys.h"
#include "session/session_user_source.h"
#include "ui/date_fields.h"
#include "ui/field_box.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
namespace ADPK = AbsenceKeys;

QString adpTr(const QString& key) { return AppTranslations::tr(key); }
}  // namespace

AbsenceDialogPage::AbsenceDialogPage(HrUiSources sources, const AbsenceDialogScreen::Args& args, Navigator& nav, Answer answer,
                                     QWidget* parent)
    : ModuleSheetPage(nav, parent),
      sources_(sources),
      state_(std::make_unique<AbsenceDialogState>(AbsenceDialogSources{sources.hr, sources.files, sources.picker, sources.http},
                                                  args.employee, args.absence)),
      answer_(std::move(answer)) {
    // The title and the employee's name come from the state, so state_ has to be built before the
    // sheet.
    buildSheet({QStringLiteral("absenceDialogPage"), QStringLiteral("event"), adpTr(state_->titleKey()), state_->employee().nom,
                QStringLiteral("absenceDialogTitle"), QStringLiteral("absenceDialogEmployee"), false, false});
    const FormBody form = formBody(QStringLiteral("absenceForm"));
    QVBoxLayout* v = form.fields;
    AbsenceDialogState* st = state_.get();

    auto* type = new QComboBox;
    type->setObjectName(ADPK::type);
    Theme::setLook(type, "module");
    for (TypeAbsence t : TypeAbsences::all()) type->addItem(adpTr(TypeAbsences::labelKey(t)), TypeAbsences::key(t));
    // Adding items to an empty QComboBox selects the first one. With no type stored, -1 clears
    // that choice and lets the placeholder show, so that no type seems chosen while the state has
    // none.
    type->setCurrentIndex(st->type() ? type->findData(TypeAbsences::key(*st->type())) : -1);
    type->setPlaceholderText(adpTr(QStringLiteral("absence_type")));
    // st is also the context of the connection, so Qt cuts the link when the state is destroyed.
    // That happens before the page's child widgets go, and the raw pointer is not used after it.
    connect(type, &QComboBox::activated, st, [st, type](int i) { st->setType(TypeAbsences::fromKey(type->itemData(i).toString())); });
    auto* typeBox = new FieldBox(adpTr(QStringLiteral("absence_type")) + QStringLiteral(" *"), type, FieldBox::Look::Module);
    typeBox->setObjectName(ADPK::type + QStringLiteral("Box"));
    // The key under which a box is kept here is the one showErrors passes to errorOf, so it must
    // be the name the state uses for that field.
    boxes_.insert(ADPK::type, typeBox);
    v->addWidget(typeBox);

    auto* dates = new QWidget;
    dates_ = new QBoxLayout(mobile() ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, dates);
    dates_->setContentsMargins(0, 0, 0, 0);
    dates_->setSpacing(8);
    dates_->addWidget(dateField(ADPK::dateDebut), 1, Qt::AlignTop);
    dates_->addWidget(dateField(ADPK::dateFin), 1, Qt::AlignTop);
    v->addWidget(dates);

    auto* comment = new QPlainTextEdit;
    comment->setObjectName(ADPK::commentaire);
    Theme::setLook(comment, "module");
    // Filled before textChanged is connected, so that the stored comment is not taken for an edit.
    comment->setPlainText(st->commentaire());
    // Tab moves on to the next field instead of writing a tab character into the comment.
    comment->setTabChangesFocus(true);
    // Room for five lines of text plus 24 pixels: a line spacing of 18 gives 114.
    comment->setFixedHeight(comment->fontMetrics().lineSpacing() * 5 + 24);
    connect(comment, &QPlainTextEdit::textChanged, st, [st, comment] { st->setCommentaire(comment->toPlainText()); });
    auto* commentBox = new FieldBox(adpTr(QStringLiteral("comment")), comment, FieldBox::Look::Module);
    commentBox->setObjectName(ADPK::commentaire + QStringLiteral("Box"));
    v->addWidget(commentBox);

    QPointer<AbsenceDialogPage> self(this);
    // Decided once, when the page is built: the row with the download button exists only if the
    // absence already had a document at that time.
    if (st->storedDocument()) {
        auto* stored = new QWidget;
        stored->setObjectName(QStringLiteral("absenceStoredDocument"));
        auto* h = new QHBoxLayout(stored);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        h->addWidget(Icons::label(QStringLiteral("attach_file"), Theme::slate, 20, stored), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new QLabel(adpTr(QStringLiteral("justifying_document")), stored);
        Theme::setText(title, 12, 600, Theme::Tone::slate);
        texts->addWidget(title);
        auto* name = new QLabel(st->storedDocumentName(), stored);
        name->setObjectName(QStringLiteral("absenceStoredName"));
        name->setWordWrap(true);
        Theme::setText(name, 14, 600, Theme::Tone::ink);
        texts->addWidget(name);
        h->addLayout(texts, 1);
        auto* download = new QPushButton(Icons::icon(QStringLiteral("file_download"), Theme::brand, 20), QString(), stored);
        download->setObjectName(QStringLiteral("absenceStoredDownload"));
        download->setToolTip(adpTr(QStringLiteral("download")));
        download->setFlat(true);
        download->setCursor(Qt::PointingHandCursor);
        connect(download, &QPushButton::clicked, this, &AbsenceDialogPage::downloadStored);
        h->addWidget(download, 0, Qt::AlignVCenter);
        v->addWidget(stored);
    }
    document_ = new QPushButton(Icons::icon(QStringLiteral("attach_file"), Theme::onBrand, 20), st->documentButtonText());
    document_->setObjectName(QStringLiteral("absenceAddDocument"));
    Theme::setLook(document_, "primary");
    document_->setCursor(Qt::PointingHandCursor);
    connect(document_, &QPushButton::clicked, this, &AbsenceDialogPage::pickDocument);
    v->addWidget(document_);
    v->addStretch(1);
    // The button's text depends on the state, so it is asked for again at each change.
    connect(st, &AbsenceDialogState::changed, this, [this] { document_->setText(state_->documentButtonText()); });

    addScrolled(form.widget, QStringLiteral("absenceFormScroll"));

    footer_ = new QWidget;
    footer_->setObjectName(QStringLiteral("absenceDialogFooter"));
    auto* fl = new QHBoxLayout(footer_);
    fl->setContentsMargins(16, 4, 16, 4);
    fl->setSpacing(12);
    auto* cancel = new QPushButton(adpTr(QStringLiteral("cancel")));
    cancel->setObjectName(QStringLiteral("absenceDialogCancel"));
    Theme::setLook(cancel, "danger");
    connect(cancel, &QPushButton::clicked, this, [self] {
        // Leaving by this button is refused while a save is running.
        if (self && !self->state_->saving()) self->nav().back();
    });
    auto* saveButton = new QPushButton(adpTr(state_->saveKey()));
    saveButton->setObjectName(QStringLiteral("absenceDialogSave"));
    Theme::setLook(saveButton, "primary");
    connect(saveButton, &QPushButton::clicked, this, &AbsenceDialogPage::save);
    fl->addWidget(cancel, 1);
    fl->addWidget(saveButton, 2);
    addFooter(footer_);
    connect(st, &AbsenceDialogState::errorsChanged, this, &AbsenceDialogPage::showErrors);
    // The footer holds both Cancel and Save, so disabling it blocks the two at once; the document
    // button lies outside it and needs its own line.
    connect(st, &AbsenceDialogState::savingChanged, this, [this](bool saving) {
        footer_->setEnabled(!saving);
        document_->setEnabled(!saving);
    });
}

// std::unique_ptr needs the complete type of AbsenceDialogState to delete it, and this source
// includes it.
AbsenceDialogPage::~AbsenceDialogPage() = default;

// Serves both dates: the name decides, through start, which date of the state is read and written.
// The box is also entered in boxes_ under that name, so that its errors can be shown.
QWidget* AbsenceDialogPage::dateField(const QString& name) {
    AbsenceDialogState* st = state_.get();
    const bool start = name == ADPK::dateDebut;
    auto* field = new TapField(QStringLiteral("calendar"), true);
    field->setObjectName(name);
    const std::optional<QDate> value = start ? st->dateDebut() : st->dateFin();
    field->setText(DateBounds::dayMonthYear(value));
    QPointer<AbsenceDialogPage> self(this);
    connect(field, &TapField::tapped, this, [self, field, start] {
        if (!self) return;
        AbsenceDialogState* s = self->state_.get();
        // Read again at each tap, so the calendar starts from the date last picked and not from
        // the one the page opened with.
        const std::optional<QDate> current = start ? s->dateDebut() : s->dateFin();
        auto* dlg = new CalendarDialog(DateBounds::openingDate(current, QDate::currentDate()), false, DateBounds::first, DateBounds::last,
                                       self->window());
        dlg->onPicked([self, field, start](const QVariant& v) {
            // The calendar answers later, when the page may already be gone, so it is tested again
            // here.
            if (!self) return;
            const QDate d = v.toDate();
            if (start) self->state_->setDateDebut(d);
            else self->state_->setDateFin(d);
            field->setText(DateBounds::dayMonthYear(d));
        });
        dlg->open();
    });
    auto* box = new FieldBox(adpTr(start ? QStringLiteral("start_date") : QStringLiteral("end_date")) + QStringLiteral(" *"), field,
                             FieldBox::Look::Module);
    box->setObjectName(name + QStringLiteral("Box"));
    boxes_.insert(name, box);
    return box;
}

void AbsenceDialogPage::showErrors() {
    // Goes through all the boxes, not only those at fault, so that each follows the state's
    // present answer, including when an error has been lifted.
    for (auto it = boxes_.begin(); it != boxes_.end(); ++it) it.value()->setError(state_->errorOf(it.key()));
}

void AbsenceDialogPage::pickDocument() {
    if (state_->saving()) return;
    QPointer<AbsenceDialogPage> self(this);
    // The lambda captures nothing and takes the page as a parameter. Parameters are copied into
    // the coroutine's frame, while captures would live in the temporary lambda, which is gone once
    // the coroutine has been suspended. The other background actions of the page follow the same
    // rule.
    runInBackground([](QPointer<AbsenceDialogPage> page) -> QCoro::Task<void> {
        // Taken before the wait, so that the lines after it need nothing from the page, which may
        // have been closed.
        ToastCenter& toasts = page->sources_.toasts;
        auto picking = page->state_->pickDocument();
        const QString refused = co_await picking;
        if (!refused.isEmpty()) MakeForm::errorMessage(toasts, refused, adpTr(QStringLiteral("error")));
    }(self));
}

void AbsenceDialogPage::downloadStored() {
    const std::optional<QString> url = state_->storedDocument();
    if (!url) return;
    QPointer<AbsenceDialogPage> self(this);
    runInBackground([](QPointer<AbsenceDialogPage> page, QString address) -> QCoro::Task<void> {
        ToastCenter& toasts = page->sources_.toasts;
        auto downloading = page->state_->downloadDocument(address);
        const AbsenceDialogState::Outcome out = co_await downloading;
        // An outcome that is neither done nor failed shows no message.
        if (out.kind == AbsenceDialogState::Outcome::Kind::done) MakeForm::successMessage(toasts, out.message, out.title);
        else if (out.kind == AbsenceDialogState::Outcome::Kind::failed) MakeForm::errorMessage(toasts, out.message, out.title);
    }(self, *url));
}

void AbsenceDialogPage::save() {
    QPointer<AbsenceDialogPage> self(this);
    runInBackground([](QPointer<AbsenceDialogPage> page) -> QCoro::Task<void> {
        AbsenceDialogState* st = page->state_.get();
        ToastCenter& toasts = page->sources_.toasts;
        // A second call during a save stops here, before the wait indicator is touched.
        if (st->saving()) co_return;
        MakeForm::waitWidget(true);
        auto saving = st->save();
        const AbsenceDialogState::Outcome out = co_await saving;
        // Turned off before the outcome is looked at, so it is off on the refused path as well as
        // on the successful one.
        MakeForm::waitWidget(false);
        if (!out.done()) {
            // A refused save may carry no message; nothing pops up then, and in both cases the
            // page stays open with what was entered.
            if (!out.message.isEmpty()) MakeForm::errorMessage(toasts, out.message, out.title);
            co_return;
        }
        MakeForm::successMessage(toasts, out.message, out.title);
        // The absence is saved even if the page was closed meanwhile, so the success message comes
        // first. Beyond this point the page is needed, and st belongs to it: it must not be read
        // before this test.
        if (!page) co_return;
        // The id is handed over before back(), which may close this page.
        if (page->answer_) page->answer_(st->absenceId());
        page->nav().back();
    }(self));
}

// Turns the existing layout instead of building a new one, so both date fields keep their content
// and their connections.
void AbsenceDialogPage::mobileChanged(bool phone) { dates_->setDirection(phone ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight); }

// As high as the form needs, the rest of the window above it.
int AbsenceDialogPage::sheetHeight() const { return std::max(0, std::min(height() - topGap, panel()->sizeHint().height() + 40)); }

void registerAbsenceDialogScreen(HrUiSources sources) {
    // The sources are copied into the factory, which can therefore be called long after this
    // function has returned.
    ScreenPages<AbsenceDialogScreen>::add(
        [sources](const AbsenceDialogScreen::Args& args, Navigator& nav, ScreenPages<AbsenceDialogScreen>::Answer answer) -> QWidget* {
            // Tested at each opening, not at registration: a user without this right gets no page.
            if (!sources.hr.session.can(UserAction::gererAbsences)) return nullptr;
            return new AbsenceDialogPage(sources, args, nav, [answer](QString id) { answer(std::move(id)); });
        });
}
