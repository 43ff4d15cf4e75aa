#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

#include <functional>

class QPushButton;

// The system's key grid. With the decimal key: 1 2 3 / 4 5 6 / 7 8 9 centred over C , 0 ⌫
// (four keys wide); without: three columns ending C 0 ⌫. Each key sends its label; ⌫ sends
// "BACKSPACE".
class DorvikNumpad : public QWidget {
    Q_OBJECT
public:
    struct Style {
        int keyWidth = 75;
        int keyHeight = 75;
        int spacing = 12;
        int radius = 12;
        QFont labelFont;
        QColor iconColor{0x1A, 0x1A, 0x2E};
        QColor background = Qt::white;
        QColor borderColor{0xE2, 0xE8, 0xF0};
        int borderWidth = 1;
        bool decimal = false;
    };
    DorvikNumpad(Style style, std::function<void(const QString&)> onKey, QWidget* parent = nullptr);

    // The key sending a label, for tests.
    QPushButton* key(const QString& label) const;

private:
    QPushButton* makeKey(const QString& label);
    Style style_;
    std::function<void(const QString&)> onKey_;
};
