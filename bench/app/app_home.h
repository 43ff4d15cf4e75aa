#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// A home of its own for one application process: its data folder and its documents folder
// where the application looks for them under that home.
class AppHome {
public:
    enum class Shop {
        none,      // an empty data folder, as a new install's first start finds it
        fresh,     // a shop with only itself and its owner, signed in
        busy,      // the busy shop's file, signed in, its order back-fill behind it
        busyWalk,  // the busy shop as on the first start after the order back-fill came, the walk ahead
    };
    explicit AppHome(Shop shop);

    QString dataFolder() const { return dir_.path() + QStringLiteral("/data/dorvik"); }
    QProcessEnvironment environment() const;

private:
    QTemporaryDir dir_;
};
