#pragma once

#include <QWidget>

class QColor;
class QLabel;
class QVBoxLayout;

// A wrapping text of the settings pages at a pixel size, weight and colour.
QLabel* siteWebSettingsText(const QString& text, int size, int weight, const QColor& color, QWidget* parent);

// A section's card: its title, a hint when given, then its content.
class SiteWebSettingsSection : public QWidget {
    Q_OBJECT
public:
    SiteWebSettingsSection(const QString& title, const QString& hint, QWidget* parent = nullptr);
    QVBoxLayout* body() const { return body_; }
    // A small grey note in the card.
    void addNote(const QString& text);
    void addHeading(const QString& text);

private:
    QVBoxLayout* body_;
};
