#pragma once

#include <QLabel>
#include <QString>

// One line, cut with an ellipsis when the row is too narrow; the whole text as its tooltip and
// accessible name.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QString text, QWidget* parent = nullptr);
    const QString& fullText() const { return full_; }
    void setFullText(const QString& text);
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void elide();

    QString full_;
};
