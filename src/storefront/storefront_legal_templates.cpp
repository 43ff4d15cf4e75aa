/*
 * Supplies starting HTML for the four legal texts of a storefront, in English or French. forLocale
 * reduces a locale name to its language and reads the host's details from the deployment settings;
 * the constructor settles on one of the two languages; htmlForField then picks the text by form
 * field name. Three texts are returned as written here, while the legal notice first has its host
 * filled in. The parts in square brackets are ordinary text that no code here replaces: they stay
 * until someone edits them.
 */
#include "storefront/storefront_legal_templates.h"

#include "storefront/storefront_legal_fields.h"
#include "storefront/storefront_legal_html.h"

#include "platform/deployment_settings.h"

#include <utility>

namespace {

// Each text here is a raw literal, so a closing parenthesis followed by a double quotation mark
// would end it early. It is read with QString::fromUtf8, which needs the accents stored as UTF-8.
// "@host" in section 2 is replaced by legalNotice and must keep that exact spelling. The headings,
// paragraphs, lists and strong marks are tags StorefrontLegalHtml::sanitize lets through; one
// outside its list would be lost on the first pass.
const char* const kLegalNoticeFr = R"(<h2>Mentions légales</h2>
<p>Ce texte est un modèle à personnaliser : remplacez les parties entre crochets par vos propres informations. Il ne constitue pas un conseil juridique.</p>
<h3>1. Éditeur du site</h3>
<p>Le présent site est édité par <strong>[NOM DE LA BOUTIQUE / RAISON SOCIALE]</strong>, [forme juridique, ex. entreprise individuelle / SARL], dont le siège est situé <strong>[ADRESSE COMPLÈTE, VILLE, PAYS]</strong>.</p>
<ul>
<li>Téléphone : [TELEPHONE]</li>
<li>E-mail : [EMAIL]</li>
<li>N° RCCM / registre de commerce : [NUMERO RCCM]</li>
<li>NIF / identifiant fiscal : [NIF]</li>
<li>Représentant légal : [NOM ET PRENOM DU GERANT]</li>
</ul>
<h3>2. Hébergement</h3>
<p>Le site est hébergé par @host. La plateforme de gestion est fournie par Dorvik.</p>
<h3>3. Propriété intellectuelle</h3>
<p>L’ensemble des contenus de ce site (textes, images, logos, visuels des produits) est protégé. Toute reproduction, même partielle, est interdite sans l’accord écrit de [NOM DE LA BOUTIQUE].</p>
<h3>4. Contact</h3>
<p>Pour toute question, vous pouvez nous écrire à [EMAIL] ou nous appeler au [TELEPHONE].</p>
)";

// Same four sections and five publisher details, in the same order, as the French notice, so a
// change to one calls for the other. "@host" is needed here too; without it the replacement finds
// nothing and the notice names no host.
const char* const kLegalNoticeEn = R"(<h2>Legal notice</h2>
<p>This text is a template to customise: replace the parts in square brackets with your own details. It is not legal advice.</p>
<h3>1. Publisher</h3>
<p>This site is published by <strong>[SHOP / COMPANY NAME]</strong>, [legal form], whose registered office is at <strong>[FULL ADDRESS, CITY, COUNTRY]</strong>.</p>
<ul>
<li>Phone: [PHONE]</li>
<li>Email: [EMAIL]</li>
<li>Trade register / RCCM: [NUMBER]</li>
<li>Tax ID: [TAX ID]</li>
<li>Legal representative: [FULL NAME]</li>
</ul>
<h3>2. Hosting</h3>
<p>The site is hosted by @host. The management platform is provided by Dorvik.</p>
<h3>3. Intellectual property</h3>
<p>All content on this site (texts, images, logos, product visuals) is protected. Any reproduction, even in part, requires the written consent of [SHOP NAME].</p>
<h3>4. Contact</h3>
<p>For any question, write to [EMAIL] or call [PHONE].</p>
)";

