// dorvik-djomy-stand-in: the mobile-money provider on loopback, to try a payment by hand.
// Point the back end at it (DORVIK_MOBILE_MONEY_API_HOST=http://127.0.0.1:<port>), give the shop
// (or "app_config/djomy") the same client id and secret, and pay with "Orange Money".
#include "backend/djomy_stand_in/djomy_stand_in.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

// Reads the options, queues the scripted statuses, starts listening and then prints activity until
// stopped. It exits with 2 for missing settings and 1 when the port cannot be opened.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Mobile-money provider stand-in (loopback only)"));
    cli.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port (0: any free one)."), QStringLiteral("n"),
                                  QStringLiteral("0"));
    const QCommandLineOption id(QStringLiteral("client-id"), QStringLiteral("Client id the stand-in accepts."),
                                QStringLiteral("id"));
    const QCommandLineOption domain(QStringLiteral("partner-domain"), QStringLiteral("Partner domain it expects."),
                                    QStringLiteral("host"));
    const QCommandLineOption statuses(QStringLiteral("statuses"),
                                      QStringLiteral("Status answers in turn, comma-separated (a number is an HTTP "
                                                     "error, \"garbage\" a body that is not JSON)."),
                                      QStringLiteral("list"), QStringLiteral("PENDING,PENDING,SUCCESS"));
    cli.addOptions({port, id, domain, statuses});
    cli.process(app);
    // The secret comes from the environment: a command line is visible to every user.
    const QString secret = qEnvironmentVariable("DORVIK_STAND_IN_CLIENT_SECRET");
    if (!cli.isSet(id) || secret.isEmpty() || !cli.isSet(domain)) {
        std::fputs("dorvik-djomy-stand-in: --client-id, --partner-domain and DORVIK_STAND_IN_CLIENT_SECRET are required\n",
                   stderr);
        return 2;
    }
    DjomyStandIn standIn(cli.value(id), secret, cli.value(domain));
    // "PENDING,503,garbage" queues a status word, an HTTP 503 and a body that is not JSON, in that
    // order. The number test comes first, so a numeric entry is never taken as a status word.
    for (const QString& s : cli.value(statuses).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool number = false;
        const int code = s.trimmed().toInt(&number);
        if (number)
            standIn.steps.push_back(DjomyStandIn::Step::error(code));
        else if (s.trimmed() == QLatin1String("garbage"))
            standIn.steps.push_back(DjomyStandIn::Step::notJson());
        else
            standIn.steps.push_back(DjomyStandIn::Step::word(s.trimmed()));
    }
    // Text that is not a number converts to 0, which asks for any free port.
    if (!standIn.listen(quint16(cli.value(port).toUInt()))) {
        std::fputs("dorvik-djomy-stand-in: cannot listen\n", stderr);
        return 1;
    }
    std::printf("mobile-money stand-in at %s\n", qPrintable(standIn.host()));
    // Output to a pipe is buffered, so without the flush a script waiting for this line to learn
    // the chosen port would not see it.
    std::fflush(stdout);
    // No sum of counters is negative, so the first tick always prints a line, even with all counts
    // at zero.
    int seen = -1;
    QTimer report;
    // The captured locals stay alive because main() remains inside app.exec() while the timer
    // runs.
    QObject::connect(&report, &QTimer::timeout, [&] {
        // The counters only grow, so an unchanged sum means no new call. One login, one payment
        // and two status calls give 4, and the next call makes it 5.
        const int now = standIn.authCalls + standIn.paymentCalls + standIn.statusCalls;
        if (now == seen) return;
        seen = now;
        std::printf("auth %d, payments %d, status %d (last: %s)\n", standIn.authCalls, standIn.paymentCalls,
                    standIn.statusCalls, qPrintable(standIn.lastStatusReference));
        std::fflush(stdout);
    });
    // Calls arriving within the same half second share one line, so the output shows running
    // totals rather than one line per request.
    report.start(500);
    // The server and the timer both depend on this event loop; requests are handled only once it
    // runs.
    return app.exec();
}
