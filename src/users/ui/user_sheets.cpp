/*
 * Builds the bottom sheets of the users page: adding or editing a user, resetting a password,
 * paying a credit and looking at an order. The sheets that submit something are built in a fixed
 * order: body, footer buttons without handlers, show(), and only then the connections, which need
 * the sheet as their context. A confirmed action goes through runWaiting, which calls the service
 * in the background. Page state and sheet are watched by QPointers because either can be gone by
 * then; the toast center is a plain reference and must outlive the action.
 */
#include "users/ui/user_sheets.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "roles/permission_labels.h"
#include "session/auth_form_rules.h"
#include "users/invoice_hook.h"
#include "users/users_page_state.h"
#include "ui/bottom_sheet.h"
#include "ui/form_state.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/phone_field.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace UserSheets {

namespace {

// Adapts a check that returns a translation key, empty when the text is valid, to a validator that
// returns the message to display. The key is translated at each validation.
std::function<QString(const QString&)> rule(QString (*check)(const QString&)) {
    return [check](const QString& t) {
        const QString key = check(t);
        return key.isEmpty() ? QString() : AppTranslations::tr(key);
    };
}

QWidget* column(QList<QWidget*> children) {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(16, 12, 16, 12);
    l->setSpacing(4);
    for (QWidget* c : children)
        if (c) l->addWidget(c);
    l->addStretch(1);
    return w;
}

// look: a filled button's ("primary round", "danger round", ...).
QPushButton* button(const QString& text, const QString& name, const char* look, std::function<void()> onTap) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(Theme::tokens().controls.picker);
    Theme::setLook(b, look);
    if (onTap) QObject::connect(b, &QPushButton::clicked, b, [cb = std::move(onTap)] { cb(); });
    return b;
}

QWidget* footerRow(QPushButton* cancel, QPushButton* confirm) {
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    // The stretches give confirm about twice the width of cancel: in a row of 312 the spacing
    // takes 12, leaving 100 and 200.
    l->addWidget(cancel, 1);
    l->addWidget(confirm, 2);
    return row;
}

// Runs an action of a sheet behind the wait dialog; the sheet may be gone when it ends.
void runWaiting(ToastCenter& toasts, std::function<QCoro::Task<void>()> action) {
    MakeForm::waitWidget(true);
    // The action is moved into the coroutine's parameter, and so into its frame: the action is
    // itself a coroutine reading its lambda's captures, which must stay alive until it has ended.
    runInBackground(
        [](std::function<QCoro::Task<void>()> a) -> QCoro::Task<void> {
            co_await a();
            MakeForm::waitWidget(false);
        }(std::move(action)),
        [&toasts](std::exception_ptr) {
            // Reached by an exception, which skipped the call that lowers the wait dialog. An
            // outcome that is not ok does not come here; the action shows it itself.
            MakeForm::waitWidget(false);
            MakeForm::errorMessage(toasts, AppTranslations::tr(QStringLiteral("unknown_error_occurred")),
                                   AppTranslations::tr(QStringLiteral("error")));
        });
}
}  // namespace

// Ready-made text wins over the translated messageKey. A failure shows one error and stops; a
// success can show two toasts, its message and then a warning in the error style, or none when
// both are empty.
void showOutcome(ToastCenter& toasts, const UserOutcome& out) {
    const QString message = !out.text.isEmpty() ? out.text : AppTranslations::tr(out.messageKey);
    const QString title = AppTranslations::tr(out.titleKey);
    if (!out.ok) {
        MakeForm::errorMessage(toasts, message, title);
        return;
    }
    if (!message.isEmpty()) MakeForm::successMessage(toasts, message, title);
    if (!out.warningKey.isEmpty()) MakeForm::errorMessage(toasts, AppTranslations::tr(out.warningKey), tr("error"));
}

