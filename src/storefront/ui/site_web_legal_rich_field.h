#pragma once

#include "storefront/storefront_legal_templates.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QString>
#include <QWidget>

class FormState;
class QPushButton;
class QTextEdit;
class QToolButton;
class SiteWebLegalRichFieldState;

// One legal text of the storefront settings, edited as formatted text: the template button,
// the toolbar and a 480-high editor. Registered in the page's form under its name; the form
// reads the sanitised HTML of the editor's document, or nothing when it has no visible text.
class SiteWebLegalRichField : public QWidget {
    Q_OBJECT
public:
    SiteWebLegalRichField(const QString& name, const QString& placeholder, const QString& initialHtml, FormState& form,
                          StorefrontLegalTemplates templates, QWidget* parent = nullptr);

    SiteWebLegalRichFieldState* state() const { return state_; }
    QTextEdit* editor() const { return editor_; }
    QPushButton* templateButton() const { return templateButton_; }

    // Asks first when the editor holds text; nothing happens when the field has no template.
    QCoro::Task<void> insertTemplate();

private:
    QToolButton* tool(const QString& icon, const QString& tipKey, const QString& objectName);
    QToolButton* textTool(const QString& text, const QString& tip, const QString& objectName);
    QWidget* buildToolbar();
    QCoro::Task<void> editLink();

    SiteWebLegalRichFieldState* state_;
    QTextEdit* editor_;
    QPushButton* templateButton_;
};
