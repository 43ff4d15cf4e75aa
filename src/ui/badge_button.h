#pragma once

#include <QToolButton>

class QPainter;

// An app-bar icon button with a small red rounded count at its top right; no count, no badge.
class BadgeButton : public QToolButton {
    Q_OBJECT
public:
    BadgeButton(const QString& icon, const QString& name, const QString& tooltip, QWidget* parent = nullptr);
    // 0 or less hides the badge.
    void setCount(qint64 count);
    qint64 count() const { return count_; }
    // A badge of its own text ("99+"); empty hides it.
    void setBadgeText(const QString& text);
    const QString& badgeText() const { return text_; }
    // The red rounded badge with text at the top right of an app-bar icon of that width.
    static void paintBadge(QPainter& p, int width, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 count_ = 0;
    QString text_;
};
