/*
 * Lists the storefront's legal texts, each tying a form field to its label's translation key and
 * its settings key; the table is built on first use and shared by every caller.
 */
#include "storefront/storefront_legal_fields.h"

#include "foundation/app_translations.h"

const QList<StorefrontLegalFields::Field>& StorefrontLegalFields::all() {
    static const QList<Field> fields{
        {mentionsLegales, trKey("public_website_legal_mentions"), QStringLiteral("mentions_legales")},
        {cgv, trKey("public_website_legal_cgv"), QStringLiteral("cgv")},
        {politiqueConfidentialite, trKey("public_website_legal_privacy"), QStringLiteral("politique_confidentialite")},
        {politiqueRetours, trKey("public_website_legal_returns"), QStringLiteral("politique_retours")},
    };
    return fields;
}
