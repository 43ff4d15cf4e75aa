/*
 * Builds the bonus form's controls from a PrimeFormState and sends user changes straight back to
 * it, so the state, not the widgets, holds what will be saved. The constructor creates the state,
 * fills the controls from it and passes them to build() in display order, with the employee field
 * taken from the base class. runSave asks the state to save and returns its outcome.
 * registerPrimeFormScreen ties the page to the navigator's PrimeFormScreen.
 */
#include "hr/ui/prime_form_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "hr/prime_form_state.h"
#include "ui/field_box.h"
#include "ui/form_state.h"
#include "ui/make_form.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {
QString pfTr(const QString& key) { return AppTranslations::tr(key); }

QComboBox* pfCombo(const QString& name) {
    auto* c = new QComboBox;
    c->setObjectName(name);
    Theme::setLook(c, "module");
    return c;
}
}  // namespace

// Hands the new state to the base class, which is why state() can cast requestState() back without
// a check. args.existing goes into the state and also decides between the edit title and the new
// one.
PrimeFormPage::PrimeFormPage(HrUiSources sources, const PrimeFormScreen::Args& args, Navigator& nav, Answer answer, QWidget* parent)
    : HrRequestFormPage(sources, nav, new PrimeFormState(sources.hr, args.shop, args.existing),
                        Look{QStringLiteral("prime"), args.existing ? trKey("edit_bonus") : trKey("new_bonus"), trKey("rh_mod_bonuses_sub"),
                             QStringLiteral("payments"), trKey("bonus_details"), UserAction::gererPrimes},
                        std::move(answer), parent),
      fields_(new FormState(this)) {
    PrimeFormState* st = &state();
    QComboBox* kind = pfCombo(QStringLiteral("primeType"));
    for (TypePrime t : TypePrimes::all()) kind->addItem(pfTr(TypePrimes::labelKey(t)), int(t));
    // findData gives -1 for a value that is not in the list, which leaves the box with nothing
    // selected while the state keeps its value. The year, month and status boxes below behave
    // alike.
    kind->setCurrentIndex(kind->findData(int(st->type())));
    // activated comes only from a user's choice, not from setCurrentIndex, so filling the box does
    // not write back to the state.
    connect(kind, &QComboBox::activated, st, [st, kind](int i) { st->setType(TypePrime(kind->itemData(i).toInt())); });

    // The form kit's money mode: digits only, entered from the right with the currency's cents.
    MakeForm::TextFieldOptions money;
    money.money = true;
    money.currencyCode = st->devise();
    money.initialValue = st->existing() ? QString::number(st->existing()->montant) : QString();
    money.look = FieldBox::Look::Module;
    money.padding = QMargins(0, 0, 0, 0);
    money.onChanged = [st](const QString& t) { st->setAmountText(t); };
    // With EUR as the shop's currency the label is the translated word followed by "(EUR)"; with
    // no currency it is the bare word.
    const QString amountLabel = st->devise().isEmpty() ? pfTr(QStringLiteral("amount"))
                                                       : pfTr(QStringLiteral("amount")) + QStringLiteral(" (") + st->devise() + QLatin1Char(')');
    QWidget* amount = MakeForm::textField(*fields_, amountLabel, QStringLiteral("primeAmount"), money);
    // The line edit is looked up inside the returned widget by object name, so this name must
    // match the one given to textField, or the validator and the first copy to the state are
    // skipped.
    if (auto* edit = amount->findChild<QLineEdit*>(QStringLiteral("primeAmount"))) {
        // A bonus is never negative: the field takes digits and the currency's separators only.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ,.\\x{00A0}\\x{202F}]*")), edit));
        // Copies the text the field starts with into the state, so saving an untouched form uses
        // the amount on show.
        st->setAmountText(edit->text());
    }

    QComboBox* year = pfCombo(QStringLiteral("primeYear"));
    for (int y : st->yearChoices()) year->addItem(QString::number(y), y);
    year->setCurrentIndex(year->findData(st->year()));
    connect(year, &QComboBox::activated, st, [st, year](int i) { st->setYear(year->itemData(i).toInt()); });
    QComboBox* month = pfCombo(QStringLiteral("primeMonth"));
    // Months are text both as label and as stored value, unlike the integer years above.
    for (const QString& m : st->monthChoices()) month->addItem(m, m);
    month->setCurrentIndex(month->findData(st->month()));
    connect(month, &QComboBox::activated, st, [st, month](int i) { st->setMonth(month->itemData(i).toString()); });

    auto* libelle = new QLineEdit(st->libelle());
    libelle->setObjectName(QStringLiteral("primeLibelle"));
    Theme::setLook(libelle, "module");
    connect(libelle, &QLineEdit::textEdited, st, [st](const QString& t) { st->setLibelle(t); });
    QPlainTextEdit* motif = lines(QStringLiteral("primeMotif"), 2);
    motif->setPlainText(st->motif());
    // textChanged also fires for text set by code and carries no text, so the connection is made
    // after setPlainText and the lambda reads the widget.
    connect(motif, &QPlainTextEdit::textChanged, st, [st, motif] { st->setMotif(motif->toPlainText()); });
    QComboBox* statut = pfCombo(QStringLiteral("primeStatut"));
    for (StatutPrime s : StatutPrimes::all()) statut->addItem(pfTr(StatutPrimes::labelKey(s)), int(s));
    statut->setCurrentIndex(statut->findData(int(st->statut())));
    connect(statut, &QComboBox::activated, st, [st, statut](int i) { st->setStatut(StatutPrime(statut->itemData(i).toInt())); });
    MakeForm::SwitchOptions flag;
    flag.initialValue = st->recurrente();
    flag.padding = QMargins(0, 0, 0, 0);
    flag.onChanged = [st](bool on) { st->setRecurrente(on); };
    QWidget* recurring = MakeForm::switchButton(*fields_, pfTr(QStringLiteral("recurring_bonus")), QStringLiteral("primeRecurrente"), flag);

    build({employeeField(), new FieldBox(pfTr(QStringLiteral("bonus_type")), kind, FieldBox::Look::Module), amount,
           pair(new FieldBox(pfTr(QStringLiteral("year")), year, FieldBox::Look::Module),
                new FieldBox(pfTr(QStringLiteral("month")), month, FieldBox::Look::Module)),
           new FieldBox(pfTr(QStringLiteral("label_optional")), libelle, FieldBox::Look::Module),
           new FieldBox(pfTr(QStringLiteral("reason_optional")), motif, FieldBox::Look::Module),
           new FieldBox(pfTr(QStringLiteral("status")), statut, FieldBox::Look::Module), recurring});
}

PrimeFormState& PrimeFormPage::state() const { return static_cast<PrimeFormState&>(requestState()); }

HrRequestFormState::Outcome PrimeFormPage::runSave() { return state().save(); }

void registerPrimeFormScreen(HrUiSources sources) {
    ScreenPages<PrimeFormScreen>::add(
        [sources](const PrimeFormScreen::Args& args, Navigator& nav, ScreenPages<PrimeFormScreen>::Answer answer) -> QWidget* {
            // The page answers with an id, which the wrapper moves into the screen's own answer.
            // sources is captured by value, and that copy serves each later opening.
            return new PrimeFormPage(sources, args, nav, [answer](QString id) { answer(std::move(id)); });
        });
}
