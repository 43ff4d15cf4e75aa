// The application started as its executable starts it, saying on its standard output when its
// main window is first painted, then leaving as a closed window does. "bare" paints a plain Qt
// window instead: what any window's start costs on this machine.
#include "app/app_entry.h"
#include "app/app_services.h"
#include "app/dorvik_pos.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Tells once a widget of the watched window has painted, after that frame is done.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(std::function<QWidget*()> window) : window_(std::move(window)) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (told_ || e->type() != QEvent::Paint) return false;
        auto* w = qobject_cast<QWidget*>(o);
        QWidget* watched = window_();
        if (!w || !watched || w->window() != watched) return false;
        told_ = true;
        QTimer::singleShot(0, [] {
            std::fputs("painted\n", stdout);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
        return false;
    }

private:
    std::function<QWidget*()> window_;
    bool told_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "bare") {
        QLabel window(QStringLiteral("Dorvik"));
        FirstPaint told([&window] { return &window; });
        app.installEventFilter(&told);
        window.showMaximized();
        return app.exec();
    }
    nameApplication();
    QApplication::setQuitOnLastWindowClosed(true);
    FirstPaint told([] { return static_cast<QWidget*>(mainPosWindow()); });
    app.installEventFilter(&told);
    auto* services = new AppServices(embeddedProfile());
    services->windows().install(app);
    auto start = dorvikMain(*services, {});
    const int code = app.exec();
    services->closeStoreForExit();
    return code;
}
