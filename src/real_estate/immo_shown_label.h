#pragma once

#include <QString>

// The records keep their labels in French ("Actif", "Mensuel", "Loyer + charges"); a screen says
// one in its language through the key "immo_label_" + the label's plain form ("immo_label_actif",
// "immo_label_loyer_charges"), and shows a label no table knows as it stands.
namespace ImmoShownLabel {
QString of(const QString& stored);
// "Mensuel", "Annuel" or every n months, in the screen's language.
QString periodicite(int mois);
}  // namespace ImmoShownLabel
