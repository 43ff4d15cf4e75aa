#pragma once

#include <QString>

#include <functional>

class FormDialog;
class QWidget;

// The transfer wizard's quantity dialog: a product's name and stock, the "Quantité" field with
// the focus, and its actions. It stays open while the confirmation refuses the text.
namespace TransfertQuantiteDialog {

struct Options {
    QString title;        // "Quantité à transférer" or "Modifier la quantité"
    QString nom;
    qint64 stock = 0;
    QString initialText;
    QString confirmText;  // "Ajouter" or "Modifier"
    // The field's text: true closes the dialog.
    std::function<bool(const QString&)> onConfirm;
    // When given, a "Supprimer" action that closes the dialog after it.
    std::function<void()> onRemove;
};

FormDialog* open(QWidget* host, Options options);

}  // namespace TransfertQuantiteDialog
