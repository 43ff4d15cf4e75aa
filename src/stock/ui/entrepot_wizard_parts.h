#pragma once

#include <QString>

#include <functional>

class QLineEdit;
class QWidget;

// Pieces of the wizards' steps.
namespace EntrepotWizardParts {

// A card holding a child, in the checkout kit's look.
QWidget* card(QWidget* child);
// The warehouse banner of the stock-in steps: its icon and name.
QWidget* warehouseBanner(const QString& name);
// The badge with a count beside a title.
QWidget* countHeader(int count, const QString& title);
// One product's quantity line: its name, an optional line under it (in colour), minus, the
// 52 px box and plus. boxOut receives the box.
struct QuantityRow {
    QString name;
    QString detail;
    bool detailRed = false;
    bool readOnly = false;
    std::function<void()> onMinus, onPlus, onBoxTap;
    std::function<void(const QString&)> onTyped;
};
QWidget* quantityRow(const QuantityRow& row, const QString& text, QLineEdit** boxOut);
// The keypad for one product's quantity over the page's window; onValue hears what was typed
// (0 when dismissed), never once the page is gone.
void askQuantity(QWidget* page, const QString& title, std::function<void(qint64)> onValue);

}  // namespace EntrepotWizardParts
