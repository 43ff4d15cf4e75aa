/*
 * Produces what the order screen's report menu offers: sales and stock figures, their printed or
 * exported documents, and a delivery plan texted to the shop's users. Each job reads the orders
 * afresh through fetchOrdersSnapshot, using the page's current filters, then hands them to a
 * worker, a PDF generator or the message builder. Progress and results leave as signals:
 * waitingChanged(true) opens a job, waitingChanged(false) closes it on success and on failure
 * alike, and failed or succeeded carries translated text. The page supplies the filters, shop,
 * user and clock, so little state is kept here. Exceptions thrown while a job runs are caught
 * inside it and turned into a failure signal.
 */
#include "order_management/commande_report_state.h"

#include "catalogue/boutique_queries.h"
#include "catalogue/produit_keys.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "order_management/commande_page_state.h"
#include "orders/client_keys.h"
#include "orders/commande_keys.h"
#include "orders/commande_report_figures.h"
#include "orders/order_list_filter_state.h"
#include "orders/order_list_service.h"
#include "reports/daily_report_pdf.h"
#include "reports/report_worker.h"
#include "reports/stock_history_report_pdf.h"
#include "session/utilisateur_keys.h"

#include <QLoggingCategory>

#include <algorithm>

// The report figures and documents show the user one general failure text, so the exception's own
// words are found only under this logging category.
Q_LOGGING_CATEGORY(lcCommandeReports, "dorvik.order_management.reports")

namespace {
namespace K = CommandeKeys;
using docdb::Map;
using docdb::Value;

// The failure's text as a toast shows it: a leading "Exception: " removed.
QString failureText(const std::exception& e) {
    QString text = QString::fromUtf8(e.what());
    // 11 is the length of "Exception: ". Only one prefix at the very start goes: "Exception:
    // timeout" becomes "timeout", while the same word further inside the text stays.
    if (text.startsWith(QStringLiteral("Exception: "))) text.remove(0, 11);
    return text;
}
QString textOf(const Value& v) { return SalesStatisticsService::scalarText(v); }
// Only a null value gets the "not_defined" wording; any other value is shown as its scalar text.
QString orDefined(const Map& client, const QString& key) {
    const Value v = client.value(key);
    return v.isNull() ? T(QStringLiteral("not_defined")) : textOf(v);
}
}  // namespace

// The page is held by reference and must outlive this object. CommandePageState owns its report
// state and declares it after the filters and the shop, so it is destroyed before them.
CommandeReportState::CommandeReportState(CommandePageState& page, DeliveryPlanSender sms, QObject* parent)
    : QObject(parent), page_(page), sms_(std::move(sms)) {}

// Builds the menu in display order, anew at each call, so a change of user or permissions shows at
// the next one. Five entries are present for everyone. Statistics needs a signed-in user with the
// reports permission, and the return report follows the page's own rule, so the list holds five to
// seven entries.
std::vector<CommandeReportState::Entry> CommandeReportState::actions() const {
    const auto user = page_.user();
    std::vector<Entry> out;
    if (user && user->can(UserAction::consulterLesRapports, page_.device().permissions()))
        out.push_back({Action::statistics, QStringLiteral("trending_up"), QStringLiteral("view_statistics"),
                       QStringLiteral("sales_statistics"), true});
    if (page_.showsRetourDefReport())
        out.push_back({Action::retourDefReport, QStringLiteral("assignment"), QStringLiteral("retour_def_report"),
                       QStringLiteral("retour_def_report_subtitle"), true});
    out.push_back({Action::print, QStringLiteral("print"), QStringLiteral("print"), std::nullopt, false});
    out.push_back({Action::exportPdf, QStringLiteral("picture_as_pdf"), QStringLiteral("export_report_pdf"),
                   QStringLiteral("export_report_pdf_subtitle"), false});
    out.push_back({Action::stockHistory, QStringLiteral("history"), QStringLiteral("view_stock_history"), std::nullopt, true});
    out.push_back({Action::printStockHistory, QStringLiteral("print"), QStringLiteral("print_stock_history"), std::nullopt, false});
    out.push_back({Action::exportStockHistory, QStringLiteral("picture_as_pdf"), QStringLiteral("export_stock_history_pdf"),
                   std::nullopt, false});
    return out;
}

// The label printed on the generated documents. Without a period it is the current day by the
// page's clock, not the system's, so a test that supplies its own clock gets a fixed label.
QString CommandeReportState::periodLabel() const {
    if (const auto period = page_.filters().period())
        return Dates::formatDateRange(QDateTime(period->first, QTime(0, 0)), QDateTime(period->second, QTime(0, 0)));
    return Dates::dateFormat(page_.now().toString(Qt::ISODate));
}

