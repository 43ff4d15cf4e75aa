#pragma once

#include <QString>

// The colour of an HR status chip, by the status's exact stored text; the view kit gives each
// its theme colour.
enum class StatutColor { green, orange, red, blueGrey };

// "approuve", "validee", "integree", "payee", "actif", "valide": green; "enAttente",
// "en_attente", "projet", "brouillon": orange; "refuse", "annulee", "annule": red; any other
// text (another letter case included): blue-grey.
StatutColor statutColor(const QString& status);
