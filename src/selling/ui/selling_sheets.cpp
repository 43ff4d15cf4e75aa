/*
 * Builds two bottom sheets in code and turns what the user does in them into an optional value for
 * the awaiting caller. Both follow one path: fill the panel, open the sheet, suspend on its
 * result, then read the QVariant that a button gave to close(). A close without a value leaves
 * that QVariant invalid, which becomes std::nullopt.
 */
#include "selling/ui/selling_sheets.h"

#include "foundation/app_translations.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/make_form.h"
#include "ui/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace SellingSheets {

QCoro::Task<std::optional<int>> chooseAction(QWidget* host, QString title, QStringList labels) {
    auto* sheet = new BottomSheet(host, 0.7, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("packagingSheet"));
    auto* l = sheet->panelLayout();
    l->setContentsMargins(16, 16, 16, 16);
    l->setSpacing(8);
    auto* heading = new QLabel(title);
    heading->setFont(Theme::font(17, 700));
    heading->setWordWrap(true);
    l->addWidget(heading);
    QPointer<BottomSheet> guard(sheet);
    // With three labels the buttons carry 0, 1 and 2, and pressing the second closes the sheet
    // with 1. An empty list leaves the heading and quit, so no index can come back.
    for (int i = 0; i < labels.size(); ++i) {
        auto* b = new QPushButton(labels[i]);
        b->setObjectName(QStringLiteral("packagingAction"));
        b->setMinimumHeight(44);
        b->setCursor(Qt::PointingHandCursor);
        Theme::setLook(b, "pale leftText snugPad light");
        QObject::connect(b, &QPushButton::clicked, sheet, [guard, i] {
            if (guard) guard->close(i);
        });
        l->addWidget(b);
    }
    auto* quit = new QPushButton(T("quit"));
    quit->setMinimumHeight(44);
    Theme::setLook(quit, "bare");
    Theme::setTone(quit, Theme::Tone::error);
    QObject::connect(quit, &QPushButton::clicked, sheet, [guard] {
        if (guard) guard->close();
    });
    l->addWidget(quit);
    sheet->open();
    auto wait = sheet->result();
    const QVariant chosen = co_await wait;
    // Validity is tested rather than the number: index 0 is a real choice, and an invalid variant
    // would also read as 0.
    if (!chosen.isValid()) co_return std::nullopt;
    co_return chosen.toInt();
}

QCoro::Task<std::optional<QString>> askComment(QWidget* host) {
    auto* sheet = new BottomSheet(host, 0.6, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("commentSheet"));
    auto* l = sheet->panelLayout();
    l->setContentsMargins(16, 16, 16, 16);
    l->setSpacing(12);
    l->addWidget(CheckoutUiTheme::sheetHeader(QStringLiteral("edit"), T("add_comment")));
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("commentaire"));
    MakeForm::formDecoration(field, T("comment"));
    field->setMinimumHeight(44);
    l->addWidget(field);
    QPointer<BottomSheet> guard(sheet);
    // guard is tested before field is read, because the field sits in the sheet's panel and goes
    // with it.
    l->addWidget(CheckoutUiTheme::sheetActions(
        T("cancel"), [guard] { if (guard) guard->close(); },
        [guard, field] { if (guard) guard->close(field->text()); }, T("save")));
    sheet->open();
    field->setFocus();
    auto wait = sheet->result();
    const QVariant typed = co_await wait;
    // Saving an empty field gives a valid variant holding an empty string, so the caller gets an
    // empty comment, not none.
    if (!typed.isValid()) co_return std::nullopt;
    co_return typed.toString();
}

}  // namespace SellingSheets
