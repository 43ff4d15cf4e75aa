/*
 * Seeds a shared shop and runs a server and simulated tills on it as separate processes.
 * SharedShop comes first: it commits the documents and signs the tokens that the tills carry.
 * startServer then receives the shop's folder and the chosen ports, and startTill the API port
 * with its enterprise's token and ids. Their standard output stays readable, so waitForLine can
 * follow what they report, and sold gives the totals to compare the database with.
 */
#include "support/till_processes.h"

#include "platform/deployment_settings.h"
#include "platform/id_token.h"
#include "platform/local_auth_admin.h"
#include "test_util.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QRandomGenerator>
#include <QTcpServer>

#include <sodium.h>

#include <algorithm>

using namespace docdb;

namespace tillprocs {

// Below the kernel's ephemeral range (from 32768): a port the system hands out itself can go to
// any outgoing connection between the probe and the server's bind, which made restarts flaky.
quint16 freePort() {
    // Candidates run from 20000 to 31999, as bounded(12000) stops at 11999. The probe closes when
    // it goes out of scope, which frees the port for the server to bind.
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto candidate = quint16(20000 + QRandomGenerator::global()->bounded(12000));
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, candidate)) return candidate;
    }
    // After 200 occupied candidates the system picks the port, whatever its range.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool waitForLine(QProcess& p, const QByteArray& want, int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        // Complete lines already buffered are read before the state is looked at, so the last
        // words of a process that has exited still count. Lines ahead of the wanted one are
        // consumed, and a later call will not see them.
        while (p.canReadLine())
            if (p.readLine().trimmed() == want) return true;
        if (p.state() == QProcess::NotRunning) return false;
        // Short waits, so that the deadline and the process state are looked at again about every
        // 100 ms.
        p.waitForReadyRead(100);
    }
    return false;
}

SharedShop::SharedShop(LocalClient& store, const QString& dataFolder, const QStringList& caisses, qint64 stock,
                       platform::Clock& clock, int enterpriseCount)
    : folder(dataFolder) {
    platform::LocalAuthAdmin::Options o;
    o.folder = folder;
    o.opsLimit = crypto_pwhash_argon2id_OPSLIMIT_MIN;
    o.memLimit = crypto_pwhash_argon2id_MEMLIMIT_MIN;
    platform::LocalAuthAdmin accounts(o, clock);
    const auto signer = platform::IdTokenSigner::fromSettingsOrFolder(platform::DeploymentSettings(), folder, clock);
    std::vector<Write> seed;
    // At least one enterprise even for a count of 0: front() below and the modulo in
    // enterpriseOfCaisse both need a non-empty list.
    for (int k = 0; k < std::max(1, enterpriseCount); ++k) {
        // The first keeps the names the single-shop tests know.
        Enterprise e;
        e.id = QStringLiteral("E%1").arg(k + 1);
        e.shop = QStringLiteral("S%1").arg(k + 1);
        // For k = 1 the ids are p1-E2, p2-E2 and p3-E2, so no two enterprises write the same
        // product document.
        for (const char* p : {"p1", "p2", "p3"}) e.products << (k == 0 ? QString::fromLatin1(p) : QStringLiteral("%1-%2").arg(p, e.id));
        const QString email = k == 0 ? QStringLiteral("caisse@dorvik.test") : QStringLiteral("caisse-%1@dorvik.test").arg(e.id.toLower());
        const platform::AuthUser user = accounts.createAccount(email, "secret-1");
        e.token = signer.sign(user);
        const Map ent{{"id", e.id}}, shop{{"id", e.shop}};
        seed.push_back(Write{Write::Kind::Set, "utilisateurs/" + user.uid, Map{{"nom", "Caissier"}, {"entreprise", ent}}, {}});
        seed.push_back(Write{Write::Kind::Set, "entreprises/" + e.id, Map{{"nom", "Entreprise"}}, {}});
        seed.push_back(Write{Write::Kind::Set, "boutiques/" + e.shop, Map{{"nom", "Boutique"}, {"entreprise", ent}}, {}});
        // A product names its shop only through its category, which is embedded in the document.
        for (const QString& p : e.products)
            seed.push_back(Write{Write::Kind::Set, "produits/" + p, Map{{"stock", stock}, {"categorie", Map{{"boutique", shop}}}}, {}});
        enterprises.push_back(std::move(e));
    }
    token = enterprises.front().token;
    // Runs once the enterprises are complete, as it looks them up by index: with two of them, cash
    // sessions 0 and 2 go to S1, and 1 to S2.
    for (int i = 0; i < caisses.size(); ++i)
        seed.push_back(Write{Write::Kind::Set, "caisses/" + caisses[i],
                             Map{{"boutique", Map{{"id", enterpriseOfCaisse(i).shop}}}, {"total_ventes", 0}, {"nombre_ventes", 0}}, {}});
    // One commit holds the whole seed and is awaited, so a process started after the constructor
    // finds everything.
    await(store.commit(seed, QString()));
}