// Always writes two dates, even for one day: a period from 5 to 5 March gives that day on both
// sides of the dash. Without a period both sides are today.
QString CommandeReportState::periodText() const {
    const auto period = page_.filters().period();
    const QDateTime start = period ? QDateTime(period->first, QTime(0, 0)) : page_.now();
    const QDateTime end = period ? QDateTime(period->second, QTime(0, 0)) : page_.now();
    return Dates::formatDateLong(start.toString(Qt::ISODate)) + QStringLiteral(" - ") + Dates::formatDateLong(end.toString(Qt::ISODate));
}

// None without a chosen period. A single-day period is written as one date, and the second date is
// added only when it differs from the first.
std::optional<QString> CommandeReportState::smsConfirmationText() const {
    const auto period = page_.filters().period();
    if (!period) return std::nullopt;
    QString range = Dates::dateFormat(period->first.toString(Qt::ISODate));
    if (period->second != period->first) range += QStringLiteral(" - ") + Dates::dateFormat(period->second.toString(Qt::ISODate));
    return T(QStringLiteral("send_sms_team")) + QLatin1Char(' ') + T(QStringLiteral("date")) + QStringLiteral(": ") + range;
}

// Filtering happens in two steps: the database query built from the filters, then
// matchesClientFilters on each document returned. The result can therefore be shorter than the
// query's, which makes the reserved size an upper bound.
QCoro::Task<SalesStatisticsService::Snapshot> CommandeReportState::fetchOrdersSnapshot() const {
    const OrderListFilterState& filters = page_.filters();
    const docdb::QuerySnapshot snap = co_await OrderListService::query(filters).get();
    SalesStatisticsService::Snapshot out;
    out.reserve(snap.docs().size());
    for (const docdb::DocumentSnapshot& d : snap.docs())
        if (filters.matchesClientFilters(d.data())) out.push_back(d.data());
    co_return out;
}

// Ends the waiting state before announcing the failure. The title is a translation key, but the
// message is emitted as it stands, so callers must translate it first.
void CommandeReportState::fail(const QString& titleKey, const QString& message) {
    emit waitingChanged(false);
    emit failed(T(titleKey), message);
}

// Shared course of the on-screen figures: wait, fetch, compute, return. Compute receives the
// orders by move and must return an awaitable Result. A caller that gets none has nothing more to
// report, since the failure has already been signalled here.
template <typename Result, typename Compute>
QCoro::Task<std::optional<Result>> CommandeReportState::computeShown(Compute compute) {
    emit waitingChanged(true);
    try {
        SalesStatisticsService::Snapshot orders = co_await fetchOrdersSnapshot();
        Result result = co_await compute(std::move(orders), page_.filters().includeOpenRestaurantOrders());
        emit waitingChanged(false);
        co_return result;
    } catch (const std::exception& e) {
        qCWarning(lcCommandeReports) << "report figures failed:" << e.what();
    }
    // Reached only after an exception, because the success path returns inside the try. Thus
    // waitingChanged(false) is emitted once on either path.
    fail(QStringLiteral("error"), T(QStringLiteral("export_report_failed")));
    co_return std::nullopt;
}

QCoro::Task<std::optional<SalesStatisticsResult>> CommandeReportState::statistics() {
    return computeShown<SalesStatisticsResult>(&ReportWorker::salesStatistics);
}

QCoro::Task<std::optional<StockHistoryResult>> CommandeReportState::stockHistory() {
    return computeShown<StockHistoryResult>(&ReportWorker::stockHistory);
}

// The counterpart of computeShown for documents, where the generator delivers the output and
// nothing is returned. The generator is taken by value so that it lives in the coroutine's frame
// and is still there once the orders arrive.
template <typename Generate>
QCoro::Task<void> CommandeReportState::generateShown(Generate generate) {
    emit waitingChanged(true);
    try {
        SalesStatisticsService::Snapshot orders = co_await fetchOrdersSnapshot();
        co_await generate(periodLabel(), page_.filters().includeOpenRestaurantOrders(), page_.shop(), std::move(orders));
        emit waitingChanged(false);
        co_return;
    } catch (const std::exception& e) {
        qCWarning(lcCommandeReports) << "report document failed:" << e.what();
    }
    fail(QStringLiteral("error"), T(QStringLiteral("export_report_failed")));
}

QCoro::Task<void> CommandeReportState::generateOrdersReport(bool download) {
    // The lambda only adapts the argument order and adds the download flag, which tells printing
    // and exporting apart; waiting and failures are left to generateShown.
    co_await generateShown([download](QString label, bool open, Boutique shop, SalesStatisticsService::Snapshot orders) {
        return DailyReportPdf::generate(std::move(label), download, open, std::move(shop), std::move(orders));
    });
}

