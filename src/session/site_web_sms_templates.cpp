/*
 * Converts the SMS texts between their stored map and the record. Reading keeps the spaces around
 * a text and writing trims them, so the clean-up happens only on the way out.
 */
#include "session/site_web_sms_templates.h"

#include "foundation/record_fields.h"
#include "session/site_web_boutique_keys.h"

namespace SmsK = SiteWebBoutiqueKeys::SmsTemplates;

SiteWebSmsTemplates SiteWebSmsTemplates::fromJson(const std::optional<docdb::Map>& map) {
    SiteWebSmsTemplates t;
    if (!map) return t;
    t.commandeConfirmee = records::textForm(map->value(SmsK::commandeConfirmee));
    t.fulfillment = records::textForm(map->value(SmsK::fulfillment));
    t.livreurProposition = records::textForm(map->value(SmsK::livreurProposition));
    t.codeValidationLivraison = records::textForm(map->value(SmsK::codeValidationLivraison));
    return t;
}

docdb::Map SiteWebSmsTemplates::toJson() const {
    // None and blank stay apart: an unset template is written as null, "  " as the empty text.
    // Each key is written either way, so an unset template also replaces a stored one in a merge.
    const auto trimmed = [](const std::optional<QString>& t) { return t ? docdb::Value(t->trimmed()) : docdb::Value(); };
    docdb::Map m;
    m.insert(SmsK::commandeConfirmee, trimmed(commandeConfirmee));
    m.insert(SmsK::fulfillment, trimmed(fulfillment));
    m.insert(SmsK::livreurProposition, trimmed(livreurProposition));
    m.insert(SmsK::codeValidationLivraison, trimmed(codeValidationLivraison));
    return m;
}