// Leans on two other texts: section 6 points to the returns policy and section 9 to the privacy
// policy. Its cancellation period, "[7 / 14 jours]" from receipt, is also the one in section 1 of
// the returns text, and its 48 hours for reporting a problem come back in section 7 there, so a
// default changed here has to be changed there.
const char* const kCgvFr = R"(<h2>Conditions générales de vente</h2>
<p>Ce texte est un modèle à personnaliser : remplacez les parties entre crochets. Les présentes conditions s’appliquent aux commandes passées sur le site de <strong>[NOM DE LA BOUTIQUE]</strong>.</p>
<h3>1. Objet</h3>
<p>Les présentes conditions régissent les ventes conclues sur le site. Toute commande vaut acceptation des conditions en vigueur au moment où elle est passée.</p>
<h3>2. Produits et prix</h3>
<p>Les prix sont indiqués en <strong>[DEVISE, ex. GNF / XOF / EUR]</strong>, [TTC ou HT]. [NOM DE LA BOUTIQUE] peut modifier ses prix à tout moment ; le prix affiché au moment de la confirmation de la commande s’applique.</p>
<h3>3. Commande</h3>
<p>La commande est confirmée après la validation du panier et des informations de livraison. La boutique peut refuser une commande en cas d’indisponibilité, d’erreur manifeste de prix ou de suspicion de fraude.</p>
<h3>4. Paiement</h3>
<p>Les moyens de paiement proposés sont ceux affichés lors de la commande, par exemple le paiement à la livraison, le Mobile Money ou la carte. Une commande n’est considérée comme payée qu’une fois le montant reçu.</p>
<h3>5. Livraison</h3>
<p>Les délais et zones de livraison sont indiqués lors de la commande. Un retard indépendant de la volonté de la boutique ne donne pas droit à des dommages et intérêts. Le client vérifie son colis à la réception et signale tout problème dans un délai de <strong>[48 heures]</strong>.</p>
<h3>6. Droit de rétractation / annulation</h3>
<p>Sauf pour les produits personnalisés, périssables ou d’hygiène descellés, le client peut annuler son achat selon la politique de retours, dans un délai de <strong>[7 / 14 jours]</strong> à compter de la réception.</p>
<h3>7. Garanties</h3>
<p>Les produits bénéficient des garanties prévues par la loi et, le cas échéant, de la garantie du fabricant.</p>
<h3>8. Responsabilité</h3>
<p>[NOM DE LA BOUTIQUE] ne saurait être tenue responsable des dommages indirects ni d’une mauvaise utilisation des produits. Les photographies ne sont pas contractuelles.</p>
<h3>9. Données personnelles</h3>
<p>Les données collectées lors des commandes sont traitées selon notre politique de confidentialité.</p>
<h3>10. Droit applicable</h3>
<p>Les présentes conditions sont soumises au droit de <strong>[PAYS]</strong>. En cas de litige, une solution amiable sera recherchée avant toute action devant les tribunaux de <strong>[VILLE]</strong>.</p>
)";

// Ten sections numbered as in the French terms. The numbers are typed into the headings, so a
// section added in the middle means renumbering those after it, in both languages. The shop
// appears here as "[SHOP NAME]", while section 1 of the notice asks for "[SHOP / COMPANY NAME]": a
// search for one does not find the other.
const char* const kCgvEn = R"(<h2>Terms of sale</h2>
<p>This text is a template to customise: replace the parts in square brackets. These terms apply to orders placed on the site of <strong>[SHOP NAME]</strong>.</p>
<h3>1. Purpose</h3>
<p>These terms govern sales made on the site. Placing an order means accepting the terms in force at that time.</p>
<h3>2. Products and prices</h3>
<p>Prices are shown in <strong>[CURRENCY]</strong>, [tax included or excluded]. [SHOP NAME] may change its prices at any time; the price shown when the order is confirmed applies.</p>
<h3>3. Orders</h3>
<p>An order is confirmed once the cart and delivery details are validated. The shop may refuse an order if a product is unavailable, a price is obviously wrong or fraud is suspected.</p>
<h3>4. Payment</h3>
<p>The payment methods are those offered at checkout, such as payment on delivery, Mobile Money or card. An order counts as paid only once the money is received.</p>
<h3>5. Delivery</h3>
<p>Delivery times and areas are shown when ordering. Delays beyond the shop’s control give no right to damages. Check your parcel on receipt and report any problem within <strong>[48 hours]</strong>.</p>
<h3>6. Cancellation / withdrawal</h3>
<p>Except for personalised, perishable or unsealed hygiene products, you may cancel a purchase under the returns policy within <strong>[7 / 14 days]</strong> of receipt.</p>
<h3>7. Warranties</h3>
<p>Products carry the warranties provided by law and, where applicable, the manufacturer’s warranty.</p>
<h3>8. Liability</h3>
<p>[SHOP NAME] is not liable for indirect damage or misuse of the products. Photos are not contractual.</p>
<h3>9. Personal data</h3>
<p>Data collected with orders is handled as described in our privacy policy.</p>
<h3>10. Governing law</h3>
<p>These terms are governed by the law of <strong>[COUNTRY]</strong>. Any dispute is first settled amicably, then before the courts of <strong>[CITY]</strong>.</p>
)";

