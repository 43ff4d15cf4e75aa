/*
 * Shows one employee contract with its print button and a box for the signed copy. The contract's
 * rows are filled once in the constructor, while the box is rebuilt by buildBox() whenever the
 * state reports a changed document or a change in uploading. Upload, removal and opening run as
 * background coroutines on the state, which returns an outcome that is turned into a toast. The
 * sheet can close while they run, so the toast centre is held apart from it.
 */
#include "hr/ui/contrat_detail_sheet.h"

#include "hr/temps_travail.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "hr/contrat_detail_sheet_state.h"
#include "hr/contrat_employer_keys.h"
#include "hr/fmt_date_short.h"
#include "foundation/money.h"
#include "ui/clear_layout.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_ask.h"
#include "ui/pos_table_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Also used inside the coroutine of confirmRemove(), which works because a free function needs no
// capture.
QString cdwTr(const QString& key) { return AppTranslations::tr(key); }

// A grey label of 130 pixels, then the value in semi-bold.
QWidget* cdwRow(const QString& labelKey, const QString& value, const QString& name) {
    // The name given by the caller becomes the row's object name, which identifies the row without
    // relying on its translated label.
    auto* row = new QWidget;
    row->setObjectName(name);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 4, 0, 4);
    h->setSpacing(8);
    auto* label = new QLabel(cdwTr(labelKey), row);
    label->setFixedWidth(130);
    label->setWordWrap(true);
    Theme::setText(label, 13, 500, Theme::Tone::slate);
    h->addWidget(label, 0, Qt::AlignTop);
    auto* v = new QLabel(value, row);
    v->setWordWrap(true);
    Theme::setText(v, 14, 600, Theme::Tone::ink);
    h->addWidget(v, 1);
    return row;
}
}  // namespace

