/*
 * Shows a shop's sales, expenses, credit and discounts as formatted text. The setters store what
 * they are given and call redraw(), which writes the labels from the stored values, so they can
 * come in any order and be repeated. The labels are made once, in the constructor; the one for
 * expenses exists just when an expenses callback was given, and a null expenseLabel_ tells the
 * later code that it is absent.
 */
#include "dashboard/ui/dashbord_top_card.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Plain text, so that a "<" in a currency or a translation is shown as written and not read as
// markup.
QLabel* text(const QString& t, int size, int weight, Theme::Tone tone, QWidget* parent) {
    auto* l = new QLabel(t, parent);
    l->setTextFormat(Qt::PlainText);
    Theme::setText(l, size, weight, tone);
    return l;
}

QString money(const QString& amount, const QString& devise) { return Money::moneyFormat(docdb::Value(amount), devise); }

}  // namespace

// links_ is filled before the body runs, because createMaxBox() decides from it what to build.
DashbordTopCard::DashbordTopCard(Links links, QWidget* parent) : QWidget(parent), links_(std::move(links)) {
    setObjectName(QStringLiteral("dashboardTopCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(createMaxBox());
    layout->addStretch(1);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(createMinBox(&credit_, QStringLiteral("credit_card"), ::tr("credit")), 1);
    row->addWidget(createMinBox(&discount_, QStringLiteral("local_offer"), ::tr("discount")), 1);
    layout->addLayout(row);
    // Must follow the building of the boxes: redraw() writes to sales_, credit_ and discount_
    // without a null check. It puts the default amounts in place before the first setter is
    // called.
    redraw();
}

QWidget* DashbordTopCard::createMaxBox() {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("salesBox"));
    box->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(box, "dashboardSalesBox");
    box->setFixedHeight(120);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(14, 12, 14, 10);
    auto* first = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(text(::tr("total_sales"), 14, 500, Theme::Tone::onBrand, box));
    sales_ = text(QString(), 18, 700, Theme::Tone::onBrand, box);
    sales_->setObjectName(QStringLiteral("salesFigure"));
    left->addWidget(sales_);
    first->addLayout(left);
    first->addStretch(1);
    // The expenses' figure only for who may see them: not even its title otherwise.
    if (links_.expenses) {
        auto* right = new QVBoxLayout;
        auto* expenseTitle = text(::tr("total_expense"), 14, 500, Theme::Tone::onBrand, box);
        expenseTitle->setAlignment(Qt::AlignRight);
        right->addWidget(expenseTitle);
        expenseLabel_ = text(QString(), 18, 700, Theme::Tone::onBrand, box);
        expenseLabel_->setObjectName(QStringLiteral("expenseFigure"));
        expenseLabel_->setAlignment(Qt::AlignRight);
        right->addWidget(expenseLabel_);
        first->addLayout(right);
    }
    v->addLayout(first);
    v->addStretch(1);
    auto* second = new QHBoxLayout;
    // The callback is moved into the connection, which ends with the button. Calling an empty
    // std::function throws, so it is tested first: the sales link is built even if no callback was
    // given for it.
    const auto link = [box](const QString& key, const QString& name, std::function<void()> onTap) {
        auto* b = new QPushButton(::tr(key), box);
        b->setObjectName(name);
        b->setCursor(Qt::PointingHandCursor);
        b->setFlat(true);
        Theme::setLook(b, "onDarkLink");
        QObject::connect(b, &QPushButton::clicked, b, [cb = std::move(onTap)] {
            if (cb) cb();
        });
        return b;
    };
    second->addWidget(link(QStringLiteral("view_sales"), QStringLiteral("viewSales"), links_.sales));
    second->addStretch(1);
    if (links_.expenses) second->addWidget(link(QStringLiteral("view_expenses"), QStringLiteral("viewExpenses"), links_.expenses));
    v->addLayout(second);
    return box;
}

// Hands the amount's label back through `amount`, the address of credit_ or discount_, so that one
// method builds both boxes and redraw() can still reach each label. The pointer is written without
// a check and must not be null.
QWidget* DashbordTopCard::createMinBox(QLabel** amount, const QString& icon, const QString& label) {
    auto* box = new QWidget(this);
    box->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(box, "dashboardFigureBox");
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(10, 10, 10, 10);
    h->setSpacing(10);
    h->addWidget(Icons::label(icon, Theme::brand, 26, box), 0, Qt::AlignVCenter);
    auto* v = new QVBoxLayout;
    v->setSpacing(2);
    v->addWidget(text(label, 14, 500, Theme::Tone::slate, box));
    *amount = text(QString(), 18, 700, Theme::Tone::ink, box);
    v->addWidget(*amount);
    h->addLayout(v, 1);
    return box;
}

// Takes just the currency: the amounts stay, rewritten in it, until setFigures() brings new ones.
void DashbordTopCard::setShop(const Boutique& shop) {
    devise_ = shop.devise;
    redraw();
}

void DashbordTopCard::setFigures(const QString& ventes, const QString& credits, const QString& remises) {
    ventes_ = ventes;
    credits_ = credits;
    remises_ = remises;
    redraw();
}

void DashbordTopCard::setExpenses(const std::optional<qint64>& total) {
    expenses_ = total;
    redraw();
}

void DashbordTopCard::redraw() {
    sales_->setText(money(ventes_, devise_));
    // No total gives a bare "0" without currency, whereas a known total of 0 goes through money()
    // like the other amounts.
    if (expenseLabel_) expenseLabel_->setText(expenses_ ? money(QString::number(*expenses_), devise_) : QStringLiteral("0"));
    credit_->setText(money(credits_, devise_));
    discount_->setText(money(remises_, devise_));
}

// These getters read the labels and not the stored values, so they return the text as shown,
// formatting included.
QString DashbordTopCard::salesText() const { return sales_->text(); }
QString DashbordTopCard::expensesText() const { return expenseLabel_ ? expenseLabel_->text() : QString(); }
QString DashbordTopCard::creditText() const { return credit_->text(); }
QString DashbordTopCard::discountText() const { return discount_->text(); }