// Sections 2 and 6 make one promise in two places: browsing data and audience or marketing cookies
// wait for the visitor's consent. These are statements about how the storefront behaves, so a
// change to what it collects has to be carried into this text. The retention period in section 4
// is left in brackets for the shop.
const char* const kPrivacyFr = R"(<h2>Politique de confidentialité</h2>
<p>Ce texte est un modèle à personnaliser : remplacez les parties entre crochets. Il explique comment [NOM DE LA BOUTIQUE] collecte et utilise vos données personnelles.</p>
<h3>1. Responsable du traitement</h3>
<p>Le responsable du traitement est <strong>[NOM DE LA BOUTIQUE]</strong>, [ADRESSE], joignable par e-mail à [EMAIL] ou par téléphone au [TELEPHONE].</p>
<h3>2. Données collectées</h3>
<p>Nous collectons uniquement les données nécessaires à nos services :</p>
<ul>
<li>les données d’identité et de contact (nom, téléphone, e-mail, adresse de livraison) ;</li>
<li>les données de commande et de paiement, sans les données complètes de carte ;</li>
<li>les données du compte client, le cas échéant ;</li>
<li>les données techniques et de navigation, uniquement avec votre consentement.</li>
</ul>
<h3>3. Finalités</h3>
<p>Vos données servent à traiter et livrer vos commandes, à vous informer de leur suivi, à répondre à vos demandes et, avec votre accord, à vous envoyer nos offres.</p>
<h3>4. Base légale et durées</h3>
<p>Le traitement repose sur l’exécution de la commande, nos obligations légales ou votre consentement. Les données de commande sont conservées, en principe, jusqu’à <strong>[5 ans / 10 ans]</strong>.</p>
<h3>5. Destinataires</h3>
<p>Vos données ne sont transmises qu’aux prestataires nécessaires (livraison, paiement, hébergement). Elles ne sont jamais vendues.</p>
<h3>6. Cookies</h3>
<p>Les cookies de mesure d’audience et de marketing ne sont déposés qu’après le choix que vous faites dans le bandeau de consentement.</p>
<h3>7. Vos droits</h3>
<p>Vous pouvez accéder à vos données, les faire rectifier ou supprimer et vous opposer à leur traitement en écrivant à [EMAIL].</p>
<h3>8. Sécurité</h3>
<p>Nous prenons des mesures raisonnables pour protéger vos données contre la perte, l’accès non autorisé et la divulgation.</p>
)";

// Eight sections as in the French policy. Section 2 goes straight to its list, without the
// sentence that introduces it in French; the four items still match one to one.
const char* const kPrivacyEn = R"(<h2>Privacy policy</h2>
<p>This text is a template to customise: replace the parts in square brackets. It explains how [SHOP NAME] collects and uses your personal data.</p>
<h3>1. Controller</h3>
<p>The controller is <strong>[SHOP NAME]</strong>, [ADDRESS], reachable by email at [EMAIL] or by phone at [PHONE].</p>
<h3>2. Data we collect</h3>
<ul>
<li>Identity and contact details (name, phone, email, delivery address).</li>
<li>Order and payment data, without full card data.</li>
<li>Customer account data, where applicable.</li>
<li>Technical and browsing data, only with your consent.</li>
</ul>
<h3>3. Purposes</h3>
<p>We use your data to process and deliver your orders, keep you informed, answer your requests and, with your consent, send you our offers.</p>
<h3>4. Legal basis and retention</h3>
<p>Processing rests on performing your order, our legal obligations or your consent. Order data is kept, as a rule, for up to <strong>[5 / 10 years]</strong>.</p>
<h3>5. Recipients</h3>
<p>Your data is shared only with the providers we need (delivery, payment, hosting). It is never sold.</p>
<h3>6. Cookies</h3>
<p>Analytics and marketing cookies are set only after the choice you make in the consent banner.</p>
<h3>7. Your rights</h3>
<p>You may access, correct or delete your data and object to its processing by writing to [EMAIL].</p>
<h3>8. Security</h3>
<p>We take reasonable measures to protect your data against loss, unauthorised access and disclosure.</p>
)";

