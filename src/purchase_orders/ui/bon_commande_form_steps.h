#pragma once

#include <QList>
#include <QPointer>

#include <functional>

class BonCommandeFormState;
class QLabel;
class QWidget;

// The contents of the form's four steps, each built afresh when the step or the selection
// changes.
namespace BonCommandeFormSteps {

struct Context {
    BonCommandeFormState& state;
    bool mobile = false;
    QWidget* host = nullptr;              // what the keypad opens over
    std::function<void()> rebuild;        // the selection changed: build the step again
    QList<QPointer<QLabel>>* totals = nullptr;  // labels that show the running total; "prefix" is kept as a property
};

QWidget* supplier(const Context& c);
QWidget* articles(const Context& c);
QWidget* quantities(const Context& c);
QWidget* summary(const Context& c);

// A label that follows the running total: its prefix then the total as money.
QLabel* totalLabel(const Context& c, const QString& prefix);
void refreshTotal(QLabel* label, const BonCommandeFormState& state);

}  // namespace BonCommandeFormSteps
