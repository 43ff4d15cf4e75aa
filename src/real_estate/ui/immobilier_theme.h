#pragma once

#include "ui/heading_kit.h"
#include "ui/list_page_views.h"

#include <QColor>
#include <QLinearGradient>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class Card;
class Chip;
class Navigator;
class QLabel;
class QLineEdit;
class QPushButton;

// The real-estate module's one look: its text styles, cards and header gradient, and the rules
// its views draw by (kept apart so a test reads them without a window).
namespace ImmobilierTheme {

using TextStyle = HeadingKit::TextStyle;
TextStyle title(int size = 18);
// Weight 500, muted unless a colour is given.
TextStyle subtitle(int size = 13, std::optional<QColor> color = std::nullopt);
// Size 11, weight 600, spaced 0.3.
TextStyle label(const QColor& color);
// The white card, with the checkout's border unless another is given.
Card* card(std::optional<QColor> borderColor = std::nullopt, QWidget* parent = nullptr);
QWidget* inputDecoration(QLineEdit* edit, const QString& label, const QString& prefixIcon = QString());
// From the brand green at the top left to the dark green at the bottom right.
QLinearGradient appBarGradient(const QRectF& rect);

// A building's occupancy: occupied over total (0 below one unit), green from 80 %, else amber,
// written "3 / 4 (75%)".
double occupancyRatio(int occupied, int total);
QColor occupancyColour(double ratio);
QString occupancyText(int occupied, int total);
// The gauge's rate clamped to 0..100 and written without decimals when whole, else with one.
double gaugeRate(double percent);
QString gaugeText(double percent);
// An alert's priority: "high" is urgent (red), "medium" a priority (amber), anything else
// information (blue).
struct Priority {
    QColor colour;
    QString badge;
};
Priority priority(const QString& level);

}  // namespace ImmobilierTheme

// The app bar of the module's pages on the header gradient: a back arrow (the navigator's back),
// the centred white title with its subtitle under it, the caller's actions on the right and an
// optional strip below (its height known). 56 high plus the strip's.
class ImmoAppBar : public QWidget {
    Q_OBJECT
public:
    ImmoAppBar(Navigator& nav, const QString& title, const QString& subtitle = QString(), const QList<QWidget*>& actions = {},
               QWidget* bottomStrip = nullptr, QWidget* parent = nullptr);
    static constexpr int kHeight = 56;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* title_;
    QLabel* subtitle_ = nullptr;
    QWidget* strip_;
};

// The white card at the top of a page: the module's badge, the title over the subtitle, and a
// trailing view at the right end.
class ImmoHeroHeader : public QWidget {
    Q_OBJECT
public:
    ImmoHeroHeader(const QString& title, const QString& subtitle, QWidget* trailing = nullptr, bool compact = false,
                   QWidget* parent = nullptr);
};

// A figure: its label and icon tinted with the accent, over the value (or a view of its own).
class ImmoMetricCard : public QWidget {
    Q_OBJECT
public:
    ImmoMetricCard(const QString& label, const QString& value, const QString& icon, const QColor& accent, QWidget* content = nullptr,
                   bool compact = false, QWidget* parent = nullptr);
    QLabel* valueLabel() const { return value_; }

private:
    QLabel* value_ = nullptr;
};

// "Occupation" with its count and rate, over a bar filled to the rate.
class ImmoOccupancyBar : public QWidget {
    Q_OBJECT
public:
    ImmoOccupancyBar(int occupied, int total, QWidget* parent = nullptr);
    QString text() const;
    QColor colour() const;
    double ratio() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int occupied_, total_;
    QLabel* count_;
};

// The dashboard's half-circle gauge of the occupancy rate: W wide, 0.62 W high.
class ImmoOccupationGauge : public QWidget {
    Q_OBJECT
public:
    ImmoOccupationGauge(double percent, int width, QWidget* parent = nullptr);
    double fraction() const { return ImmobilierTheme::gaugeRate(percent_) / 100.0; }
    QString text() const { return ImmobilierTheme::gaugeText(percent_); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double percent_;
    int width_;
};

// One alert: a stripe, the title with its priority badge, the message (three lines at most),
// a trailing button when given. A tap anywhere else runs onTap.
class ImmoAlertTile : public QWidget {
    Q_OBJECT
public:
    ImmoAlertTile(const QString& title, const QString& message, const QString& priority, std::function<void()> onTap,
                  QWidget* trailing = nullptr, bool compact = false, QWidget* parent = nullptr);
    QString badge() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* badge_;
    std::function<void()> onTap_;
};

namespace ImmoKit {
// The search strip with the filters under it; onSearch gets the field's text at each change.
QWidget* filterPanel(const QString& searchHint, std::function<void(const QString&)> onSearch, QWidget* filters = nullptr,
                     QLineEdit** searchOut = nullptr);
// A pill chip followed by its gap; selecting it runs onSelected, it does not toggle itself.
QWidget* filterChip(const QString& label, bool selected, std::function<void()> onSelected, Chip** chipOut = nullptr);
QWidget* emptyState(const QString& icon, const QString& title, const QString& message = QString(), QWidget* action = nullptr);
// The extended green add button.
QPushButton* fab(const QString& label, std::function<void()> onPressed);
QWidget* formSection(const QString& title, const QString& icon, const QList<QWidget*>& fields);
// The cards in card mode; in table mode the desktop table around them, at least 960 wide and
// scrolling sideways when the space is narrower.
inline constexpr int kTableMinWidth = 960;
QWidget* adaptiveList(const QString& name, const QList<ListPageViews::TableColumn>& columns, bool table, QWidget* list);
}  // namespace ImmoKit
