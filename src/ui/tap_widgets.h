#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class QVariantAnimation;

// Runs the action of a screen's own button or row on a click; whether it ran.
bool guardedTap(const std::function<void()>& action);

// Runs an action when its widget is tapped (a press and a release inside it). No long press.
// The filter is owned by the widget.
class DebouncedTap : public QObject {
    Q_OBJECT
public:
    static DebouncedTap* wrap(QWidget* child, std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DebouncedTap(QWidget* child, std::function<void()> action);
    std::function<void()> action_;
    bool pressed_ = false;
};

// The child on a surface that shows a rounded ink reaction while pressed (fading over 200 ms)
// and runs the action on a tap.
class DebouncedInkWell : public QWidget {
    Q_OBJECT
public:
    DebouncedInkWell(QWidget* child, std::function<void()> action, double radius, QWidget* parent = nullptr);
    double inkOpacity() const { return ink_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void fadeTo(double target);
    double radius_;
    double ink_ = 0.0;
    QVariantAnimation* fade_;
};

struct CardHeaderStyle {
    QColor color = Qt::black;
    int fontSize = 22;
    QFont::Weight fontWeight = QFont::Bold;
    int maxLines = 1;
    std::optional<Qt::Alignment> textAlign;
};
QLabel* cardHeaderText(const QString& text, const CardHeaderStyle& style = {}, QWidget* parent = nullptr);
// One line: the label in bold followed directly by the value (callers end the label with its
// separator, "Nom: "). Both are shown as plain text.
QLabel* cardHeaderTextField(const QString& label, const QString& value, int fontSize = 16,
                            QWidget* parent = nullptr);
// A white icon button, 30 high, with 5 of space on every side.
QToolButton* createMenuIcon(const QIcon& icon, std::function<void()> action, QWidget* parent = nullptr);