ContratDetailSheet::ContratDetailSheet(const ContratsEmployesPageSources& sources, Boutique shop, ContratEmployer contrat,
                                       ToastCenter& toasts, std::function<void()> onPrint, QWidget* parent)
    : QWidget(parent), toasts_(toasts) {
    setObjectName(QStringLiteral("contratDetail"));
    // The shop and the contract are moved into the state, which is the sheet's child; from here on
    // they must be read through the state, as the parameters are left moved-from.
    state_ = new ContratDetailSheetState(sources, std::move(shop), std::move(contrat), this);
    const ContratEmployer& c = state_->contrat();
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 8, 16, 16);
    v->setSpacing(4);
    const QString start = fmtDateShort(std::optional<QDateTime>(c.dateDebut()));
    v->addWidget(cdwRow(QStringLiteral("start_date"), start, QStringLiteral("contratStart")));
    // A contract of this type has no end date to show, so its period reads as the start, an arrow
    // and the indefinite wording. Other types get an end date and, only when it is set, the number
    // of months: a stored 6 shows as "6".
    if (c.typeContrat == ContratEmployerKeys::typeCdi) {
        v->addWidget(cdwRow(QStringLiteral("contract_period"), start + QStringLiteral(" → ") + cdwTr(QStringLiteral("indefinite_duration")),
                            QStringLiteral("contratPeriod")));
    } else {
        v->addWidget(cdwRow(QStringLiteral("end_date"), fmtDateShort(c.dateFinEffective()), QStringLiteral("contratEnd")));
        if (c.dureeMois)
            v->addWidget(cdwRow(QStringLiteral("duration_months"), QString::number(*c.dureeMois), QStringLiteral("contratDuration")));
    }
    // A missing salary is shown as an amount of 0 in the shop's currency, not as a blank.
    v->addWidget(cdwRow(QStringLiteral("base_salary"),
                        Money::moneyFormat(docdb::Value(c.salaireBase.value_or(0)), state_->shop().devise), QStringLiteral("contratSalary")));
    const QString temps = TempsTravail::label(c.tempsTravail.value_or(QString()));
    // An unset work time, or one whose label is empty, shows a dash so that the row keeps its
    // place.
    v->addWidget(cdwRow(QStringLiteral("work_time"), temps.isEmpty() ? QStringLiteral("—") : temps, QStringLiteral("contratWorkTime")));
    // Trimmed first, so a reason made only of spaces counts as none and adds no row.
    const QString motif = c.motif.value_or(QString()).trimmed();
    if (!motif.isEmpty()) v->addWidget(cdwRow(QStringLiteral("motivation_optional"), motif, QStringLiteral("contratMotif")));
    {
        // Shown while the contract waits for its signed copy; filing one makes it active.
        auto* hint = new QLabel(cdwTr(QStringLiteral("contract_pending_signature_hint")), this);
        hint->setObjectName(QStringLiteral("contratPendingHint"));
        hint->setWordWrap(true);
        Theme::setText(hint, 13, 600, Theme::Tone::orange);
        hint->setContentsMargins(0, 6, 0, 0);
        hint->setVisible(!c.actif && !state_->hasSignedCopy());
        connect(state_, &ContratDetailSheetState::documentChanged, hint,
                [hint, st = state_] { hint->setVisible(!st->hasSignedCopy()); });
        v->addWidget(hint);
    }
    v->addSpacing(10);
    auto* print = new QPushButton(Icons::icon(QStringLiteral("print"), Theme::onBrand, 20), cdwTr(QStringLiteral("print_contract_to_sign")));
    print->setObjectName(QStringLiteral("contratPrint"));
    Theme::setLook(print, "primary");
    // The callback is copied into the connection and may be empty, in which case the click does
    // nothing.
    connect(print, &QPushButton::clicked, this, [onPrint] {
        if (onPrint) onPrint();
    });
    v->addWidget(print);
    v->addSpacing(10);

    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("contratSignedBox"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(card, "card");
    auto* cl = new QVBoxLayout(card);
    cl->setContentsMargins(12, 10, 12, 10);
    cl->setSpacing(6);
    auto* head = new QLabel(cdwTr(QStringLiteral("signed_contract")), card);
    Theme::setText(head, 15, 700, Theme::Tone::ink);
    cl->addWidget(head);
    auto* sub = new QLabel(cdwTr(QStringLiteral("signed_contract_hint")), card);
    sub->setWordWrap(true);
    Theme::setText(sub, 12, 500, Theme::Tone::slate);
    cl->addWidget(sub);
    // Only this inner layout is emptied on a rebuild; the card's title and hint sit outside it and
    // stay. It has to exist before the first buildBox() below.
    box_ = new QVBoxLayout;
    box_->setContentsMargins(0, 4, 0, 0);
    box_->setSpacing(8);
    cl->addLayout(box_);
    v->addWidget(card);
    v->addStretch(1);
    // Both signals lead to the same full rebuild, so the box is derived from the state each time
    // and never patched in place. The direct call afterwards makes the first version, without
    // waiting for a signal.
    connect(state_, &ContratDetailSheetState::documentChanged, this, &ContratDetailSheet::buildBox);
    connect(state_, &ContratDetailSheetState::uploadingChanged, this, &ContratDetailSheet::buildBox);
    buildBox();
}

ContratDetailSheet::~ContratDetailSheet() = default;

// Has three parts: the copy's line or the notice that there is none, the remove button, and the
// upload button. Having a copy decides the first, the right to file decides the last, and the
// remove button needs both.
void ContratDetailSheet::buildBox() {
    clearLayout(box_);
    // Read once so that the remove and upload buttons of one build agree with each other. Opening
    // the copy does not depend on it.
    const bool filing = state_->canFile();
    if (state_->hasSignedCopy()) {
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("contratSignedLine"));
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        h->addWidget(Icons::label(QStringLiteral("description"), Theme::brand, 20, line));
        auto* name = new QLabel(cdwTr(QStringLiteral("signed_contract")), line);
        Theme::setText(name, 14, 600, Theme::Tone::ink);
        h->addWidget(name, 1);
        QPushButton* open = PosTableUi::viewAction([this] { openCopy(); }, cdwTr(QStringLiteral("open")));
        open->setObjectName(QStringLiteral("contratOpenSigned"));
        h->addWidget(open);
        if (filing) {
            QPushButton* remove = PosTableUi::deleteAction([this] { confirmRemove(); }, cdwTr(QStringLiteral("remove")));
            remove->setObjectName(QStringLiteral("contratRemoveSigned"));
            h->addWidget(remove);
        }
        box_->addWidget(line);
    } else {
        auto* none = new QLabel(cdwTr(QStringLiteral("no_signed_contract")));
        none->setObjectName(QStringLiteral("contratNoSigned"));
        Theme::setText(none, 13, 500, Theme::Tone::muted);
        box_->addWidget(none);
    }
    // Without the right to file, the box ends with the line or the notice above.
    if (!filing) return;
    // The same upload serves for the first copy and for its replacement; only the wording differs.
    const QString key = state_->hasSignedCopy() ? QStringLiteral("replace_signed_contract") : QStringLiteral("upload_signed_contract");
    auto* upload = new QPushButton(cdwTr(key));
    upload->setObjectName(QStringLiteral("contratUploadSigned"));
    Theme::setLook(upload, "primary");
    // While an upload runs the button is disabled, so a second one cannot be started from it, and
    // a spinner takes the icon's place. Nothing here undoes this: the rebuild on uploadingChanged
    // makes a fresh button.
    if (state_->uploading()) {
        upload->setEnabled(false);
        auto* spin = new Spinner(16, 2, Theme::onBrand, upload);
        // The spinner is placed by a layout on the button itself, 12 pixels from its left edge,
        // with the stretch keeping it there.
        auto* bl = new QHBoxLayout(upload);
        bl->setContentsMargins(12, 0, 0, 0);
        bl->addWidget(spin, 0, Qt::AlignLeft | Qt::AlignVCenter);
        bl->addStretch(1);
    } else {
        upload->setIcon(Icons::icon(QStringLiteral("file_upload"), Theme::onBrand, 20));
    }
    connect(upload, &QPushButton::clicked, this, &ContratDetailSheet::upload);
    box_->addWidget(upload);
}

