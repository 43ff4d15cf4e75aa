/*
 * Sums up one cashier's day and sends it as a text message. send() checks the recipient's phone
 * and the shop's settings first, then has figures() gather the orders, the cash balance and the
 * expenses, message() turn them into text and the injected sender_ deliver it. An exception on the
 * way becomes a failed outcome with a translated title, while an expense list that cannot be read
 * only counts as 0.
 */
#include "profile/sms_report_service.h"

#include "cash/caisse.h"
#include "expenses/depense.h"
#include "expenses/depense_keys.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "orders/commande.h"
#include "roles/permission_labels.h"
#include "session/sms_message.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSmsReport, "dorvik.profile.smsreport")

namespace {


// Absent, empty and spaces-only all count as blank.
bool blank(const std::optional<QString>& text) { return !text || text->trimmed().isEmpty(); }

SmsReportOutcome failure(const QString& message, const QString& title) { return {false, message, title}; }
}  // namespace

QDate SmsReportService::lastDay() const { return device_.now().date(); }
// Counting both ends that is 31 days: on 31 March the range begins on 1 March.
QDate SmsReportService::firstDay() const { return lastDay().addDays(-30); }

QCoro::Task<std::vector<Utilisateur>> SmsReportService::recipients(Boutique shop) const {
    const docdb::QuerySnapshot snap = co_await Utilisateur::paginate(device_.db, shop).get();
    std::vector<Utilisateur> out;
    for (const docdb::DocumentSnapshot& d : snap.docs()) {
        // The try is inside the loop, so a malformed document is logged and left out while the
        // others stay in the list.
        try {
            out.push_back(Utilisateur::fromJson(d.id(), d.data()));
        } catch (const std::exception& e) {
            qCWarning(lcSmsReport) << "a user of the shop could not be read:" << e.what();
        }
    }
    co_return out;
}

QString SmsReportService::recipientLabel(const Utilisateur& user) {
    // A user without a role keeps the brackets, with nothing between them.
    return user.nom + QStringLiteral(" (") + (user.role ? PermissionLabels::role(*user.role) : QString()) + QLatin1Char(')');
}

QString SmsReportService::message(const QString& shopName, const QString& cashier, QDate day, const QString& devise,
                                  const SmsReportFigures& f) {
    const auto money = [&](qint64 amount) { return Money::moneyFormat(docdb::Value(amount), devise); };
    // The wording is fixed French, whatever the application's language, and the two empty entries
    // become blank lines once joined.
    return QStringList{
        QStringLiteral("RAPPORT DE VENTE - ") + shopName,
        QStringLiteral("Date: ") + day.toString(QStringLiteral("dd/MM/yyyy")),
        QStringLiteral("Caissier: ") + cashier,
        QString(),
        QStringLiteral("RESUME:"),
        QStringLiteral("• Total ventes: ") + money(f.ventes),
        QStringLiteral("• Total remises: ") + money(f.remises),
        QStringLiteral("• Total credit: ") + money(f.credit),
        QStringLiteral("• Nombre de transactions: ") + QString::number(f.transactions),
        QString(),
        QStringLiteral("CAISSE:"),
        QStringLiteral("• Solde caisse: ") + money(f.soldeCaisse),
        QStringLiteral("• Total depenses: ") + money(f.depenses),
    }
        .join(QLatin1Char('\n'));
}

QCoro::Task<qint64> SmsReportService::depenses(Boutique shop, QDate day, QString userId) const {
    DepenseFilters filters;
    filters.caissier = userId;
    qint64 total = 0;
    try {
        const std::pair<QDate, QDate> range{day, day};
        const docdb::QuerySnapshot snap = co_await Depense::paginate(device_.db, shop.id, range, filters).get();
        for (const docdb::DocumentSnapshot& d : snap.docs()) {
            const docdb::Value annulee = d.data().value(DepenseKeys::annulee);
            // Skipped before the amount is looked at, so a cancelled expense can neither add to
            // the total nor void it. Expenses of 500, 200 cancelled and 300 give 800.
            if (annulee.isBool() && annulee.toBool()) continue;
            // An expense with no amount adds nothing; it does not void the total as an amount of
            // the wrong type does below.
            if (!d.data().contains(DepenseKeys::montant)) continue;
            const docdb::Value montant = d.data().value(DepenseKeys::montant);
            // A stored amount that is no whole number leaves the line at 0 rather than guessed.
            if (!montant.isInt()) co_return 0;
            total += montant.toInt();
        }
    } catch (const std::exception& e) {
        qCWarning(lcSmsReport) << "the day's expenses could not be read:" << e.what();
        // The failure ends here, so the report still goes out with 0; one in reading the orders or
        // the balance reaches send() and stops it.
        co_return 0;
    }
    co_return total;
}

