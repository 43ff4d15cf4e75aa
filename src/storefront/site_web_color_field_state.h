#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// The accent colour field without its widgets: the text it holds now and the colour its swatch
// shows. It never reads its initial text again, so the page cannot overwrite what was typed.
class SiteWebColorFieldState : public QObject {
    Q_OBJECT
public:
    explicit SiteWebColorFieldState(const QString& initialText, QObject* parent = nullptr);

    QString currentHex() const { return currentHex_; }
    // The swatch's colour: the current text's, the default colour while it does not read.
    QColor previewColor() const;

    // A change typed in the field: reports the trimmed text, the default colour when empty.
    void textEdited(const QString& text);
    // A colour chosen in the dialog: gives the text the field now holds, and reports it.
    QString applyHex(const QString& text);

signals:
    void changed(const QString& hex);

private:
    static QString orDefault(const QString& text);
    QString currentHex_;
};

// The colour dialog without its widgets: the colour as hue, saturation, value and opacity, moved
// by the box, the hue slider and the presets.
class SiteWebColorPickerState : public QObject {
    Q_OBJECT
public:
    explicit SiteWebColorPickerState(const QColor& initial, QObject* parent = nullptr);

    static const QStringList& presets();
    static constexpr double boxHeight = 180;

    double hue() const { return hue_; }         // 0..360
    double saturation() const { return sat_; }  // 0..1
    double value() const { return val_; }       // 0..1
    double opacity() const { return alpha_; }
    QColor color() const;
    // The current hue at full saturation, value and opacity.
    QColor pureHue() const;
    QString hex() const;
    // The preset ringed: its text equals the current colour's, case ignored.
    bool isCurrentPreset(const QString& preset) const;

    // A touch on the box at a point of its own, pinned to the box when outside.
    void setSaturationValue(const QPointF& point, const QSizeF& box);
    void setHue(double degrees);
    // A text that does not read leaves the colour as it is.
    void selectPreset(const QString& text);

signals:
    void colorChanged();

private:
    void take(const QColor& c);
    double hue_ = 0, sat_ = 0, val_ = 0, alpha_ = 1;
    QColor exact_;
};