QCoro::Task<void> CommandeReportState::generateStockHistory(bool download) {
    co_await generateShown([download](QString label, bool open, Boutique shop, SalesStatisticsService::Snapshot orders) {
        return StockHistoryReportPdf::generate(std::move(label), download, open, std::move(shop), std::move(orders));
    });
}

// Builds one order's part of the delivery message and counts its articles. Returns none when the
// order cannot be parsed, its date cannot be read or one of its lines is not a map; the caller
// then leaves that order's text out and goes on with the others.
std::optional<CommandeReportState::DeliveryBlock> CommandeReportState::deliveryBlock(const QString& id, const Map& order,
                                                                                     const QString& devise,
                                                                                     const platform::Clock& clock) {
    Commande c;
    try {
        c = Commande::fromJson(id, order, clock);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const auto date = SalesStatisticsService::readOrderDate(order.value(K::dateCommande));
    if (!date) return std::nullopt;
    const Map client = c.client.value_or(Map());
    const Value numero = order.value(K::numeroCommande);
    const auto money = [&](qint64 v) { return Money::moneyFormat(Value(v), devise); };

    DeliveryBlock block;
    QStringList lines;
    for (const Value& lv : c.lignes) {
        if (!lv.isMap()) return std::nullopt;
        const Map& line = lv.toMap();
        const Map produit = line.value(K::produit).toMap();
        const Value send = produit.value(ProduitKeys::sendSms);
        // Only an explicit false hides a product. When the flag is missing or not a boolean, the
        // line is still listed.
        if (send.isBool() && !send.toBool()) continue;
        const Value q = line.value(K::quantite);
        const qint64 quantite = q.isNumber() ? q.toInt() : 0;
        // Counted after the check above, so hidden lines add nothing: lines of 2 and 3 with a
        // hidden line of 4 give 5 articles.
        if (q.isNumber()) block.articles += quantite;
        const Value nom = produit.value(ProduitKeys::nom);
        QString text = (nom.isNull() ? T(QStringLiteral("unknown_product")) : textOf(nom)) + QStringLiteral(" x") +
                       (q.isNumber() ? CommandeReportFigures::quantityText(q.toDouble()) : QStringLiteral("0"));
        const Value withPrice = produit.value(ProduitKeys::includePrice);
        // The price appears only when the product asks for it with an explicit true. It is the
        // line's amount, not the unit price, and the cast drops any fraction: 2.5 at 333 is 832.5,
        // shown as 832. A sale price that cannot be read as a whole number counts as 0.
        if (withPrice.isBool() && withPrice.toBool())
            text += QStringLiteral(" (") + money(qint64(q.toDouble() * double(SalesStatisticsService::wholeNumber(produit.value(ProduitKeys::prixVente)).value_or(0)))) +
                    QLatin1Char(')');
        lines << text;
    }
    QString text = QStringLiteral("COMMANDE #") + (numero.isNull() ? SalesStatisticsService::notAvailable : textOf(numero)) +
                   QStringLiteral("\nDestinataire: ") + orDefined(client, ClientKeys::nomDestinataire).toUpper() +
                   QStringLiteral("\nTelephone: ") + orDefined(client, ClientKeys::telephoneDestinataire) +
                   QStringLiteral("\nAdresse: ") + orDefined(client, ClientKeys::adresse) + QStringLiteral("\nLivraison: ") +
                   date->toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ") + date->toString(QStringLiteral("HH:mm")) +
                   QStringLiteral("\nArticles:\n• ") + lines.join(QStringLiteral("\n• ")) + QStringLiteral("\nTotal: ") +
                   money(c.montantTotal) + QLatin1Char('\n');
    // The credit line appears from 1 upwards, so a settled order ends at its total. The trim below
    // then removes the newline left after that total.
    if (c.credit >= 1) text += QStringLiteral("Credit: ") + money(c.credit);
    block.text = text.trimmed();
    return block;
}

// Texts the undelivered orders of the filtered period to the shop's users as one message. The
// checks run in order, each ending the job with its own text: no phone number, no orders, nothing
// left to deliver, no usable order text. Nothing is sent before all four have passed.
QCoro::Task<void> CommandeReportState::sendCommandesSms() {
    emit waitingChanged(true);
    // A copy, so the name and currency used in the message stay the same across the waits that
    // follow.
    const Boutique shop = page_.shop();
    try {
        const docdb::QuerySnapshot users = co_await BoutiqueQueries::getUtilisateurs(page_.device().db, shop.id).get();
        QStringList phones;
        for (const docdb::DocumentSnapshot& u : users.docs()) {
            const QString phone = textOf(u.data().value(UtilisateurKeys::telephone));
            if (!phone.isEmpty()) phones << phone;
        }
        if (phones.isEmpty()) {
            fail(QStringLiteral("sms_error"), T(QStringLiteral("no_phone_found_users")));
            co_return;
        }
        const SalesStatisticsService::Snapshot orders = co_await fetchOrdersSnapshot();
        if (orders.empty()) {
            fail(QStringLiteral("no_orders"), T(QStringLiteral("no_orders_found_period")));
            co_return;
        }
        struct Dated {
            QDateTime at;
            const Map* order;
        };
        // The entries point into the orders snapshot, which must stay unchanged and alive until
        // the blocks are built; it is const and lives to the end of the try.
        std::vector<Dated> pending;
        for (const Map& o : orders) {
            const auto at = SalesStatisticsService::readOrderDate(o.value(K::dateCommande));
            const Value status = o.value(K::status);
            // Kept only with a readable date and a status that is explicitly false. An order whose
            // status is missing or not a boolean is not treated as pending.
            if (at && status.isBool() && !status.toBool()) pending.push_back({*at, &o});
        }
        // Earliest first, as the message lists them. The stable sort keeps orders with the same
        // date and time in the order the query gave them.
        std::stable_sort(pending.begin(), pending.end(), [](const Dated& a, const Dated& b) { return a.at < b.at; });
        const int n = int(pending.size());
        // Orders exist but none is pending: this is reported as a success, unlike the empty period
        // above, and no message goes out.
        if (n == 0) {
            emit waitingChanged(false);
            emit succeeded(T(QStringLiteral("deliveries_completed")), T(QStringLiteral("all_orders_delivered")));
            co_return;
        }
        QStringList blocks;
        qint64 articles = 0;
        for (const Dated& d : pending) {
            const Value id = d.order->value(K::id);
            if (const auto block = deliveryBlock(textOf(id), *d.order, shop.devise, page_.clock())) {
                blocks << block->text;
                articles += block->articles;
            }
        }
        if (blocks.isEmpty()) {
            fail(QStringLiteral("generation_error"), T(QStringLiteral("no_valid_messages")));
            co_return;
        }
        // These counts serve twice: in the message's summary and, with the number of recipients
        // added, in the confirmation shown after sending.
        const TrParams counted{{QStringLiteral("orders"), CountText::tr(QStringLiteral("delivery_plan_orders"), n)},
                               {QStringLiteral("articles"), CountText::tr(QStringLiteral("delivery_plan_articles"), articles)}};
        const QString summary = trParams(QStringLiteral("orders_articles"), counted);
        QString message = T(QStringLiteral("delivery_plan")) + QStringLiteral(" - ") + shop.nom.toUpper() + QLatin1Char('\n') +
                          T(QStringLiteral("period")) + QLatin1Char(' ') + periodText() + QLatin1Char('\n') +
                          T(QStringLiteral("summary")) + QLatin1Char(' ') + summary + QStringLiteral("\n\n") +
                          blocks.join(QStringLiteral("\n\n")) + QStringLiteral("\n\n");
        for (const char* key : {"priorities", "deliver_chronological", "verify_addresses_phones", "confirm_reception", "report_problems"})
            message += T(QString::fromLatin1(key)) + QLatin1Char('\n');
        message += QLatin1Char('\n') + T(QStringLiteral("good_delivery"));
        const SmsSendResult sent = co_await sms_(phones, message.trimmed(), shop);
        // A refusal reported by the sender is thrown so that it takes the same path as any other
        // exception and its reason reaches the toast.
        if (!sent.sent) throw std::runtime_error(sent.error.toStdString());
        TrParams sentTo = counted;
        sentTo.insert(QStringLiteral("recipients"), CountText::tr(QStringLiteral("sms_recipients"), phones.size()));
        const QString done = trParams(QStringLiteral("sms_sent_success"), sentTo);
        emit waitingChanged(false);
        emit succeeded(T(QStringLiteral("sms_sent")), done);
        co_return;
    } catch (const std::exception& e) {
        QString text = T(QStringLiteral("error_sending_sms"));
        const QString reason = failureText(e);
        // The shared text may carry no place for the reason: it then follows it.
        if (text.contains(QStringLiteral("{error}"))) text.replace(QStringLiteral("{error}"), reason);
        else if (!reason.isEmpty()) text += QStringLiteral(" : ") + reason;
        fail(QStringLiteral("sms_error_title"), text);
    }
}
