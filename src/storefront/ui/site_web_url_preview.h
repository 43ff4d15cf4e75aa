#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// A public address with its label, selectable, and a button that copies it.
class SiteWebUrlPreview : public QWidget {
    Q_OBJECT
public:
    SiteWebUrlPreview(const QString& label, const QString& url, QWidget* parent = nullptr);
    QLabel* urlLabel() const { return url_; }
    QToolButton* copyButton() const { return copy_; }

signals:
    void copied(const QString& url);

private:
    QLabel* url_;
    QToolButton* copy_;
};
