/*
 * Builds the employee form and ties each input to an EmployerFormState, which holds the values,
 * the errors, the folds and the saving flag. An input is made from its field name: it starts from
 * the state's value and writes each edit back under that name, so save() has nothing to gather
 * from the widgets. The state answers through signals, and the page turns them into error marks,
 * opened panels, a new picture or a disabled footer. Saving validates, writes, answers the
 * employee's id and then goes back. The state has to exist before the first field is built, since
 * the builders read it and connect to it.
 */
#include "hr/ui/employer_form_page.h"

#include "hr/temps_travail.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "hr/employer_form_state.h"
#include "hr/employer_keys.h"
#include "hr/ui/employer_avatar.h"
#include "ui/field_box.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTextDocument>
#include <QTextBlock>
#include <QAbstractTextDocumentLayout>
#include <QtMath>

#include <algorithm>

namespace {
// Keeps a multi-line field as tall as its lines in the look it ends up with (font, border and
// padding come with the style sheet, after the field is made): sized from the bare font it was
// shorter than its lines and showed a scroll bar while empty.
class EfpLinesHeight : public QObject {
public:
    // The field is the QObject parent, so this helper is destroyed with it and the caller keeps no
    // pointer. It fits once straight away, then again each time the look changes.
    EfpLinesHeight(QPlainTextEdit* edit, int lines) : QObject(edit), edit_(edit), lines_(lines) {
        edit->installEventFilter(this);
        fit();
    }
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type t = event->type();
        // The field takes its new margins after its filters have seen the event: measure then.
        if (t == QEvent::Polish || t == QEvent::StyleChange || t == QEvent::FontChange)
            QMetaObject::invokeMethod(this, [this] { fit(); }, Qt::QueuedConnection);
        // The filter only listens. Returning true would swallow the event, and the field would
        // never take its new style.
        return false;
    }

private:
    // Height is lines times line height, plus the document margins, one pixel and the frame. With
    // a 17 px line, two lines, a document margin of 4 and 7 px of chrome on each side: 34 + (2 * 4
    // + 1) + 14 = 57.
    void fit() {
        const QMargins chrome = edit_->contentsMargins();
        // A line is laid out taller than the font's spacing once its fractions are rounded up:
        // measure one as the field lays it out.
        QTextDocument probe;
        // QPlainTextEdit lays its text out with this class, so the probe needs it too to give the
        // same line height. The layout is a child of the probe and goes with it at the end of the
        // function.
        probe.setDocumentLayout(new QPlainTextDocumentLayout(&probe));
        probe.setDefaultFont(edit_->font());
        probe.setPlainText(QStringLiteral("Ag"));
        // The larger measure wins: a spacing of 17 against a laid-out block of 17.3, rounded up to
        // 18, gives 18.
        const int line = std::max(edit_->fontMetrics().lineSpacing(),
                                  qCeil(probe.documentLayout()->blockBoundingRect(probe.firstBlock()).height()));
        // The text's own margin above and below, and the pixel the view keeps under its last line.
        const int margin = 2 * qCeil(edit_->document()->documentMargin()) + 1;
        edit_->setFixedHeight(line * lines_ + margin + chrome.top() + chrome.bottom());
    }
    QPlainTextEdit* edit_;
    int lines_;
};

namespace EFPK = EmployerKeys;
using EFPSection = EmployerFormState::Section;
using EFPKind = EmployerFormState::Kind;

QString efpTr(const QString& key) { return AppTranslations::tr(key); }

// The round photo answers a tap by asking for a picture.
class EfpPhotoButton : public QWidget {
public:
    // The layout makes the avatar a child of this widget, which then owns it.
    EfpPhotoButton(QWidget* avatar, std::function<void()> onTap) : onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("employerPhoto"));
        setCursor(Qt::PointingHandCursor);
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(6);
        l->addWidget(avatar, 0, Qt::AlignHCenter);
        auto* caption = new QLabel(efpTr(QStringLiteral("change_photo")), this);
        caption->setObjectName(QStringLiteral("employerPhotoCaption"));
        Theme::setText(caption, 13, 600, Theme::Tone::brand);
        l->addWidget(caption, 0, Qt::AlignHCenter);
    }

