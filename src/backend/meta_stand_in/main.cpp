// dorvik-meta-stand-in: the Meta Graph API and login dialog on loopback, to try a Facebook
// connection or a post by hand. Point the back end at it (DORVIK_META_GRAPH_API_HOST and
// DORVIK_META_LOGIN_DIALOG_HOST = the address it prints), with the same app id and
// DORVIK_META_APP_SECRET; one page "page-1" with an Instagram account is offered.
#include "backend/meta_stand_in/meta_stand_in.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Meta Graph API stand-in (loopback only)"));
    cli.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port (0: any free one)."), QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption id(QStringLiteral("app-id"), QStringLiteral("Meta app id the stand-in accepts."), QStringLiteral("id"));
    const QCommandLineOption deny(QStringLiteral("deny-login"), QStringLiteral("The user refuses the login."));
    cli.addOptions({port, id, deny});
    cli.process(app);
    // The secret comes from the environment: a command line is visible to every user.
    const QString secret = qEnvironmentVariable("DORVIK_META_APP_SECRET");
    if (!cli.isSet(id) || secret.isEmpty()) {
        std::fputs("dorvik-meta-stand-in: --app-id and DORVIK_META_APP_SECRET are required\n", stderr);
        return 2;
    }
    MetaStandIn standIn(cli.value(id), secret);
    standIn.denyLogin = cli.isSet(deny);
    standIn.pages.push_back({QStringLiteral("page-1"), QStringLiteral("Boutique Awa"), QStringLiteral("page-token-1"),
                             QStringLiteral("ig-1"), QStringLiteral("boutique.awa")});
    if (!standIn.listen(quint16(cli.value(port).toUInt()))) {
        std::fputs("dorvik-meta-stand-in: cannot listen\n", stderr);
        return 1;
    }
    std::printf("Meta stand-in at %s\n", qPrintable(standIn.host()));
    std::fflush(stdout);
    std::size_t reported = 0;
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        for (; reported < standIn.seen.size(); ++reported)
            std::printf("%s %s\n", qPrintable(standIn.seen[reported].method), qPrintable(standIn.seen[reported].path));
        std::fflush(stdout);
    });
    report.start(500);
    return app.exec();
}
