/*
 * Shows a bottom sheet with one button per shop and a quit button, and reports the outcome through
 * callbacks. The value a sheet is closed with decides who is told: the two constants below mark a
 * pick and a quit, and anything else counts as a plain dismissal. At most one sheet is tracked at
 * a time.
 */
#include "shell/ui/shop_sheet.h"

#include "foundation/app_translations.h"
#include "ui/bottom_sheet.h"
#include "ui/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QVariant kPicked(QStringLiteral("picked"));
const QVariant kQuit(QStringLiteral("quit"));

QPushButton* actionButton(const QString& text, const QColor& color, bool bold, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(52);
    b->setFocusPolicy(Qt::NoFocus);
    Theme::setLook(b, bold ? "sheetRow strong" : "sheetRow");
    Theme::setTextColor(b, color);
    return b;
}
}  // namespace

void ShopSheet::showShopSheet(const std::vector<Boutique>& shops, std::function<void(const Boutique&)> onPick,
                              std::function<void()> onQuit, std::function<void()> onDismissed) {
    // An earlier sheet is closed first, with the pick marker, so its own onQuit and onDismissed
    // stay silent.
    closeShopSheet();
    auto* sheet = new BottomSheet(context_, 0.8, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("shopSheet"));
    sheet_ = sheet;
    QVBoxLayout* l = sheet->panelLayout();
    l->setContentsMargins(0, 18, 0, 8);
    l->setSpacing(0);

    auto* title = new QLabel(AppTranslations::tr(QStringLiteral("points_of_sale")), sheet->panel());
    title->setObjectName(QStringLiteral("shopSheetTitle"));
    title->setAlignment(Qt::AlignCenter);
    Theme::setText(title, Theme::tokens().type.control, 700, Theme::Tone::slate);
    auto* message = new QLabel(AppTranslations::tr(QStringLiteral("select_point_of_sale")), sheet->panel());
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    Theme::setLook(message, "subtitle");
    const Theme::Spacing& s = Theme::tokens().spacing;
    message->setContentsMargins(s.xxl, s.xs, s.xxl, s.xl);
    l->addWidget(title);
    l->addWidget(message);

    for (const Boutique& shop : shops) {
        auto* b = actionButton(shop.nom, Theme::brand, false, sheet->panel());
        b->setObjectName(QStringLiteral("shopAction"));
        b->setProperty("shopId", shop.id);
        // The button reports the pick but leaves the sheet open; closing it is up to a call of
        // closeShopSheet. Callback and shop are copied because the caller's list may be gone by
        // the time of the click. Unlike the other two callbacks, onPick is called without a check
        // and must be set.
        QObject::connect(b, &QPushButton::clicked, sheet, [onPick, shop] { onPick(shop); });
        l->addWidget(b);
    }
    auto* quit = actionButton(AppTranslations::tr(QStringLiteral("quit")), Theme::errorRed, true, sheet->panel());
    quit->setObjectName(QStringLiteral("shopSheetQuit"));
    QObject::connect(quit, &QPushButton::clicked, sheet, [sheet] { sheet->close(kQuit); });
    l->addSpacing(6);
    l->addWidget(quit);

    // "quit" cancels; a tap outside closes it and cancels nothing; a pick closes it with its
    // marker. Any close but a pick tells onDismissed, after onQuit.
    sheet->onClosed([onQuit, onDismissed](const QVariant& result) {
        if (result == kPicked) return;
        if (result == kQuit && onQuit) onQuit();
        if (onDismissed) onDismissed();
    });
    sheet->open();
}

void ShopSheet::closeShopSheet() {
    // Any close from code uses the pick marker, so neither onQuit nor onDismissed runs. The
    // pointer is then cleared, and shopSheetOpen answers false at once.
    if (sheet_) sheet_->close(kPicked);
    sheet_ = nullptr;
}

bool ShopSheet::shopSheetOpen() const { return sheet_ && sheet_->isOpen(); }
