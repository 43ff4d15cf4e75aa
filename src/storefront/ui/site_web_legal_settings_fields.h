#pragma once

#include "storefront/storefront_legal_templates.h"

#include <QString>
#include <QWidget>

class FormState;
class SiteWebLegalRichField;

// The content of one legal section of the storefront settings: its rich field under the
// section's form name, the label as the editor's placeholder.
class SiteWebLegalSettingsFields : public QWidget {
    Q_OBJECT
public:
    SiteWebLegalSettingsFields(const QString& name, const QString& label, const QString& initialHtml, FormState& form,
                               StorefrontLegalTemplates templates, QWidget* parent = nullptr);

    SiteWebLegalRichField* field() const { return field_; }

private:
    SiteWebLegalRichField* field_;
};