// An empty target means a new user, otherwise target is edited. The modes differ in their fields:
// phone and password exist only when adding, and the commission needs both showCommission() and
// canManage().
BottomSheet* openAddEdit(QWidget* host, UsersPageState& state, ToastCenter& toasts, std::optional<Utilisateur> target) {
    const bool update = target.has_value();
    const bool commission = state.showCommission() && state.canManage();
    auto* body = new QWidget;
    auto* form = new FormState(body);
    // The phone field is not registered in the form, so its callback leaves the full number here,
    // shared with the save handler. It stays empty until the callback first runs.
    auto phone = std::make_shared<QString>();

    MakeForm::TextFieldOptions nom;
    nom.initialValue = update ? target->nom : QString();
    nom.prefixIcon = QStringLiteral("person");
    nom.validator = rule(&AuthFormRules::required);
    QWidget* nomField = MakeForm::textField(*form, tr("first_last_name_required"), QStringLiteral("nom"), nom);

    QWidget* phoneField = nullptr;
    if (!update)
        phoneField = MakeForm::phoneField(state.country(), tr("phone_number"), [phone](const PhoneNumber& n) {
            *phone = AuthFormRules::fullNumber(n.dialCode, n.number);
        });

    // The role: offered only where it may change; shown fixed otherwise.
    const QString current = update ? target->role.value_or(QString()) : QString();
    const bool roleFree = !update || state.service().mayChangeRole(*target);
    QStringList names = roleFree ? state.service().roleChoices(state.roleNames(), update ? &*target : nullptr) : QStringList();
    // The user's present role is added when it is not among the choices, so that the box has an
    // entry for it: with choices A and B and role C the list is C, A, B. With a fixed role it is
    // the only entry.
    if (update && !current.isEmpty() && !names.contains(current)) names.prepend(current);
    QList<MakeForm::ComboItem> items;
    for (const QString& n : names) items.append({n, PermissionLabels::role(n)});
    MakeForm::ComboOptions roleOpts;
    roleOpts.initialValue = current.isEmpty() ? QVariant() : QVariant(current);
    roleOpts.prefixIcon = QStringLiteral("badge");
    // A fixed role gets no validator: the box is disabled, so an empty role could not be filled in
    // and would block every save.
    if (roleFree) roleOpts.validator = [](const QVariant& v) { return v.toString().isEmpty() ? tr("required") : QString(); };
    QWidget* roleField = MakeForm::comboBox(*form, tr("role"), items, QStringLiteral("role"), roleOpts);
    roleField->setEnabled(roleFree);

    QWidget* passwordField = nullptr;
    if (!update) {
        MakeForm::TextFieldOptions pw;
        pw.obscureText = true;
        pw.prefixIcon = QStringLiteral("lock");
        passwordField = MakeForm::textField(*form, tr("password_min_6"), QStringLiteral("password"), pw);
    }
    QWidget* commissionField = nullptr;
    if (commission) {
        MakeForm::TextFieldOptions c;
        c.decimal = true;
        c.initialValue = update ? QString::number(target->commission) : QString();
        c.prefixIcon = QStringLiteral("trending_up");
        c.validator = [](const QString& t) { return UserRecords::parseCommission(t) ? QString() : UsersText::badCommission; };
        commissionField = MakeForm::textField(*form, tr("commission_on_sales"), QStringLiteral("commission"), c);
    }
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(16, 12, 16, 12);
    l->setSpacing(4);
    for (QWidget* w : {nomField, phoneField, roleField, passwordField, commissionField})
        if (w) l->addWidget(w);
    l->addStretch(1);

    QPointer<UsersPageState> st(&state);
    auto* cancel = button(tr("cancel"), QStringLiteral("cancel"), "danger round", {});
    auto* save = button(tr("save"), QStringLiteral("save"), "primary round", {});
    ModuleFormSheet spec;
    spec.title = update ? tr("edit_user") : tr("add_user");
    spec.subtitle = state.shop().nom;
    spec.icon = update ? QStringLiteral("edit") : QStringLiteral("person");
    spec.body = body;
    spec.footer = footerRow(cancel, save);
    QPointer<BottomSheet> sheet = ModuleFormSheet::show(spec, host);
    QObject::connect(cancel, &QPushButton::clicked, sheet, [s = sheet] {
        if (s) s->close();
    });
    // The target is captured by value, so the sheet keeps editing the user as he was when it
    // opened. With the sheet as context, the connection ends when the sheet is destroyed.
    QObject::connect(save, &QPushButton::clicked, sheet, [=, &toasts, s = sheet] {
        // validate() covers the fields registered in the form, and the phone is not one of them,
        // so a new user's number is tested separately. It must start with + and reach six digits
        // counted over the whole number; an empty one fails the first test.
        if (!form->validate()) return;
        // Without its country's dial code the number would name another account.
        if (!update && (!phone->startsWith(QLatin1Char('+')) || AuthFormRules::digitsOf(*phone).size() < 6)) {
            MakeForm::errorMessage(toasts, tr("required"), tr("phone_number"));
            return;
        }
        // Read before the wait begins, so the request carries what was typed at the tap. Values
        // that have no field in this mode are left empty.
        UserForm values;
        values.nom = form->valueOf(QStringLiteral("nom")).toString();
        values.role = form->valueOf(QStringLiteral("role")).toString();
        values.fullPhone = *phone;
        values.password = update ? QString() : form->valueOf(QStringLiteral("password")).toString();
        values.commission = commission ? form->valueOf(QStringLiteral("commission")).toString() : QString();
        runWaiting(toasts, [=, &toasts]() -> QCoro::Task<void> {
            if (!st) co_return;
            // A copy: the page may close while the back end answers.
            UsersService svc = st->service();
            UserOutcome out;
            if (update) out = co_await svc.editUser(*target, values);
            else out = co_await svc.createUser(values);
            showOutcome(toasts, out);
            // On failure the sheet stays open with its entries. The test of s also guards the
            // lines below, since form is a raw pointer to an object inside the sheet.
            if (!out.ok || !s) co_return;
            if (update) {
                s->close();
                co_return;
            }
            // Ready for the next user; a failure above kept what was typed.
            form->reset();
            // The phone field is outside the form, so form->reset() does not cover it and its
            // number is cleared separately.
            if (auto* pf = s->findChild<PhoneField*>()) pf->numberEdit()->clear();
        });
    });
    return sheet;
}