protected:
    // A tap on the caption also ends here: a plain label ignores mouse events, and Qt passes
    // ignored ones to the parent. The enabled test goes with the page's savingChanged handler,
    // which turns this widget off during a save.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (isEnabled() && e->button() == Qt::LeftButton && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
};
}  // namespace

EmployerFormPage::EmployerFormPage(HrUiSources sources, const EmployerFormScreen::Args& args, Navigator& nav, Answer answer, QWidget* parent)
    : ModuleSheetPage(nav, parent),
      sources_(sources),
      state_(std::make_unique<EmployerFormState>(sources.hr, sources.files, &sources.picker, args.shop, args.existing)),
      answer_(std::move(answer)) {
    buildSheet({QStringLiteral("employerFormPage"), QStringLiteral("person"), efpTr(state_->titleKey()),
                efpTr(QStringLiteral("rh_mod_employees_sub")), QStringLiteral("employerFormTitle"), QStringLiteral("employerFormSubtitle"),
                false, false});
    const FormBody form = formBody(QStringLiteral("employerForm"));
    QVBoxLayout* v = form.fields;

    // Empty for a new employee: the avatar then gets an empty name.
    const std::optional<Employer>& existing = state_->existing();
    photo_ = new EmployerAvatar(existing ? existing->nom : QString(), state_->photoUrl(), 88, &sources_.images);
    photo_->setPlaceholderIcon(QStringLiteral("person"));
    QPointer<EmployerFormPage> self(this);
    auto* photoButton = new EfpPhotoButton(photo_, [self] {
        if (!self || self->state_->saving()) return;
        // The page is passed as a parameter and not captured. A coroutine copies its parameters
        // into its own frame, while captures live in the lambda object, which is gone once this
        // statement ends and would be dangling after the first wait.
        runInBackground([](QPointer<EmployerFormPage> page) -> QCoro::Task<void> {
            auto picking = page->state_->pickPhoto();
            co_await picking;
        }(self));
    });
    v->addWidget(photoButton, 0, Qt::AlignHCenter);
    // Only picked bytes replace the picture. When the signal comes with none, the avatar keeps
    // what it shows.
    connect(state_.get(), &EmployerFormState::photoChanged, this, [this] {
        if (!state_->pickedPhoto().isEmpty()) photo_->setPicture(QImage::fromData(state_->pickedPhoto()));
    });
    connect(state_.get(), &EmployerFormState::photoRefused, this,
            [this](const QString& m) { MakeForm::errorMessage(sources_.toasts, m, efpTr(QStringLiteral("error"))); });

    consent_ = new QCheckBox(efpTr(QStringLiteral("biometric_consent_label")));
    consent_->setObjectName(QStringLiteral("biometric_consent"));
    // Set before the connection below, so filling the box from the state does not write back to
    // it.
    consent_->setChecked(state_->consent());
    connect(consent_, &QCheckBox::toggled, state_.get(), &EmployerFormState::setConsent);

    v->addWidget(moduleFormSection(efpTr(QStringLiteral("personal_info")), QStringLiteral("person"),
                                   {fieldWidget(EFPK::nom), row({EFPK::matricule, EFPK::biometricUserId}), consent_,
                                    fieldWidget(EFPK::telephone), fieldWidget(EFPK::email), fieldWidget(EFPK::adresse),
                                    row({EFPK::dateNaissance, EFPK::lieuNaissance}),
                                    row({EFPK::nationalite, EFPK::numeroPieceIdentite})}));
    v->addWidget(moduleFormSection(efpTr(QStringLiteral("professional_info")), QStringLiteral("badge"),
                                   {row({EFPK::poste, EFPK::departement}), row({EFPK::dateEngagement, EFPK::status}),
                                    row({EFPK::typeContrat, EFPK::dureeContrat}), fieldWidget(EFPK::tempsTravail)}));
    // The inner lists are rows: one name takes the full width, two names share a row. The result
    // is placed inside the pay section below, next to the base salary, and not as a panel of its
    // own.
    QWidget* extras = foldable(int(EFPSection::extras), QStringLiteral("remuneration_extras"), QStringLiteral("payments"),
                               {{EFPK::avantageNature}, {EFPK::impotRevenu}, {EFPK::primesEventuelles, EFPK::fraisProfessionnels},
                                {EFPK::mutuelleSante, EFPK::assuranceVie}, {EFPK::primeTransport, EFPK::primeChertevie},
                                {EFPK::primeLogement}});
    v->addWidget(moduleFormSection(efpTr(QStringLiteral("remuneration")), QStringLiteral("payments"),
                                   {fieldWidget(EFPK::salaireBase), extras}));
    v->addWidget(foldable(int(EFPSection::tax), QStringLiteral("tax_info"), QStringLiteral("receipt"),
                          {{EFPK::numeroFiscal}, {EFPK::numeroSecuriteSociale}}));
    v->addWidget(foldable(int(EFPSection::bank), QStringLiteral("bank_information"), QStringLiteral("account_balance"),
                          {{EFPK::nomBanque}, {EFPK::iban, EFPK::bic}}));
    v->addStretch(1);

    // Kept so that save() can scroll to a refused field.
    scroll_ = addScrolled(form.widget, QStringLiteral("employerFormScroll"));

    footer_ = addCancelSaveFooter([this] { save(); });
    connect(state_.get(), &EmployerFormState::errorsChanged, this, &EmployerFormPage::showErrors);
    // While a save runs, neither the footer nor the photo can start anything. The same handler
    // turns both on again when saving ends, so a failed save can be tried again.
    connect(state_.get(), &EmployerFormState::savingChanged, this, [this, photoButton](bool saving) {
        footer_->setEnabled(!saving);
        photoButton->setEnabled(!saving);
    });
}

