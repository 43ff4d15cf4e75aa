/*
 * Holds the accent colour's text for the settings field, and the hue, saturation, value and
 * opacity for the colour dialog. Field text, typed or chosen, passes through one trimming step
 * before it is stored and reported with changed(). The dialog loads a colour through take() and
 * derives color() and hex() from what it holds, so a view only has to read them again on
 * colorChanged().
 */
#include "storefront/site_web_color_field_state.h"

#include "session/site_web_boutique_keys.h"
#include "storefront/site_web_hex_color.h"

#include <algorithm>

SiteWebColorFieldState::SiteWebColorFieldState(const QString& initialText, QObject* parent)
    : QObject(parent), currentHex_(orDefault(initialText)) {}

// Only blank text is replaced: text that is no colour is kept as typed, and previewColor() deals
// with it.
QString SiteWebColorFieldState::orDefault(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? SiteWebBoutiqueKeys::couleurParDefaut : t;
}

QColor SiteWebColorFieldState::previewColor() const { return siteWebColorOrDefault(currentHex_); }

void SiteWebColorFieldState::textEdited(const QString& text) {
    currentHex_ = orDefault(text);
    emit changed(currentHex_);
}

QString SiteWebColorFieldState::applyHex(const QString& text) {
    currentHex_ = orDefault(text);
    emit changed(currentHex_);
    return currentHex_;
}

SiteWebColorPickerState::SiteWebColorPickerState(const QColor& initial, QObject* parent) : QObject(parent) { take(initial); }

const QStringList& SiteWebColorPickerState::presets() { return siteWebColorPresets(); }

void SiteWebColorPickerState::take(const QColor& c) {
    const QColor hsv = c.toHsv();
    // A grey has no hue of its own: keep the one the slider shows.
    if (hsv.hsvHueF() >= 0) hue_ = hsv.hsvHueF() * 360.0;
    sat_ = hsv.hsvSaturationF();
    val_ = hsv.valueF();
    alpha_ = hsv.alphaF();
    // Dropped again by setSaturationValue() and setHue(), after which color() is computed from the
    // four parts.
    exact_ = c;
}

QColor SiteWebColorPickerState::color() const {
    // Until the box or the slider moves, the colour given, not its rounding through HSV.
    if (exact_.isValid()) return exact_;
    return QColor::fromHsvF(float(std::clamp(hue_, 0.0, 359.999) / 360.0), float(sat_), float(val_), float(alpha_)).toRgb();
}

// In RGB, as every other colour the dialog hands out, so it compares equal to the same colour.
QColor SiteWebColorPickerState::pureHue() const {
    return QColor::fromHsvF(float(std::clamp(hue_, 0.0, 359.999) / 360.0), 1, 1, 1).toRgb();
}

QString SiteWebColorPickerState::hex() const { return siteWebColorToHex(color()); }

bool SiteWebColorPickerState::isCurrentPreset(const QString& preset) const { return preset.compare(hex(), Qt::CaseInsensitive) == 0; }

void SiteWebColorPickerState::setSaturationValue(const QPointF& point, const QSizeF& box) {
    const double w = box.width() > 0 ? box.width() : 1;
    const double h = box.height() > 0 ? box.height() : boxHeight;
    // The value falls from top to bottom: at (50, 45) in a 200 by 180 box, sat_ becomes 0.25 and
    // val_ 0.75.
    sat_ = std::clamp(point.x() / w, 0.0, 1.0);
    val_ = 1.0 - std::clamp(point.y() / h, 0.0, 1.0);
    exact_ = QColor();
    emit colorChanged();
}

void SiteWebColorPickerState::setHue(double degrees) {
    hue_ = std::clamp(degrees, 0.0, 360.0);
    exact_ = QColor();
    emit colorChanged();
}

void SiteWebColorPickerState::selectPreset(const QString& text) {
    const auto c = siteWebParseHexColor(text);
    if (!c) return;
    // Goes through take(), so a grey preset keeps the slider's hue, and the opacity comes from the
    // preset as well.
    take(*c);
    emit colorChanged();
}
