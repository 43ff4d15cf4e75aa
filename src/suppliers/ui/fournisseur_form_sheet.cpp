/*
 * Shows a supplier's name, phone, email and address in a bottom sheet and saves them through the
 * page's state. A FournisseurFormState holds the values between the two: the fields are filled
 * from it once, and each edit is then written back to it. The name's error travels the other way,
 * through erreurChanged. Saving passes that object to enregistrer(), whose result decides whether
 * the sheet closes.
 */
#include "suppliers/ui/fournisseur_form_sheet.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "suppliers/fournisseur_form_state.h"
#include "suppliers/fournisseur_page_state.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/heading_kit.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
QString ffsText(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

// An absent value leaves the field empty, just as an empty string would.
QLineEdit* ffsLine(const char* name, const std::optional<QString>& initial) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    if (initial) edit->setText(*initial);
    return edit;
}
}  // namespace

namespace FournisseurFormSheet {

BottomSheet* show(FournisseurPageState& state, QWidget* host, std::optional<Fournisseur> fournisseur) {
    const QWidget* window = host ? host->window() : nullptr;
    // Judged once, from the size of the whole window and not of the host. With no host the look is
    // not compact.
    const bool compact = window && isMobile(ScreenMetrics{QSizeF(window->size()), 1.0});
    auto* sheet = new BottomSheet(host, 0.95, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("fournisseurFormSheet"));
    // The sheet is the parent, so the form state lives exactly as long as the sheet can use it and
    // is destroyed with it.
    auto* form = new FournisseurFormState(std::move(fournisseur), sheet);

    auto* l = sheet->panelLayout();
    l->addWidget(HeadingKit::sheetHandle());
    CheckoutUiTheme::SheetOptions look;
    look.compact = compact;
    QWidget* header = CheckoutUiTheme::sheetHeader(QStringLiteral("local_shipping"), AppTranslations::tr(form->titreKey()), look);
    header->setObjectName(QStringLiteral("fournisseurFormTitle"));
    l->addWidget(header);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("fournisseurForm"));
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(16, 8, 16, 8);
    v->setSpacing(10);
    QLineEdit* nom = ffsLine("fournisseurNom", form->nom());
    QLineEdit* tel = ffsLine("fournisseurTelephone", form->telephone());
    QLineEdit* email = ffsLine("fournisseurEmail", form->email());
    v->addWidget(ModulePageUi::fieldDecoration(nom, ffsText("supplier_name"), QStringLiteral("local_shipping")));
    auto* erreur = new QLabel(body);
    erreur->setObjectName(QStringLiteral("fournisseurNomErreur"));
    erreur->setFont(Theme::font(12, 500));
    Theme::setTone(erreur, Theme::Tone::error);
    // Takes no room until erreurChanged brings a text that isn't empty.
    erreur->hide();
    v->addWidget(erreur);
    v->addWidget(ModulePageUi::fieldDecoration(tel, ffsText("phone"), QStringLiteral("phone")));
    v->addWidget(ModulePageUi::fieldDecoration(email, ffsText("email"), QStringLiteral("email")));
    auto* adresseLabel = new QLabel(ffsText("address"), body);
    Theme::setLook(adresseLabel, "fieldLabel");
    v->addWidget(adresseLabel);
    auto* adresse = new QPlainTextEdit(body);
    adresse->setObjectName(QStringLiteral("fournisseurAdresse"));
    if (form->adresse()) adresse->setPlainText(*form->adresse());
    // Tab moves on to the next control, as in the single-line fields, and isn't typed into the
    // address.
    adresse->setTabChangesFocus(true);
    // Two lines of text.
    adresse->setFixedHeight(adresse->fontMetrics().lineSpacing() * 2 + 20);
    v->addWidget(adresse);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    l->addWidget(scroll, 1);

    // textEdited reports only what the person types, not a setText() made by the program.
    QObject::connect(nom, &QLineEdit::textEdited, form, [form](const QString& t) { form->setNom(t); });
    QObject::connect(tel, &QLineEdit::textEdited, form, [form](const QString& t) { form->setTelephone(t); });
    QObject::connect(email, &QLineEdit::textEdited, form, [form](const QString& t) { form->setEmail(t); });
    // A QPlainTextEdit has only textChanged, which carries no text and also fires on changes made
    // by the program. The text is therefore read back from the field, and the connection is made
    // after the initial fill so that the fill doesn't count as an edit.
    QObject::connect(adresse, &QPlainTextEdit::textChanged, form, [form, adresse] { form->setAdresse(adresse->toPlainText()); });
    QObject::connect(form, &FournisseurFormState::erreurChanged, erreur, [form, erreur] {
        erreur->setText(form->erreurNom());
        erreur->setVisible(!form->erreurNom().isEmpty());
    });

    QPointer<BottomSheet> guard(sheet);
    QPointer<FournisseurPageState> st(&state);
    l->addWidget(CheckoutUiTheme::sheetActions(
        ffsText("cancel"), [guard] { if (guard) guard->close(); },
        [guard, st, form] {
            // form is a plain pointer owned by the sheet, so testing the sheet's guard also covers
            // it.
            if (!st || !guard) return;
            // When enregistrer() returns false, the sheet stays open with what was typed, ready
            // for another try.
            if (st->enregistrer(*form)) guard->close();
        },
        ffsText("save"), look));
    sheet->open();
    nom->setFocus();
    return sheet;
}

}  // namespace FournisseurFormSheet