// Defined here because the header only forward-declares EmployerFormState, and unique_ptr needs
// the complete type to delete it.
EmployerFormPage::~EmployerFormPage() = default;

// Looks the name up in the state's field table and makes the input its kind calls for. Except for
// dates, the input is wrapped in a FieldBox stored in boxes_ under the same name, where
// showErrors() and save() find it. An unknown name gives an empty widget, so the layout still
// holds.
QWidget* EmployerFormPage::fieldWidget(const QString& name) {
    const EmployerFormState::Field* f = EmployerFormState::field(name);
    if (!f) return new QWidget;
    QWidget* input = nullptr;
    // The state, not the page, is the context of the connections below. As a member it is
    // destroyed before the page's child widgets, and Qt then cuts the connections, so an input
    // being destroyed cannot write to a state that is gone.
    EmployerFormState* st = state_.get();
    switch (f->kind) {
    // The date builder takes the label itself, so this case returns early without a FieldBox. A
    // date name is therefore absent from boxes_, and a lookup there gives null.
    case EFPKind::date: {
        QWidget* w = ModuleFormFields::date(this, state_->labelOf(*f), [st, name](const QDate& d) { st->setDate(name, d); },
                                            state_->date(name));
        w->setObjectName(name);
        return w;
    }
    case EFPKind::choice: {
        auto* combo = new QComboBox;
        Theme::setLook(combo, "module");
        const QStringList values = EmployerFormState::choicesOf(name);
        // The user sees the translated label, while the item's data keeps the raw value that is
        // written to the state. Every choice listed for the status must be a name that fromName
        // knows, since its result is used directly.
        for (const QString& value : values)
            combo->addItem(name == EFPK::status          ? efpTr(EmployerStatuses::labelKey(*EmployerStatuses::fromName(value)))
                           : name == EFPK::tempsTravail ? TempsTravail::label(value)
                                                        : value,
                           value);
        const std::optional<QString> current = state_->text(name);
        // No stored value, or one that is not among the choices, gives -1: the combo then shows no
        // selection instead of passing off the first choice as the employee's.
        combo->setCurrentIndex(current ? int(values.indexOf(*current)) : -1);
        // activated comes from the user's choice only, not from setCurrentIndex, so the state
        // changes on a real pick.
        connect(combo, &QComboBox::activated, st, [st, name, combo](int i) { st->setText(name, combo->itemData(i).toString()); });
        input = combo;
        break;
    }
    case EFPKind::multiline: {
        auto* edit = new QPlainTextEdit;
        Theme::setLook(edit, "module");
        // Filled before the connection: textChanged fires for setPlainText as well, and would
        // report the starting text as an edit.
        edit->setPlainText(state_->text(name).value_or(QString()));
        // Tab moves to the next field, as in the single-line inputs, instead of typing a tab.
        edit->setTabChangesFocus(true);
        new EfpLinesHeight(edit, 2);
        connect(edit, &QPlainTextEdit::textChanged, st, [st, name, edit] { st->setText(name, edit->toPlainText()); });
        input = edit;
        break;
    }
    default: {
        auto* edit = new QLineEdit;
        Theme::setLook(edit, "module");
        edit->setText(state_->text(name).value_or(QString()));
        // Hints steer the on-screen keyboard and do not stop other characters from a hardware one.
        // Later tests replace earlier ones, so a money field ends with the formatted-number
        // keyboard.
        Qt::InputMethodHints hints = Qt::ImhNone;
        if (name == EFPK::telephone) hints = Qt::ImhDialableCharactersOnly;
        if (name == EFPK::email) hints = Qt::ImhEmailCharactersOnly;
        if (name == EFPK::biometricUserId || f->kind == EFPKind::number) hints = Qt::ImhDigitsOnly;
        if (f->kind == EFPKind::money) hints = Qt::ImhFormattedNumbersOnly;
        edit->setInputMethodHints(hints);
        // textEdited is silent for setText, so only typing reaches the state.
        connect(edit, &QLineEdit::textEdited, st, [st, name](const QString& t) { st->setText(name, t); });
        input = edit;
        break;
    }
    }
    input->setObjectName(name);
    auto* box = new FieldBox(state_->labelOf(*f), input, FieldBox::Look::Module);
    box->setObjectName(name + QStringLiteral("Box"));
    boxes_.insert(name, box);
    return box;
}

