#pragma once

#include <QLabel>
#include <QString>

// Wrapped text of at most a number of lines, the last cut with an ellipsis when the text needs
// more; the whole text as its tooltip. Its height follows the lines it shows.
class LineClampLabel : public QLabel {
    Q_OBJECT
public:
    LineClampLabel(QString text, int maxLines, QWidget* parent = nullptr);
    const QString& fullText() const { return full_; }
    void setFullText(const QString& text);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // The text as shown at that width, and how many lines it takes.
    QString clamped(int width, int* lines) const;
    void apply();

    QString full_;
    int maxLines_;
};