// Two periods look alike and mean different things: "[7 / 14 jours]" in section 1 runs from the
// customer's receipt and limits the request, while "[7 à 14 jours]" in section 5 is the time to
// refund once the item is back and checked. The exclusions in section 3 take up those in section 6
// of the terms (personalised, perishable, unsealed hygiene goods), so both lists have to agree.
const char* const kReturnsFr = R"(<h2>Politique de retours et remboursements</h2>
<p>Ce texte est un modèle à personnaliser : remplacez les parties entre crochets. Il décrit les conditions de retour des produits achetés chez <strong>[NOM DE LA BOUTIQUE]</strong>.</p>
<h3>1. Délai</h3>
<p>Vous disposez de <strong>[7 / 14 jours]</strong> à compter de la réception pour demander un retour.</p>
<h3>2. Conditions</h3>
<p>L’article doit être à l’état neuf, dans son emballage d’origine avec ses accessoires et étiquettes, et accompagné de la preuve d’achat.</p>
<h3>3. Produits non retournables</h3>
<ul>
<li>les denrées périssables ou alimentaires ouvertes ;</li>
<li>les sous-vêtements descellés, les cosmétiques ou produits d’hygiène ;</li>
<li>les produits personnalisés ou fabriqués sur commande ;</li>
<li>les produits endommagés par une mauvaise utilisation.</li>
</ul>
<h3>4. Procédure</h3>
<p>Contactez-nous à <strong>[EMAIL]</strong> ou au <strong>[TELEPHONE]</strong>, puis envoyez l’article à <strong>[ADRESSE DE RETOUR]</strong>. Les frais de retour sont à la charge du client, sauf erreur de la boutique ou produit défectueux.</p>
<h3>5. Remboursement</h3>
<p>Après réception et vérification de l’article, le remboursement intervient sous <strong>[7 à 14 jours]</strong>, par le moyen de paiement d’origine ou sous forme d’avoir.</p>
<h3>6. Échange</h3>
<p>Un échange contre un autre article ou une autre taille est possible selon les stocks disponibles.</p>
<h3>7. Colis endommagé à la livraison</h3>
<p>Signalez tout colis endommagé dans les <strong>[48 heures]</strong> suivant la livraison, photos à l’appui.</p>
)";

// Seven sections with the same four exclusions as the French text. The days to ask for a return,
// the days to refund and the 48 hours to report damage are separate placeholders, and so is the
// return address, apart from the registered office in the notice.
const char* const kReturnsEn = R"(<h2>Returns and refunds</h2>
<p>This text is a template to customise: replace the parts in square brackets. It sets out how items bought from <strong>[SHOP NAME]</strong> can be returned.</p>
<h3>1. Time limit</h3>
<p>You have <strong>[7 / 14 days]</strong> from receipt to request a return.</p>
<h3>2. Conditions</h3>
<p>The item must be as new, in its original packaging with its accessories and tags, with proof of purchase.</p>
<h3>3. Non-returnable items</h3>
<ul>
<li>Perishable or opened food.</li>
<li>Unsealed underwear, cosmetics or hygiene products.</li>
<li>Personalised or made-to-order products.</li>
<li>Products damaged by misuse.</li>
</ul>
<h3>4. How to return</h3>
<p>Contact us at <strong>[EMAIL]</strong> or <strong>[PHONE]</strong>, then send the item to <strong>[RETURN ADDRESS]</strong>. Return costs are paid by the customer unless the shop made an error or the product is faulty.</p>
<h3>5. Refund</h3>
<p>Once the item is received and checked, the refund is made within <strong>[7 to 14 days]</strong>, by the original payment method or as a credit note.</p>
<h3>6. Exchange</h3>
<p>An exchange for another item or size is possible, subject to stock.</p>
<h3>7. Damaged on delivery</h3>
<p>Report a damaged parcel within <strong>[48 hours]</strong> of delivery, with photos.</p>
)";

}  // namespace