BottomSheet* openReset(QWidget* host, UsersPageState& state, ToastCenter& toasts, const Utilisateur& user) {
    auto* body = new QWidget;
    auto* form = new FormState(body);
    MakeForm::TextFieldOptions pw;
    pw.obscureText = true;
    pw.prefixIcon = QStringLiteral("lock");
    pw.validator = rule(&AuthFormRules::password);
    QWidget* first = MakeForm::textField(*form, QStringLiteral("Nouveau mot de passe"), QStringLiteral("password"), pw);
    // The same options serve the second field with another validator. It reads the first password
    // at each validation, so the pair is compared as it stands then; the raw form pointer is
    // usable because form and fields both sit inside body.
    pw.validator = [form](const QString& t) {
        const QString key = AuthFormRules::confirmation(form->raw(QStringLiteral("password")).toString(), t);
        return key.isEmpty() ? QString() : AppTranslations::tr(key);
    };
    QWidget* second = MakeForm::textField(*form, QStringLiteral("Confirmer le mot de passe"), QStringLiteral("password_confirmation"), pw);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(16, 12, 16, 12);
    l->addWidget(first);
    l->addWidget(second);
    l->addStretch(1);

    auto* cancel = button(QStringLiteral("Annuler"), QStringLiteral("cancel"), "danger round", {});
    auto* confirm = button(tr("confirm"), QStringLiteral("confirm"), "primary round", {});
    ModuleFormSheet spec;
    spec.title = QStringLiteral("Réinitialiser le mot de passe");
    spec.subtitle = user.nom;
    spec.icon = QStringLiteral("lock_reset");
    spec.body = body;
    spec.footer = footerRow(cancel, confirm);
    QPointer<BottomSheet> sheet = ModuleFormSheet::show(spec, host);
    QPointer<UsersPageState> st(&state);
    QObject::connect(cancel, &QPushButton::clicked, sheet, [s = sheet] {
        if (s) s->close();
    });
    QObject::connect(confirm, &QPushButton::clicked, sheet, [=, &toasts, s = sheet] {
        if (!form->validate()) return;
        const QString p = form->valueOf(QStringLiteral("password")).toString();
        const QString c = form->valueOf(QStringLiteral("password_confirmation")).toString();
        runWaiting(toasts, [=, &toasts]() -> QCoro::Task<void> {
            if (!st) co_return;
            UsersService svc = st->service();
            const UserOutcome out = co_await svc.resetPassword(user, p, c);
            showOutcome(toasts, out);
            if (out.ok && s) s->close();
        });
    });
    return sheet;
}