void ContratDetailSheet::upload() {
    QPointer<ContratDetailSheet> self(this);
    // Taken as a pointer of its own, since reading toasts_ later would need a sheet that may be
    // closed by then. The toast centre must therefore outlive the running operation; the two
    // methods below do the same.
    ToastCenter* toasts = &toasts_;
    runInBackground([](QPointer<ContratDetailSheet> sheet, ToastCenter* t) -> QCoro::Task<void> {
        // The sheet is used only here, before the first suspension; after the await only the
        // outcome and the toast centre are touched.
        auto uploading = sheet->state_->upload();
        const ContratDetailSheetState::Outcome outcome = co_await uploading;
        // Success and failure each show a toast; another kind of outcome ends silently.
        if (outcome.kind == ContratDetailSheetState::Outcome::Kind::done) MakeForm::successMessage(*t, outcome.message, outcome.title);
        else if (outcome.kind == ContratDetailSheetState::Outcome::Kind::failed) MakeForm::errorMessage(*t, outcome.message, outcome.title);
    }(self, toasts));
}

void ContratDetailSheet::confirmRemove() {
    // Checked before asking, so no question appears when there is nothing to remove or the user
    // may not file.
    if (!state_->canFile() || !state_->hasSignedCopy()) return;
    QPointer<ContratDetailSheet> self(this);
    ToastCenter* toasts = &toasts_;
    runInBackground([](QPointer<ContratDetailSheet> sheet, ToastCenter* t) -> QCoro::Task<void> {
        auto asking = MessageBox::ask(cdwTr(QStringLiteral("remove_signed_contract_confirm")), cdwTr(QStringLiteral("confirmation")), sheet);
        const bool yes = co_await asking;
        // The sheet may have closed while the question was open. The guarded pointer is then null,
        // and going on would dereference it, so a yes without a sheet removes nothing.
        if (!yes || !sheet) co_return;
        auto removing = sheet->state_->removeSignedCopy();
        const ContratDetailSheetState::Outcome outcome = co_await removing;
        // Only a failure is reported by a toast here, unlike in upload(), where success has its
        // message too.
        if (outcome.kind == ContratDetailSheetState::Outcome::Kind::failed) MakeForm::errorMessage(*t, outcome.message, outcome.title);
    }(self, toasts));
}

// Needs no right to file, in line with the open button, which is shown for every signed copy. As
// with the removal, only a failure is announced.
void ContratDetailSheet::openCopy() {
    QPointer<ContratDetailSheet> self(this);
    ToastCenter* toasts = &toasts_;
    runInBackground([](QPointer<ContratDetailSheet> sheet, ToastCenter* t) -> QCoro::Task<void> {
        auto opening = sheet->state_->openSignedCopy();
        const ContratDetailSheetState::Outcome outcome = co_await opening;
        if (outcome.kind == ContratDetailSheetState::Outcome::Kind::failed) MakeForm::errorMessage(*t, outcome.message, outcome.title);
    }(self, toasts));
}