bool startServer(QProcess& process, const store::PgSettings& pg, const SharedShop& shop, quint16 apiPort, quint16 feedPort,
                 const QProcessEnvironment& extra) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DORVIK_SERVER_DATABASE", pg.conninfo);
    env.insert("DORVIK_SERVER_SCHEMA", pg.schema);
    env.insert("DORVIK_SERVER_LISTEN", "127.0.0.1");
    env.insert("DORVIK_SERVER_PORT", QString::number(apiPort));
    env.insert("DORVIK_SERVER_FEED_PORT", QString::number(feedPort));
    // Set explicitly so that a configuration named in the inherited environment is not picked up.
    env.insert("DORVIK_CONFIG", QDir(shop.folder).filePath("none.ini"));
    // Inserted last: a variable in extra replaces the one set above.
    env.insert(extra);
    process.setProcessEnvironment(env);
    // The child's errors go straight to the test's own error output; only its standard output is
    // kept for reading.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(DORVIK_SERVER_EXE), {"--data", shop.folder});
    // Started here means that something was printed within 30 s. What it was is not looked at and
    // stays buffered for waitForLine.
    return process.waitForStarted() && process.waitForReadyRead(30'000);
}

bool startTill(QProcess& process, const SharedShop& shop, const Till& till) {
    // at() throws on an index outside the shop's enterprises, before any process is started.
    const SharedShop::Enterprise& e = shop.enterprises.at(size_t(till.enterprise));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DORVIK_TILL_TOKEN", e.token);
    if (till.dieAfterApplied) env.insert("DORVIK_TILL_DIE_AFTER_APPLIED", "1");
    if (!till.watch.isEmpty()) env.insert("DORVIK_TILL_WATCH", till.watch);
    if (till.timed) env.insert("DORVIK_TILL_TIMED", "1");
    if (till.pauseMs > 0) env.insert("DORVIK_TILL_PAUSE_MS", QString::number(till.pauseMs));
    if (till.slotAtFirstSale) env.insert("DORVIK_TILL_SLOT_AT_SALE", "1");
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(DORVIK_TILL_SIM_EXE),
                  {QStringLiteral("http://%1:%2/").arg(till.serverHost).arg(till.serverPort), QDir(shop.folder).filePath(till.name + ".sqlite"),
                   till.name, e.id, e.shop, till.caisse, e.products.join(QLatin1Char(','))});
    // True once the process runs, with no wait for output as in startServer; the caller follows it
    // with waitForLine.
    return process.waitForStarted();
}

// Adds to qty and amount without clearing them, so the sales of several tills can be summed by
// repeated calls. Sale i sells 1 + i % 3 units at 1000 each: 4 sales give p1 2 units (1 + 1), p2
// 2, p3 3, and an amount of 7000. The product ids are those of the first enterprise.
void sold(int sales, std::map<QString, qint64>& qty, qint64& amount) {
    const QStringList products{"p1", "p2", "p3"};
    for (int i = 0; i < sales; ++i) {
        qty[products[i % 3]] += 1 + i % 3;
        amount += 1000 * (1 + i % 3);
    }
}

}  // namespace tillprocs