BottomSheet* openCredit(QWidget* host, UsersPageState& state, ToastCenter& toasts, const Commande& order) {
    // One keypad is shared by the ten digit keys and the validate button; their handlers hold it
    // by shared_ptr, so it lives as long as the last of them.
    auto keypad = std::make_shared<CreditKeypad>(state.shop().devise);
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(16, 8, 16, 8);
    l->setSpacing(12);
    auto* remaining = new QLabel(QStringLiteral("Crédit: ") + Money::moneyFormat(docdb::Value(order.credit), state.shop().devise));
    remaining->setAlignment(Qt::AlignCenter);
    Theme::setText(remaining, Theme::tokens().type.body, 600, Theme::Tone::slate);
    auto* preview = new QLabel(keypad->preview());
    preview->setObjectName(QStringLiteral("keypadPreview"));
    preview->setAlignment(Qt::AlignCenter);
    Theme::setLook(preview, "display");
    l->addWidget(remaining);
    l->addWidget(preview);
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    // Counting from d - 1 puts 1 in the first cell: 5 gives row 4 / 3 = 1 and column 4 % 3 = 1,
    // and 9 gives row 2 and column 2.
    for (int d = 0; d <= 9; ++d) {
        auto* key = new QPushButton(QString::number(d));
        key->setObjectName(QStringLiteral("key_%1").arg(d));
        key->setCursor(Qt::PointingHandCursor);
        key->setMinimumHeight(56);
        Theme::setLook(key, "key");
        QObject::connect(key, &QPushButton::clicked, key, [keypad, preview, d] {
            keypad->press(d);
            preview->setText(keypad->preview());
        });
        // 1 to 9 in three rows, 0 alone in the middle of the last.
        if (d == 0) grid->addWidget(key, 3, 1);
        else grid->addWidget(key, (d - 1) / 3, (d - 1) % 3);
    }
    l->addLayout(grid);
    auto* validate = button(QStringLiteral("VALIDER"), QStringLiteral("validate"), "primary round", {});
    ModuleFormSheet spec;
    spec.title = QStringLiteral("Payer le crédit");
    spec.subtitle = QStringLiteral("Total: ") + Money::moneyFormat(docdb::Value(order.montantTotal), state.shop().devise);
    spec.icon = QStringLiteral("payments");
    spec.body = body;
    spec.footer = validate;
    QPointer<BottomSheet> sheet = ModuleFormSheet::show(spec, host);
    QPointer<UsersPageState> st(&state);
    QObject::connect(validate, &QPushButton::clicked, sheet, [=, &toasts, s = sheet] {
        // Taken at the tap, before the wait begins, so the payment carries the digits entered up
        // to then.
        const QString typed = keypad->typed();
        runWaiting(toasts, [=, &toasts]() -> QCoro::Task<void> {
            if (!st) co_return;
            UsersService svc = st->service();
            // Success closes the sheet without a toast; a failure is shown and leaves the sheet
            // open with the digits typed.
            const UserOutcome out = co_await svc.payCredit(order, typed);
            // The list follows the order's document: no reload to ask for.
            if (!out.ok) showOutcome(toasts, out);
            else if (s) s->close();
        });
    });
    return sheet;
}

