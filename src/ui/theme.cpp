#include <algorithm>
#include <vector>
#include "ui/theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#ifndef DORVIK_SOURCE_DIR
#define DORVIK_SOURCE_DIR ""
#endif

// The kit's images live in a resource of this static library, which must be registered.
static void initKitResources() { Q_INIT_RESOURCE(ui_assets); }

namespace Theme {

namespace {
struct Fonts {
    bool loaded = false;
    QString family;
    QString icons;
};
Fonts& fonts() {
    static Fonts f;
    return f;
}

QStringList fontDirs() {
    QStringList dirs;
    const QString env = qEnvironmentVariable("DORVIK_FONT_DIR");
    if (!env.isEmpty()) dirs << env;
    const QString app = QCoreApplication::applicationDirPath();
    dirs << app + QStringLiteral("/fonts") << app + QStringLiteral("/../fonts");
    const QString src = QString::fromUtf8(DORVIK_SOURCE_DIR);
    if (!src.isEmpty())
        dirs << src + QStringLiteral("/assets/fonts") << src + QStringLiteral("/third_party/fonts/nunito");
    return dirs;
}

void loadFonts() {
    Fonts& f = fonts();
    if (f.loaded) return;
    f.loaded = true;
    for (const QString& d : fontDirs()) {
        const QDir dir(d);
        for (const QString& file : dir.entryList({QStringLiteral("*unito*.ttf")}, QDir::Files)) {
            const int id = QFontDatabase::addApplicationFont(dir.filePath(file));
            if (id >= 0 && f.family.isEmpty()) f.family = QFontDatabase::applicationFontFamilies(id).value(0);
        }
        if (!f.family.isEmpty()) break;
    }
    if (f.family.isEmpty()) f.family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    const QStringList iconFiles = {
        QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"),
        QCoreApplication::applicationDirPath() + QStringLiteral("/fonts/MaterialIcons-Regular.ttf"),
    };
    for (const QString& file : iconFiles) {
        const int id = QFontDatabase::addApplicationFont(file);
        if (id >= 0) {
            f.icons = QFontDatabase::applicationFontFamilies(id).value(0);
            break;
        }
    }
}
}  // namespace

QColor alpha(const QColor& c, double opacity) {
    QColor o = c;
    o.setAlphaF(float(qBound(0.0, opacity, 1.0) * c.alphaF()));
    return o;
}

QString css(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QString sheet(QString styleSheet) {
    // Longest names first, so "@brandDark" is never read as "@brand" followed by "Dark".
    static const std::vector<std::pair<QString, QColor>> names = [] {
        std::vector<std::pair<QString, QColor>> v{
            {"brand", brand},         {"brandDark", brandDark},       {"darkText", darkText},
            {"slate", slate},         {"border", border},             {"paleField", paleField},
            {"pageBackground", pageBackground}, {"errorRed", errorRed}, {"successGreen", successGreen},
            {"softRed", softRed},     {"orange", orange},             {"grey", grey},
            {"greyLight", greyLight}, {"closeGrey", closeGrey},       {"nearBlack", nearBlack},
            {"mutedText", mutedText}, {"slateDark", slateDark},       {"warningText", warningText},
            {"pressedField", pressedField}, {"divider", divider},     {"stackBackdrop", stackBackdrop},
        };
        std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
        return v;
    }();
    for (const auto& [name, colour] : names)
        styleSheet.replace(QLatin1Char('@') + name, colour.name(QColor::HexRgb));
    return styleSheet;
}

QString family() {
    loadFonts();
    return fonts().family;
}
bool nunitoLoaded() { return family().contains(QStringLiteral("Nunito"), Qt::CaseInsensitive); }
QString iconFamily() {
    loadFonts();
    return fonts().icons;
}

QFont font(int pixelSize, int weight) {
    QFont f(family());
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(qBound(100, weight, 900)));
    return f;
}

void setLook(QWidget* w, const char* look) {
    w->setProperty("look", QString::fromLatin1(look));
    w->style()->unpolish(w);
    w->style()->polish(w);
}

QString styleSheet() {
    // Colours are spelled out so this sheet reads like a palette; keep them in step with theme.h.
    return QStringLiteral(R"(
QLineEdit, QPlainTextEdit, QComboBox, QPushButton, QListWidget, QCalendarWidget, QMenu, QToolTip { font-family: "%1"; }
QWidget#page, QWidget[look="page"] { background: #F5F7FA; }
QToolTip { background: #1A1A2E; color: white; border: none; padding: 6px 10px; border-radius: 8px; }

QPushButton { min-height: 44px; border-radius: 10px; padding: 0 18px; font-weight: 700; font-size: 15px;
  background: white; border: 1px solid #E2E8F0; color: #1A1A2E; }
QPushButton:hover { background: #F8FAFC; }
QPushButton:pressed { background: #EEF2F6; }
QPushButton:disabled { color: #A0AEC0; }
QPushButton[look="primary"] { background: #0B8E36; color: white; border: none; }
QPushButton[look="primary"]:hover { background: #0A7F30; }
QPushButton[look="primary"]:pressed { background: #08702A; }
QPushButton[look="primary"]:disabled { background: #7BC496; color: white; }
QPushButton[look="danger"] { background: #F44336; color: white; border: none; }
QPushButton[look="danger"]:pressed { background: #D32F2F; }
QPushButton[look="dark"] { background: #1D1D1B; color: white; border: none; }
QPushButton[look="text"] { background: transparent; border: none; min-height: 40px; padding: 0 14px; }
QPushButton[look="text"]:pressed { background: rgba(11,142,54,0.10); }
QPushButton[look="fab"] { background: #0B8E36; color: white; border: none; border-radius: 16px; min-height: 56px; padding: 0 22px 0 18px; font-size: 15px; }
QPushButton[look="fab"]:pressed { background: #08702A; }
QToolButton[look="icon"] { background: transparent; border: none; border-radius: 8px; }
QToolButton[look="icon"]:pressed { background: rgba(100,116,139,0.15); }

QLineEdit, QPlainTextEdit, QComboBox, QDateEdit, QSpinBox {
  background: white; border: 1px solid transparent; border-radius: 10px; padding: 9px 10px; min-height: 26px;
  selection-background-color: rgba(11,142,54,0.25); selection-color: #1A1A2E; font-size: 15px; }
QLineEdit:focus, QPlainTextEdit:focus, QComboBox:focus, QDateEdit:focus { border: 1px solid rgba(11,142,54,0.55); }
QLineEdit:disabled, QComboBox:disabled { color: #94A3B8; background: #FAFBFC; }
QLineEdit[look="module"], QComboBox[look="module"] { background: #F0F4F8; border: 1px solid #E2E8F0; padding: 13px 14px; }
QLineEdit[look="module"]:focus, QComboBox[look="module"]:focus { border: 2px solid #0B8E36; padding: 12px 13px; }
QComboBox { combobox-popup: 0; }
QComboBox::drop-down { border: none; width: 34px; }
QComboBox::down-arrow { image: url(:/ui/assets/chevron_down.svg); width: 22px; height: 22px; }
QComboBox QAbstractItemView { background: white; border: 1px solid #E2E8F0; border-radius: 10px; padding: 6px;
  selection-background-color: rgba(11,142,54,0.12); selection-color: #0B8E36; outline: none; }
QComboBox QAbstractItemView::item { min-height: 40px; padding: 0 10px; }
QAbstractItemView#completerPopup { background: white; border: 1px solid #E2E8F0; border-radius: 10px; padding: 4px;
  selection-background-color: rgba(11,142,54,0.12); selection-color: #1A1A2E; outline: none; font-size: 15px; }
QAbstractItemView#completerPopup::item { min-height: 44px; padding: 0 12px; }

QLabel[look="fieldLabel"] { color: #64748B; font-size: 12px; font-weight: 700; padding-left: 4px; }
QLabel[look="fieldError"] { color: #F44336; font-size: 12px; font-weight: 600; padding-left: 4px; }
QLabel[look="fieldValue"] { color: #1A1A2E; font-size: 14px; font-weight: 700; }
QLabel[look="fieldPlaceholder"] { color: #64748B; font-size: 14px; font-weight: 500; }

QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 2px; }
QScrollBar::handle:vertical { background: rgba(100,116,139,0.35); border-radius: 3px; min-height: 32px; }
QScrollBar:horizontal { background: transparent; height: 8px; margin: 2px 4px; }
QScrollBar::handle:horizontal { background: rgba(100,116,139,0.35); border-radius: 3px; min-width: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }

QCalendarWidget QWidget#qt_calendar_navigationbar { background: #0B8E36; min-height: 48px; }
QCalendarWidget QToolButton { color: white; font-weight: 700; font-size: 15px; background: transparent; border: none; padding: 6px 10px; }
QCalendarWidget QToolButton::menu-indicator { image: none; }
QCalendarWidget QAbstractItemView { selection-background-color: #0B8E36; selection-color: white; font-size: 14px; outline: none; }
QCalendarWidget QSpinBox { background: white; color: #1A1A2E; min-height: 22px; padding: 2px 6px; }

QDialog { background: white; }
QMenu { background: white; border: 1px solid #E2E8F0; border-radius: 10px; padding: 6px; }
QMenu::item { padding: 10px 18px; border-radius: 6px; }
QMenu::item:selected { background: rgba(11,142,54,0.12); color: #0B8E36; }
)").arg(family());
}

void install(QApplication& app) {
    initKitResources();
    loadFonts();
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
    QPalette pal = app.palette();
    pal.setColor(QPalette::Window, pageBackground);
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, darkText);
    pal.setColor(QPalette::WindowText, darkText);
    pal.setColor(QPalette::ButtonText, darkText);
    pal.setColor(QPalette::Highlight, brand);
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::PlaceholderText, alpha(slate, 0.85));
    pal.setColor(QPalette::Link, brand);
    app.setPalette(pal);
    app.setFont(font(14, 400));
    app.setStyleSheet(styleSheet());
}

}  // namespace Theme
