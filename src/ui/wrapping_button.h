#pragma once

#include <QPushButton>
#include <QString>

// A button for a narrow column: its words go onto more lines rather than widen the column, so
// the longest word alone sets how narrow it may be. setText() takes the whole text; text()
// answers it with the line breaks of the present width.
class WrappingButton : public QPushButton {
    Q_OBJECT
public:
    explicit WrappingButton(const QString& text = QString(), QWidget* parent = nullptr);
    void setText(const QString& text);
    const QString& wholeText() const { return whole_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // The text broken so that no line is wider than the room a button of that width has.
    QString brokenFor(int width) const;
    // What the style adds around the text, across and down.
    QSize padding() const;
    void rebreak();
    QString whole_;
};