BottomSheet* openOrder(QWidget* host, UsersPageState& state, ToastCenter& toasts, const Commande& order) {
    const QString currency = state.shop().devise;
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(16, 8, 16, 8);
    l->setSpacing(8);
    // The lines are read leniently: a line, or the product in it, that is not a map is replaced by
    // an empty map, so the lookups below always have something to search.
    for (const docdb::Value& v : order.lignes) {
        const docdb::Map line = v.isMap() ? v.toMap() : docdb::Map();
        const docdb::Map produit = line.value(CommandeKeys::produit).isMap() ? line.value(CommandeKeys::produit).toMap() : docdb::Map();
        const qint64 price = Commande::parseMoneyField(produit.value(QStringLiteral("prix_vente")));
        const qint64 qty = Commande::parseMoneyField(line.value(CommandeKeys::quantite));
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("orderLine"));
        row->setAttribute(Qt::WA_StyledBackground);
        Theme::setLook(row, "card");
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(12, 10, 12, 10);
        rl->setSpacing(12);
        // A product with a picture keeps its 60 × 60 place; the picture itself comes from
        // the storage the catalogue reads.
        if (!produit.value(QStringLiteral("image")).toString().isEmpty()) {
            auto* pic = Icons::label(QStringLiteral("inventory_2"), Theme::slate, 32);
            pic->setFixedSize(60, 60);
            pic->setAlignment(Qt::AlignCenter);
            Theme::setLook(pic, "tile");
            rl->addWidget(pic);
        }
        auto* texts = new QVBoxLayout;
        auto* name = new QLabel(produit.value(CommandeKeys::nom).toString());
        name->setTextFormat(Qt::PlainText);
        Theme::setLook(name, "value");
        auto* unit = new QLabel(Money::moneyFormat(docdb::Value(price), currency, false) + QStringLiteral(" x ") + QString::number(qty));
        Theme::setLook(unit, "subtitle");
        texts->addWidget(name);
        texts->addWidget(unit);
        rl->addLayout(texts, 1);
        // Whole-number arithmetic on 64 bits: 1500 x 3 gives 4500. The total in the title is the
        // order's stored montantTotal and is not summed from these rows, so a change to one does
        // not move the other.
        auto* total = new QLabel(Money::moneyFormat(docdb::Value(price * qty), currency));
        Theme::setLook(total, "amount");
        rl->addWidget(total);
        l->addWidget(row);
    }
    l->addStretch(1);
    QPointer<UsersPageState> st(&state);
    // The buttons can be tapped long after this function returns, so host is watched like the
    // state, and the order itself is copied into the handlers.
    QPointer<QWidget> h(host);
    QWidget* footer = nullptr;
    QList<QPushButton*> buttons;
    // With a credit below 1 there is nothing left to pay, and the button is not made.
    if (order.credit >= 1)
        buttons << button(QStringLiteral("Payer le crédit"), QStringLiteral("payCredit"), "primary round", [st, h, &toasts, order] {
            // Closes the order sheet first, so that the credit sheet does not open on top of it.
            ModalOverlay::closeTop(QVariant(), h);
            if (st) openCredit(h, *st, toasts, order);
        });
    // The invoice does not hold up the sheet: it is generated in the background, and a failure
    // goes to the log without a toast.
    if (PdfInvoiceApi::available())
        buttons << button(QStringLiteral("Facture"), QStringLiteral("invoice"), "neutral round", [order] {
            runInBackground(PdfInvoiceApi::generate(order), logBackgroundFailure(QStringLiteral("invoice")));
        });
    if (!buttons.isEmpty()) {
        footer = new QWidget;
        auto* fl = new QHBoxLayout(footer);
        fl->setContentsMargins(0, 0, 0, 0);
        fl->setSpacing(12);
        for (QPushButton* b : buttons) fl->addWidget(b, 1);
    }
    ModuleFormSheet spec;
    spec.title = QStringLiteral("Total: ") + Money::moneyFormat(docdb::Value(order.montantTotal), currency);
    spec.subtitle = UsersPageState::orderCell(order, currency, QueryListModel::SubtitleRole).toString();
    spec.icon = QStringLiteral("receipt_long");
    spec.body = body;
    spec.footer = footer;
    return ModuleFormSheet::show(spec, host);
}

}  // namespace UserSheets
