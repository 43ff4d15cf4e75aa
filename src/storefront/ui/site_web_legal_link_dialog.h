#pragma once

#include "ui/form_dialog.h"

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;

// The legal editor's link dialog in the app's dialog look: the address of the link, a web or
// mail address only, as the stored text keeps no other.
class SiteWebLegalLinkDialog : public FormDialog {
    Q_OBJECT
public:
    SiteWebLegalLinkDialog(const QString& current, QWidget* host);

    // The address to link to; an empty text takes the link off; nothing when cancelled.
    static QCoro::Task<std::optional<QString>> ask(QString current, QWidget* host);
    // "www.example.com" gains "https://"; empty when the address cannot be a link.
    static QString normalizedAddress(const QString& typed);

private:
    void confirm();
    QLineEdit* address_;
    QLabel* error_;
};
