#pragma once

#include "ui/modal_overlay.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QCalendarWidget;
class QLabel;

// Dates the pickers offer: 1 January 2020 to 1 January 2100.
namespace DateBounds {
inline const QDate first{2020, 1, 1};
inline const QDate last{2100, 1, 1};
// The date a picker opens on: the given one kept inside the bounds, today when there is none.
QDate openingDate(const std::optional<QDate>& date, const QDate& today);
// "05/03/2026", or "—" when there is no date.
QString dayMonthYear(const std::optional<QDate>& date);
}  // namespace DateBounds

// A calendar in a dialog card: one date, or a range chosen with two taps.
class CalendarDialog : public ModalOverlay {
    Q_OBJECT
public:
    CalendarDialog(QDate initial, bool range, QDate first = DateBounds::first, QDate last = DateBounds::last,
                   QWidget* host = nullptr);
    // The picked value: a QDate, or a QVariantList of start and end.
    void onPicked(std::function<void(const QVariant&)> picked) { picked_ = std::move(picked); }
    QCalendarWidget* calendar() const { return calendar_; }
    // A line above the calendar saying what the date is for; hidden when empty.
    void setHelpText(const QString& text);
    void setRange(const QDate& start, const QDate& end);

protected:
    void layoutContent() override;
    void paintEvent(QPaintEvent*) override;

private:
    void clicked(const QDate& d);
    void paintRange();
    QWidget* card_;
    QCalendarWidget* calendar_;
    QLabel* summary_;
    QLabel* help_;
    bool range_;
    QDate start_, end_;
    std::function<void(const QVariant&)> picked_;
};

// A tappable field showing a value, opening something on tap (dates, employee pickers).
class TapField : public QWidget {
    Q_OBJECT
public:
    TapField(const QString& icon, bool moduleLook, QWidget* parent = nullptr);
    void setText(const QString& text, bool placeholder = false);
    QString text() const;
    void setClearable(bool on, const QString& clearIcon = QStringLiteral("clear"));

signals:
    void tapped();
    void cleared();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    QLabel* label_;
    QWidget* clear_ = nullptr;
    bool module_;
    bool pressed_ = false;
};
