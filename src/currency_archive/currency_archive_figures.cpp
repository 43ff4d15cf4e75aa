/*
 * Turns an archive's summary into four translated texts, either for the hub's chips or for the
 * warning's cards. A table gives each area its icon and translation keys, paramsOf fills the
 * counts and amounts, and figures() joins the two in table order. The chip and card variants
 * differ only in the translation key they pick, so a new parameter is available to both.
 */
#include "currency_archive/currency_archive_figures.h"

#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/money.h"

namespace CurrencyArchiveFigures {

namespace {

// Ties an area to its icon and translation keys. countParam must name a plain count that paramsOf
// supplies for that area, since figures() reads the number back from there.
struct AreaTexts {
    Area area;
    const char* icon;
    const char* warningTitle;
    const char* chipKey;
    const char* warningKey;
    const char* countParam;  // the count that says whether the text is singular
};

// One row per area: the chip's and the warning's texts take the same parameters.
const AreaTexts kAreas[] = {
    {Area::orders, "receipt_long", "currency_change_warning_orders_title", "currency_archive_sales_chip", "currency_change_warning_sales", "total"},
    {Area::clients, "people", "currency_change_warning_clients_title", "currency_archive_clients_chip", "currency_change_warning_clients", "count"},
    {Area::expenses, "payments", "currency_change_warning_expenses_title", "currency_archive_expenses_chip", "currency_change_warning_expenses", "count"},
    {Area::caisses, "point_of_sale", "currency_change_warning_caisses_title", "currency_archive_caisses_chip", "currency_change_warning_caisses", "count"},
};

// The same parameter name can mean different things by area: for orders "count" is the number of
// credit sales and "total" the number of all orders, while elsewhere "count" is the area's main
// count.
TrParams paramsOf(Area area, const CurrencyArchiveSummary& s, const QString& devise) {
    const auto count = [](qint64 n) { return QString::number(n); };
    const auto money = [&devise](qint64 amount) { return CurrencyArchiveFigures::money(amount, devise); };
    switch (area) {
    case Area::orders:
        return {{QStringLiteral("total"), count(s.commandesTotalCount)}, {QStringLiteral("count"), count(s.ventesCreditCount)},
                {QStringLiteral("amount"), money(s.totalCreditVentes)}};
    case Area::clients:
        return {{QStringLiteral("count"), count(s.clientsCreditCount)},
                {QStringLiteral("creditClients"), count(s.clientsWithOrderCreditCount)},
                {QStringLiteral("credit"), money(s.totalClientOrderCredit)}, {QStringLiteral("bon"), money(s.totalBonAchat)},
                {QStringLiteral("solde"), money(s.totalSoldeCompte)}};
    case Area::expenses:
        return {{QStringLiteral("count"), count(s.depensesCount)}, {QStringLiteral("amount"), money(s.totalDepenses)}};
    case Area::caisses:
        return {{QStringLiteral("count"), count(s.caissesCount)}, {QStringLiteral("amount"), money(s.totalCaissesInitial)}};
    }
    // Reached only by a value outside the four areas; the empty parameters then leave the count at
    // 0.
    return {};
}

std::vector<Figure> figures(const CurrencyArchiveSummary& summary, const QString& devise, bool warning) {
    std::vector<Figure> out;
    for (const AreaTexts& a : kAreas) {
        const TrParams params = paramsOf(a.area, summary, devise);
        const QString name = QString::fromLatin1(a.countParam);
        // The deciding count is parsed back from its text parameter: with 12 orders of which 3 are
        // on credit, the orders row names "total", so 12 decides the wording and not 3. A money
        // parameter would not work here, as its formatted text does not parse as a plain integer.
        out.push_back({a.area, QString::fromLatin1(a.icon), QString::fromLatin1(a.warningTitle),
                       CountText::trParams(QString::fromLatin1(warning ? a.warningKey : a.chipKey), name, params.value(name).toLongLong(), params)});
    }
    return out;
}

}  // namespace

QString money(qint64 amount, const QString& devise) {
    // Every ordinary space is replaced, including one between the number and the currency, so a
    // line wrap cannot split the amount.
    return Money::moneyFormat(docdb::Value(amount), devise).replace(QLatin1Char(' '), QChar(0x00A0));
}

std::vector<Figure> chips(const CurrencyArchiveSummary& summary, const QString& devise) { return figures(summary, devise, false); }

std::vector<Figure> warningCards(const CurrencyArchiveSummary& summary, const QString& devise) {
    return figures(summary, devise, true);
}

QString iconOf(Area area) {
    for (const AreaTexts& a : kAreas)
        if (a.area == area) return QString::fromLatin1(a.icon);
    // An area without a table row has an empty icon name.
    return QString();
}

QString createdAtText(const std::optional<docdb::Timestamp>& createdAt) {
    if (!createdAt) return QString(QChar(0x2014));
    // The stored instant is converted first, so the same archive can show a different hour on
    // machines in different time zones. In the pattern "MM" is the month and "mm" the minutes.
    return createdAt->toDateTime().toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

}  // namespace CurrencyArchiveFigures
