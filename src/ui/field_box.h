#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QVBoxLayout;

// The frame every field sits in: its label above (the floating label), the input, and the
// error text below when the form refuses the value.
class FieldBox : public QWidget {
    Q_OBJECT
public:
    enum class Look {
        Form,   // white rounded box without a visible border
        Module  // pale fill, light border, green when focused
    };
    FieldBox(const QString& label, QWidget* input, Look look = Look::Form, QWidget* parent = nullptr);
    QWidget* input() const { return input_; }
    QLabel* labelWidget() const { return label_; }
    void setError(const QString& error);
    QString error() const;
    void setLabelShown(bool shown);

private:
    QLabel* label_;
    QWidget* input_;
    QLabel* error_;
};

namespace FieldLook {
// The shared look on a line edit: the label as hint, inner padding, optional icons (Material
// glyph names) at either end.
void decorate(QLineEdit* edit, const QString& hint, const QString& prefixIcon = QString(),
              const QString& suffixIcon = QString(), FieldBox::Look look = FieldBox::Look::Form, int contentPadding = 10);
}  // namespace FieldLook

// An on/off switch, brand green when on, large enough for a thumb. A label longer than the
// room beside the track wraps onto more lines and the switch grows to hold them.
class SwitchButton : public QWidget {
    Q_OBJECT
public:
    explicit SwitchButton(const QString& label, QWidget* parent = nullptr);
    bool isChecked() const { return checked_; }
    void setChecked(bool on);
    const QString& label() const { return label_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Whether the whole label shows in the room it has at the switch's size.
    bool labelFits() const;

signals:
    void toggled(bool on);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    QRect labelRect(int width, int height) const;

    QString label_;
    bool checked_ = false;
};

// A pill: text in a colour on that colour at 12 % with a 25 % border.
class Pill : public QWidget {
    Q_OBJECT
public:
    Pill(const QString& text, const QColor& color, QWidget* parent = nullptr);
    void set(const QString& text, const QColor& color);
    QString text() const { return text_; }
    QColor color() const { return color_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    QColor color_;
};
