// Another process writing the shared folder named by the deployment (DORVIK_SHARED_FOLDER):
//   race <name> <count>  writes a long and a short JSON object in turn, count times;
//   once <name> <text>   waits 300 ms, writes the text and prints the time of the write in ms.
#include "platform/deployment_settings.h"
#include "platform/dorvik_shared_storage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) return 2;
    platform::DeploymentSettings settings;
    settings.load();
    const auto storage = platform::DorvikSharedStorage::fromSettings(settings);
    const QString name = args.at(2);
    if (args.at(1) == QLatin1String("race")) {
        const int count = args.at(3).toInt();
        const docdb::Value longer(docdb::Map{{"mode", "cart"}, {"filler", QString(4000, QLatin1Char('x'))}});
        const docdb::Value shorter(docdb::Map{{"mode", "idle"}});
        for (int i = 0; i < count; ++i) storage.writeSync(name, i % 2 ? shorter : longer);
        return 0;
    }
    if (args.at(1) == QLatin1String("once")) {
        QThread::msleep(300);
        storage.writeSync(name, docdb::Value(args.at(3)));
        std::printf("%lld\n", QDateTime::currentMSecsSinceEpoch());
        return 0;
    }
    return 2;
}
