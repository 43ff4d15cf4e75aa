#pragma once

#include "session/boutique.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// The day's money of a shop on the dashboard: a dark box with the sales and the expenses and the
// links to their lists, over two boxes with the credit and the discounts. Amounts are the shop's
// stored units, written in its currency.
class DashbordTopCard : public QWidget {
    Q_OBJECT
public:
    struct Links {
        std::function<void()> sales;
        std::function<void()> expenses;  // none: neither the figure nor its link (the user may not see expenses)
    };
    DashbordTopCard(Links links, QWidget* parent = nullptr);

    void setShop(const Boutique& shop);
    // Texts of whole amounts ("0" when unknown).
    void setFigures(const QString& ventes, const QString& credits, const QString& remises);
    // None: "0" as plain text, before the first delivery or after a failure.
    void setExpenses(const std::optional<qint64>& total);

    QString salesText() const;
    QString expensesText() const;  // empty without the figure
    QString creditText() const;
    QString discountText() const;

private:
    QWidget* createMaxBox();
    QWidget* createMinBox(QLabel** amount, const QString& icon, const QString& label);
    void redraw();

    Links links_;
    QString devise_ = QStringLiteral("GNF");
    QString ventes_ = QStringLiteral("0");
    QString credits_ = QStringLiteral("0");
    QString remises_ = QStringLiteral("0");
    std::optional<qint64> expenses_;
    QLabel* sales_ = nullptr;
    QLabel* expenseLabel_ = nullptr;
    QLabel* credit_ = nullptr;
    QLabel* discount_ = nullptr;
};
