#pragma once

#include <QColor>
#include <QString>

#include <functional>

// The colour of an HR status chip, by the status's exact stored text; the view kit gives each
// its theme colour.
enum class StatutColor { green, orange, red, blueGrey };

// "approuve", "validee", "integree", "payee", "actif", "valide": green; "enAttente",
// "en_attente", "projet", "brouillon": orange; "refuse", "annulee", "annule": red; any other
// text (another letter case included): blue-grey.
StatutColor statutColor(const QString& status);

// A tone's colour: the wiring's when it gives one, else the fixed colours.
QColor statutToneColor(StatutColor tone, const std::function<QColor(StatutColor)>& tones);