// Only "en", after trimming and lower-casing, chooses English; every other code, an empty one
// included, gives French. So " EN " is English but "en_GB" is French, and a caller holding a full
// locale name goes through forLocale, which cuts the region off first.
StorefrontLegalTemplates::StorefrontLegalTemplates(QString languageCode, Host host)
    : english_(languageCode.trimmed().toLower() == QLatin1String("en")), host_(std::move(host)) {}

StorefrontLegalTemplates StorefrontLegalTemplates::forLocale(const QString& localeName,
                                                             const platform::DeploymentSettings& settings) {
    // Cut at the first underscore, then at the first hyphen: "en_GB" and "en-GB" both give "en",
    // and a bare "fr" passes unchanged. An empty name, or one that starts with a separator, leaves
    // nothing and is taken as French.
    const QString language = localeName.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
    return StorefrontLegalTemplates(language.isEmpty() ? QStringLiteral("fr") : language,
                                    {settings.value(platform::Setting::storefrontHostName),
                                     settings.value(platform::Setting::storefrontHostAddress)});
}

// A blank host setting becomes a visible placeholder in the chosen language rather than an empty
// gap in a legal statement.
QString StorefrontLegalTemplates::legalNotice() const {
    const QString name = host_.name.trimmed();
    const QString address = host_.address.trimmed();
    QString who;
    // With both parts blank, one bracket asks for both. It holds none of the characters escapeText
    // changes, so it goes in as it is.
    if (name.isEmpty() && address.isEmpty()) {
        who = english_ ? QStringLiteral("[HOSTING PROVIDER, ADDRESS]") : QStringLiteral("[HÉBERGEUR, ADRESSE]");
    } else {
        // At least one part is filled here, and only the other gets a bracket: an English notice
        // with the name "A & B" and no address has "A & B, [ADDRESS]".
        const QString n = name.isEmpty() ? (english_ ? QStringLiteral("[HOSTING PROVIDER]") : QStringLiteral("[HÉBERGEUR]")) : name;
        const QString a = address.isEmpty() ? (english_ ? QStringLiteral("[ADDRESS]") : QStringLiteral("[ADRESSE]")) : address;
        // The settings are plain text going into HTML: the example becomes "A &amp; B, [ADDRESS]",
        // and a "<" in a name could otherwise open a tag.
        who = StorefrontLegalHtml::escapeText(n + QStringLiteral(", ") + a);
    }
    QString html = QString::fromUtf8(english_ ? kLegalNoticeEn : kLegalNoticeFr);
    // Every occurrence is replaced, so a text may name the host more than once. The strong marks
    // are added after the escaping, which would otherwise turn them into visible text.
    html.replace(QStringLiteral("@host"), QStringLiteral("<strong>") + who + QStringLiteral("</strong>"));
    return html;
}

// Compares with the form field names, not the stored keys: "site_web_cgv" finds the terms, "cgv"
// finds nothing. A field added to StorefrontLegalFields needs its own line here before it has a
// template.
std::optional<QString> StorefrontLegalTemplates::htmlForField(const QString& fieldName) const {
    if (fieldName == StorefrontLegalFields::mentionsLegales) return legalNotice();
    if (fieldName == StorefrontLegalFields::cgv) return QString::fromUtf8(english_ ? kCgvEn : kCgvFr);
    if (fieldName == StorefrontLegalFields::politiqueConfidentialite) return QString::fromUtf8(english_ ? kPrivacyEn : kPrivacyFr);
    if (fieldName == StorefrontLegalFields::politiqueRetours) return QString::fromUtf8(english_ ? kReturnsEn : kReturnsFr);
    // Tells an unknown field apart from an empty text, so the caller has to test the result before
    // using it.
    return std::nullopt;
}
