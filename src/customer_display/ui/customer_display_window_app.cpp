#include "customer_display/ui/customer_display_window_app.h"

#include "foundation/app_translations.h"
#include "ui/theme.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

CustomerDisplayWindowApp::CustomerDisplayWindowApp(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QString::fromUtf8("Écran client"));
    setObjectName(QStringLiteral("customerDisplay"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Theme::mist);
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    auto* brand = new QLabel(QStringLiteral("Dorvik"), this);
    brand->setAlignment(Qt::AlignCenter);
    Theme::setText(brand, Theme::tokens().type.poster, 800, Theme::Tone::brand);
    auto* welcome = new QLabel(AppTranslations::tr(QStringLiteral("customer_display_welcome")), this);
    welcome->setAlignment(Qt::AlignCenter);
    Theme::setText(welcome, Theme::tokens().type.banner, 600, Theme::Tone::none);
    Theme::setTextColor(welcome, Theme::charcoal);
    layout->addWidget(brand);
    layout->addWidget(welcome);
    layout->addStretch(1);
}

QScreen* CustomerDisplayWindowApp::targetScreen(const std::optional<QString>& displayId) {
    const auto screens = QGuiApplication::screens();
    if (displayId) {
        for (QScreen* s : screens)
            if (s->name() == *displayId) return s;
    }
    if (screens.size() > 1) {
        for (QScreen* s : screens)
            if (s != QGuiApplication::primaryScreen()) return s;
    }
    return QGuiApplication::primaryScreen();
}

void CustomerDisplayWindowApp::prepareStandalone(const std::optional<QString>& displayId) {
    displayId_ = displayId.value_or(QString());
    if (QScreen* screen = targetScreen(displayId)) {
        if (isFullScreen()) showNormal();
        setScreen(screen);
        setGeometry(screen->availableGeometry());
    }
    show();
}