QCoro::Task<std::optional<SmsReportFigures>> SmsReportService::figures(Boutique shop, QDate day) const {
    const QList<Commande> orders = co_await Commande::getByCaissier(device_.db, device_.clock, device_.user(), shop, day);
    // A day without orders ends before the balance and the expenses are read; send() words the
    // empty result as no sales.
    if (orders.isEmpty()) co_return std::nullopt;
    SmsReportFigures f;
    f.transactions = int(orders.size());
    // Plain sums in stored units: two orders paid 1000 and 500, the second with 200 on credit,
    // give ventes 1500 and credit 200.
    for (const Commande& c : orders) {
        f.ventes += c.montantPayer;
        f.remises += c.reduction;
        f.credit += c.credit;
    }
    f.soldeCaisse = co_await Caisse::getTotalTransactions(shop, QDateTime(day, QTime(12, 0)), device_);
    // Set apart from a conditional expression: its temporary is destroyed twice in a coroutine here.
    std::optional<Utilisateur> user;
    if (device_.user) user = device_.user();
    QString userId;
    if (user) userId = user->id;
    f.depenses = co_await depenses(shop, day, userId);
    co_return f;
}

QCoro::Task<SmsReportOutcome> SmsReportService::send(Utilisateur recipient, QDate day, Boutique shop) const {
    // Checked before anything is read; the dereference of telephone further down relies on it.
    if (blank(recipient.telephone)) co_return failure(::tr(QStringLiteral("admin_no_phone")), ::tr(QStringLiteral("error")));
    // The device's copy of a shop holds no token: the back end checks that one.
    if (blank(shop.sid) || blank(shop.senderName)) co_return failure(::tr(QStringLiteral("shop_not_configured_sms")), ::tr(QStringLiteral("missing_configuration")));
    try {
        const std::optional<SmsReportFigures> f = co_await figures(shop, day);
        if (!f) co_return failure(::tr(QStringLiteral("no_sales_found_date")), ::tr(QStringLiteral("information")));
        // Set apart from a conditional expression: its temporary is destroyed twice in a coroutine here.
    std::optional<Utilisateur> user;
    if (device_.user) user = device_.user();
        QString cashier;
        if (user) cashier = user->nom;
        const QString text = message(shop.nom, cashier, day, shop.devise, *f);
        const SmsSendResult r = co_await sender_(*recipient.telephone, text, shop);
        // Tested before sent, so that this code gets the message about configuration and not the
        // general sending error.
        if (r.code == QLatin1String("shop_not_configured_sms"))
            co_return failure(::tr(QStringLiteral("shop_not_configured_sms")), ::tr(QStringLiteral("missing_configuration")));
        if (!r.sent) co_return failure(::tr(QStringLiteral("error_sending_sms")) + QStringLiteral(": ") + r.error, ::tr(QStringLiteral("error")));
        co_return SmsReportOutcome{true, ::tr(QStringLiteral("report_sent_successfully")).replace(QStringLiteral("{admin}"), recipient.nom),
                                   ::tr(QStringLiteral("sms_sent"))};
    } catch (const dorvik::Error& e) {
        // Worded from the error's translation key; the handler after it has only the raw what()
        // text to show.
        co_return failure(::tr(QStringLiteral("error_sending_sms")) + QStringLiteral(": ") + AppTranslations::tr(e.translationKey()), ::tr(QStringLiteral("error")));
    } catch (const std::exception& e) {
        co_return failure(::tr(QStringLiteral("error_sending_sms")) + QStringLiteral(": ") + QString::fromUtf8(e.what()), ::tr(QStringLiteral("error")));
    }
}
