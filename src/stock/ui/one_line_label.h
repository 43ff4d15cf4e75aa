#pragma once

#include <QLabel>
#include <QString>

// One line of text, ellipsised to the width it gets.
class OneLineLabel : public QLabel {
    Q_OBJECT
public:
    explicit OneLineLabel(QString text, QWidget* parent = nullptr);
    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void refit();
    QString full_;
};