// Puts the named fields side by side, or one above the other on a phone. A single name is returned
// without a row and stays out of rows_, having no direction to change.
QWidget* EmployerFormPage::row(const QStringList& names) {
    if (names.size() == 1) return fieldWidget(names.front());
    auto* w = new QWidget;
    auto* l = new QBoxLayout(mobile() ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    // Equal stretch shares the width evenly, and top alignment keeps neighbours level when one box
    // is taller than the other.
    for (const QString& n : names) l->addWidget(fieldWidget(n), 1, Qt::AlignTop);
    rows_ << l;
    return w;
}

// The section travels as an int because the header only forward-declares the state and cannot name
// its nested enum. Object names derive from the title key: "tax_info" gives "tax_infoPanel",
// "tax_infoFold", "tax_infoFields" and "tax_infoCard".
QWidget* EmployerFormPage::foldable(int section, const QString& titleKey, const QString& icon, const QList<QStringList>& rows) {
    const auto s = EFPSection(section);
    auto* holder = new QWidget;
    holder->setObjectName(titleKey + QStringLiteral("Panel"));
    auto* v = new QVBoxLayout(holder);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    auto* head = new QPushButton(Icons::icon(icon, Theme::brand, 20), efpTr(titleKey));
    head->setObjectName(titleKey + QStringLiteral("Fold"));
    head->setFlat(true);
    head->setCursor(Qt::PointingHandCursor);
    head->setFont(Theme::font(14, 700));
    Icons::setTrailingIcon(head, QStringLiteral("expand_more"), Theme::slate, 20);
    v->addWidget(head);
    auto* fields = new QWidget(holder);
    fields->setObjectName(titleKey + QStringLiteral("Fields"));
    auto* fv = new QVBoxLayout(fields);
    fv->setContentsMargins(0, 0, 0, 0);
    fv->setSpacing(8);
    for (const QStringList& r : rows) fv->addWidget(row(r));
    fields->setVisible(false);
    v->addWidget(fields);
    EmployerFormState* st = state_.get();
    // The click only flips the flag in the state. The panel itself moves in the foldsChanged
    // handler, so a fold changed from elsewhere shows in the same way.
    connect(head, &QPushButton::clicked, st, [st, s] { st->setUnfolded(s, !st->unfolded(s)); });
    // The handler takes no section from the signal: each panel reads its own flag again and sets
    // both its fields and its arrow from it.
    connect(st, &EmployerFormState::foldsChanged, fields, [st, s, fields, head] {
        fields->setVisible(st->unfolded(s));
        Icons::setTrailingIcon(head, st->unfolded(s) ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), Theme::slate, 20);
    });
    // The extras sit inside the pay section and need no frame. The other panels stand alone on the
    // sheet and get their own card.
    if (s == EFPSection::extras) return holder;
    auto* card = new QWidget;
    card->setObjectName(titleKey + QStringLiteral("Card"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(card, "card");
    auto* cl = new QVBoxLayout(card);
    cl->setContentsMargins(12, 8, 12, 8);
    cl->addWidget(holder);
    return card;
}

// Goes through every box and not just the refused ones, so that a box whose error has changed
// since the last check is set again too.
void EmployerFormPage::showErrors() {
    for (auto it = boxes_.begin(); it != boxes_.end(); ++it) it.value()->setError(state_->errorOf(it.key()));
}

// Runs as a background coroutine holding a guarded pointer, since the page can be closed while the
// write is under way.
void EmployerFormPage::save() {
    QPointer<EmployerFormPage> self(this);
    runInBackground([](QPointer<EmployerFormPage> page) -> QCoro::Task<void> {
        EmployerFormState* st = page->state_.get();
        // Taken before the wait: the result is announced even when the page has gone by then, and
        // it could no longer be reached through the page.
        ToastCenter& toasts = page->sources_.toasts;
        if (!st->validate()) {
            // The refused field may lie out of sight: it is brought into view and named.
            if (FieldBox* box = page->boxes_.value(st->firstRefusedField())) page->scroll_->ensureWidgetVisible(box);
            MakeForm::errorMessage(toasts, st->firstRefusal(), efpTr(QStringLiteral("error")));
            co_return;
        }
        MakeForm::waitWidget(true);
        auto saving = st->save();
        const EmployerFormState::Outcome outcome = co_await saving;
        // Taken down before the outcome is sorted, so that none of the returns below leaves the
        // wait display up.
        MakeForm::waitWidget(false);
        // An invalid outcome ends without a toast, and the page stays open with its values.
        if (outcome.kind == EmployerFormState::Outcome::Kind::invalid) co_return;
        if (!outcome.saved()) {
            MakeForm::errorMessage(toasts, outcome.message, outcome.title);
            co_return;
        }
        MakeForm::successMessage(toasts, outcome.message, outcome.title);
        // Everything below needs the page. If it was closed during the write, the success has been
        // shown and there is nothing left to leave.
        if (!page) co_return;
        const QString id = st->employeeId();
        if (page->answer_) page->answer_(id);
        page->nav().back();
    }(self));
}

// Turns the existing rows instead of building them again, so the typed text, the focus and the
// connections survive a rotation or a resize.
void EmployerFormPage::mobileChanged(bool phone) {
    for (QBoxLayout* r : rows_) r->setDirection(phone ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// The lambda keeps its own copy of the sources and makes a new page for each opening. The inner
// lambda adapts the screen's answer to the page's callback type.
void registerEmployerFormScreen(HrUiSources sources) {
    ScreenPages<EmployerFormScreen>::add(
        [sources](const EmployerFormScreen::Args& args, Navigator& nav, ScreenPages<EmployerFormScreen>::Answer answer) -> QWidget* {
            return new EmployerFormPage(sources, args, nav, [answer](QString id) { answer(std::move(id)); });
        });
}
