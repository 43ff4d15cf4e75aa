#pragma once

#include "ui/heading_kit.h"
#include "ui/theme.h"

#include <QColor>
#include <QLinearGradient>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class Card;
class QLabel;
class QWidget;

// The checkout's look, shared by every sheet and screen that takes it (printing, documents,
// stock, storefront): one set of styles and builders in the view kit, never copies.
namespace CheckoutUiTheme {

// The checkout's names for the view kit's palette.
inline const QColor& ink = Theme::darkText;
inline const QColor& slate = Theme::slate;
inline const QColor& brand = Theme::brand;
inline const QColor& darkGreen = Theme::brandDark;
QColor cardBorder();  // #E2E8F0 at 70 %

// From the brand green at the top left to the dark green at the bottom right of the rect.
QLinearGradient headerGradient(const QRectF& rect);

using TextStyle = HeadingKit::TextStyle;
// Weight 700, letter spacing -0.2; a given colour replaces only the colour.
TextStyle title(int size = 18, const QColor& color = ink);
TextStyle titleStyle();  // title at 16
TextStyle subtitle(int size = 13, const QColor& color = slate);  // weight 500

// White, corners of 14, a 1 px border, a soft ink shadow 4 below with a blur of 16.
Card* card(const QColor& borderColor = cardBorder(), QWidget* parent = nullptr);
// Icon square, gap and text; the trailing view after them when given.
QWidget* sectionHeader(const QString& icon, const QString& text, QWidget* trailing = nullptr, QWidget* parent = nullptr);
QLabel* sheetSectionTitle(const QString& text, QWidget* parent = nullptr);

struct SheetOptions {
    bool compact = false;  // smaller icon, type and buttons, for phones and dense sheets
    bool busy = false;     // while saving neither button responds
};

// The header row of a bottom sheet: the icon in a tinted square, the title on one line.
QWidget* sheetHeader(const QString& icon, const QString& title, SheetOptions options = {});
// An outlined cancel button (one share of the width) beside a filled green confirm button
// (two shares), padded off the sheet's sides and bottom edge. A missing action shows its
// button disabled.
QWidget* sheetActions(const QString& cancelText, std::function<void()> onCancel, std::function<void()> onConfirm,
                      const QString& confirmText, SheetOptions options = {});

// True only when the confirm button was pressed; cancel and a tap outside answer false.
QCoro::Task<bool> confirmDialog(QWidget* host, QString title, QString message, QString confirmLabel, QString cancelLabel);

}  // namespace CheckoutUiTheme
