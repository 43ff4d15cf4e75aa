/*
 * Holds one rich legal field in a column without margins, so the field fills this widget edge to
 * edge; the form, first HTML and templates are handed on to it.
 */
#include "storefront/ui/site_web_legal_settings_fields.h"

#include "storefront/ui/site_web_legal_rich_field.h"

#include <QVBoxLayout>

#include <utility>

SiteWebLegalSettingsFields::SiteWebLegalSettingsFields(const QString& name, const QString& label, const QString& initialHtml,
                                                       FormState& form, StorefrontLegalTemplates templates, QWidget* parent)
    : QWidget(parent), field_(new SiteWebLegalRichField(name, label, initialHtml, form, std::move(templates), this)) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(field_);
}
