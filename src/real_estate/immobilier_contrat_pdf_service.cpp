/*
 * Writes a French lease contract as a PDF from a shop and a lease. generatePdf waits for the
 * header's images, then has icpVariables settle each name, date and amount in one IcpVars. The
 * clause builders turn these into paragraphs, and icpDocument stacks header, parties, articles and
 * signatures in reading order before rendering. Whether an owner is known steers the lessor's
 * clause, phone, signatory and stamp, while the deposit and the agency fee decide which articles
 * exist and how the later ones are numbered. Sharing the bytes is a separate step left to the
 * caller.
 */
#include "real_estate/immobilier_contrat_pdf_service.h"

#include "clock/clock.h"
#include "documents/contrat_pdf_header.h"
#include "documents/contrat_pdf_text.h"
#include "documents/invoice_figures.h"
#include "foundation/money.h"
#include "pdf/numbers_to_letters.h"
#include "pdf/pdf_fonts.h"
#include "pdf/pdf_printing.h"
#include "real_estate/acteur_immobilier_keys.h"
#include "real_estate/bien_immobilier.h"
#include "real_estate/bien_immobilier_keys.h"
#include "session/boutique_signataire.h"
#include "session/entreprise_keys.h"

#include <algorithm>

namespace {

using ContratPdfText::b;
using ContratPdfText::Parts;

// Doubles as the mark of a missing value: icpVariables and icpBailleurParts compare fields with
// it, so a field that falls back to other text would slip past those tests.
const QString kIcpDash = QStringLiteral("—");
const QString kIcpDateFormat = QStringLiteral("dd/MM/yyyy");

// What the lease's text says, worked out once from the shop and the lease.
struct IcpVars {
    // True as soon as the lease or the property names an owner; otherwise the shop itself appears
    // as lessor, acting as manager.
    bool bailleurProprietaire = false;
    QString proprietaireNom, gerantTitre, gerantNom, bailleurAdresse;
    // Unset here means nothing to print, where most of the plain strings carry a dash instead: an
    // unset phone drops its whole phrase from the clause.
    std::optional<QString> bailleurTelephone, representantTitre;
    QString signataireBailleur;
    QString locataireNom, locataireAdresse, locatairePiece;
    std::optional<QString> locataireTelephone;
    QString bienNom, bienNature, bienAffectation, bienAdresse, bienPieces, bienCompteurs, bienDestination;
    QString dateDebutTexte, dateFinTexte, dateSignatureTexte, periodiciteTexte;
    QString loyerMontant, loyerLettres, chargesMontant, chargesLettres, periodeMontant, periodeLettres;
    QString totalMontant, totalLettres, cautionMontant, cautionLettres, fraisAgenceMontant, fraisAgenceLettres;
    QString conditionsTexte, ville, deviseCode;
    // The raw numbers stay beside their printed forms because the articles test charges, deposit
    // and fee against zero, which a formatted amount could not tell them.
    qint64 duree = 0, charges = 0, caution = 0, fraisAgence = 0;
};

// The text a map holds under key, whatever its kind ("3" for a number); empty when absent.
QString icpText(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    if (v.isNull()) return {};
    if (v.isString()) return v.toString();
    if (v.isInt()) return QString::number(v.toInt());
    // A value that is neither text nor an integer falls back to its debug form, so the field still
    // shows something instead of looking absent.
    return v.debugString();
}

// Trimming only decides whether the text is blank; what comes back keeps its own spaces, so a
// caller that wants them gone must trim again.
std::optional<QString> icpNonBlank(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    return text;
}
std::optional<QString> icpNonBlank(const std::optional<QString>& text) { return text ? icpNonBlank(*text) : std::nullopt; }

// The outer trim removes the joining space when one of the two names is missing. With both missing
// the result is empty, which callers read as no such person.
QString icpPersonName(const docdb::Map& person) {
    return (icpText(person, ActeurImmobilierKeys::prenom) + QLatin1Char(' ') + icpText(person, ActeurImmobilierKeys::nom)).trimmed();
}

// A value that is absent or of another kind becomes an empty map, so the lookups made on it yield
// empty texts and callers need no check of their own.
docdb::Map icpMap(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    return v.isMap() ? v.toMap() : docdb::Map{};
}

// The day is taken after the change to local time, since the two can differ: 31/03 at 23:30 UTC is
// already 01/04 on a device one hour ahead.
QString icpDate(const QDateTime& d) { return d.isValid() ? d.toLocalTime().date().toString(kIcpDateFormat) : kIcpDash; }

QString icpTypeBienLabel(const QString& stored) {
    // The left side must match the stored kind exactly, case and accents included. Both sides are
    // UTF-8 literals, hence fromUtf8 for texts such as "Entrepôt". A kind missing from the table
    // prints as it is stored.
    static const std::pair<const char*, const char*> labels[] = {
        {"Maison", "Maison d'habitation"}, {"Appartement", "Appartement"},       {"Local Commercial", "Local commercial"},
        {"Boutique", "Boutique / commerce"}, {"Bureau", "Bureau"},              {"Entrepôt", "Entrepôt / dépôt"},
        {"Immeuble", "Immeuble"}};
    for (const auto& [kind, label] : labels)
        if (stored == QString::fromUtf8(kind)) return QString::fromUtf8(label);
    return stored.isEmpty() ? QStringLiteral("Bien immobilier") : stored;
}

// The address's last comma-separated part, "Conakry" when only blanks are left.
QString icpExtractVille(const QString& address) {
    // Each part that is not blank replaces the one before, so "Rue 5, Centre, Kindia, " gives
    // "Kindia": the blank after the last comma is passed over.
    QString ville;
    for (const QString& part : address.split(QLatin1Char(',')))
        if (!part.trimmed().isEmpty()) ville = part.trimmed();
    return ville.isEmpty() ? QStringLiteral("Conakry") : ville;
}

// Settles the fallbacks once, so that the clause builders mostly place ready texts. The current
// time is a parameter and serves only for the signing date; the lease's own dates come from the
// lease.
IcpVars icpVariables(const Boutique& shop, const ContratLocation& c, const QDateTime& now) {
    IcpVars v;
    const docdb::Map& bien = c.bien;
    const QString ownerOfLease = icpPersonName(c.proprietaire);
    const QString ownerOfProperty = icpPersonName(icpMap(bien, BienImmobilierKeys::proprietaire));
    v.bailleurProprietaire = !ownerOfLease.isEmpty() || !ownerOfProperty.isEmpty();
    // The lease's own owner comes before the one recorded on the property, and the shop's name
    // stands in when neither has a name.
    v.proprietaireNom = !ownerOfLease.isEmpty() ? ownerOfLease : !ownerOfProperty.isEmpty() ? ownerOfProperty : shop.nom;
    v.gerantTitre = BoutiqueSignataire::titreImprime(shop, QStringLiteral("Le Gérant"));
    // A blank manager's name becomes the dash, which later makes the lessor's clause give the
    // title alone.
    v.gerantNom = icpNonBlank(shop.nomGerant) ? shop.nomGerant->trimmed() : kIcpDash;
    const QString enterpriseAddress = icpText(shop.entreprise, EntrepriseKeys::adresse);
    // The shop's address comes before its enterprise's. The dash stands when both are blank, and
    // it is turned back into an empty text further down, before a town is looked for.
    v.bailleurAdresse = icpNonBlank(shop.adresse) ? *shop.adresse : icpNonBlank(enterpriseAddress) ? enterpriseAddress : kIcpDash;
    // An owner who signs as lessor is reached on his own phone, not the managing business's.
    if (v.bailleurProprietaire) {
        // The same test as for the owner's name, so the phone belongs to the person named. An
        // owner taken from the lease who has no phone does not borrow that of the property's
        // owner.
        const docdb::Map& owner = !ownerOfLease.isEmpty() ? c.proprietaire : icpMap(bien, BienImmobilierKeys::proprietaire);
        v.bailleurTelephone = icpNonBlank(icpText(owner, ActeurImmobilierKeys::telephone));
    } else {
        v.bailleurTelephone = icpNonBlank(shop.telephone);
    }
    // A title goes under the signature only when the manager signs for the shop; an owner signs
    // under his name alone.
    if (!v.bailleurProprietaire) v.representantTitre = v.gerantTitre;
    v.signataireBailleur = v.bailleurProprietaire ? v.proprietaireNom : v.gerantNom;

    const QString tenant = icpPersonName(c.locataire);
    v.locataireNom = tenant.isEmpty() ? kIcpDash : tenant;
    v.locataireAdresse = icpNonBlank(icpText(c.locataire, ActeurImmobilierKeys::adresse)).value_or(kIcpDash);
    v.locataireTelephone = icpNonBlank(icpText(c.locataire, ActeurImmobilierKeys::telephone));
    v.locatairePiece = icpNonBlank(icpText(c.locataire, ActeurImmobilierKeys::numeroPieceIdentite)).value_or(kIcpDash);

    v.bienNom = icpNonBlank(icpText(bien, BienImmobilierKeys::nom)).value_or(kIcpDash);
    v.bienNature = icpTypeBienLabel(icpText(bien, BienImmobilierKeys::type));
    v.bienAffectation = BienImmobilier::affectationLabelFromMap(bien);
    QStringList address;
    for (const QString& key : {BienImmobilierKeys::adresse, BienImmobilierKeys::quartier, BienImmobilierKeys::ville})
        if (const auto part = icpNonBlank(icpText(bien, key))) address << *part;
    // Left empty rather than dashed when no part is known: the articles then skip the line, and
    // the town is sought in the lessor's address instead.
    v.bienAdresse = address.join(QStringLiteral(", "));
    v.bienPieces = icpText(bien, BienImmobilierKeys::nombrePieces);
    QStringList meters;
    if (const auto eau = icpNonBlank(icpText(bien, BienImmobilierKeys::numeroEau))) meters << QStringLiteral("Eau n° ") + *eau;
    if (const auto elec = icpNonBlank(icpText(bien, BienImmobilierKeys::numeroElectricite)))
        meters << QStringLiteral("Électricité n° ") + *elec;
    // Holds one meter, both or neither; the separator appears only between two, and an empty text
    // drops the line from article 2.
    v.bienCompteurs = meters.join(QStringLiteral(" · "));
    v.bienDestination = BienImmobilier::destinationContratFromMap(bien);

    v.dateDebutTexte = icpDate(c.dateDebut);
    v.dateFinTexte = icpDate(c.dateFin);
    // The signing date is the day of generation, not a date of the lease, so generating the same
    // contract on another day prints another date.
    v.dateSignatureTexte = icpDate(now);
    v.periodiciteTexte = c.periodiciteLabel();

    // Money in currency units, and its words in French: whole units, then the cents apart.
    v.deviseCode = shop.devise;
    const auto money = [&](qint64 amount) { return Money::moneyFormat(docdb::Value(amount), v.deviseCode); };
    const auto words = [&](qint64 amount) { return InvoiceRules::amountInWords(amount, v.deviseCode, QStringLiteral("fr")); };
    const qint64 monthly = c.loyerMensuel + c.chargesMensuelles;
    // Keeps a payment period within the lease and at one month or more: a rhythm of 12 months on a
    // lease of 6 bills 6, and a rhythm of 0 bills 1.
    const qint64 monthsPerPeriod = std::max<qint64>(1, std::min<qint64>(c.periodicitePaiementMois, std::max<qint64>(1, c.duree)));
    v.loyerMontant = money(c.loyerMensuel);
    v.loyerLettres = words(c.loyerMensuel);
    v.chargesMontant = money(c.chargesMensuelles);
    v.chargesLettres = words(c.chargesMensuelles);
    // With a rent of 1000, charges of 200 and a quarterly rhythm on a one-year lease, the period
    // comes to 3 x 1200 = 3600.
    v.periodeMontant = money(monthsPerPeriod * monthly);
    v.periodeLettres = words(monthsPerPeriod * monthly);
    // Counted in months, not in periods: 10 months paid every 3 stay at 10 months' money, where
    // four full periods would bill 12.
    v.totalMontant = money(c.duree * monthly);
    v.totalLettres = words(c.duree * monthly);
    v.cautionMontant = money(c.caution);
    v.cautionLettres = words(c.caution);
    v.fraisAgenceMontant = money(c.fraisAgence);
    v.fraisAgenceLettres = words(c.fraisAgence);
    // Absent and blank conditions both end up empty, which is what makes icpArticles leave their
    // article out.
    v.conditionsTexte = c.conditionsParticulieres.value_or(QString()).trimmed();
    // A shop without any address signs in Conakry, not in "—".
    const QString lessorAddress = v.bailleurAdresse == kIcpDash ? QString() : v.bailleurAdresse;
    // The property's address is tried first. The town found serves twice, in the article that
    // names the courts and in the line that says where the contract was signed, so both agree.
    v.ville = icpExtractVille(v.bienAdresse.isEmpty() ? lessorAddress : v.bienAdresse);
    v.duree = c.duree;
    v.charges = c.chargesMensuelles;
    v.caution = c.caution;
    v.fraisAgence = c.fraisAgence;
    return v;
}

// Two wordings for one role: an owner is presented as a person in his own name, the shop as an
// agent represented by its manager. Both close on the defined term « LE BAILLEUR », which the
// articles then rely on.
Parts icpBailleurParts(const Boutique& shop, const IcpVars& v) {
    if (v.bailleurProprietaire) {
        Parts p{b(v.proprietaireNom), QStringLiteral(", propriétaire du bien objet des présentes, domicilié(e) à "), b(v.bailleurAdresse)};
        // The phrase and its number go in together, so a missing phone leaves no dangling words in
        // the sentence.
        if (v.bailleurTelephone) {
            p.push_back(QStringLiteral(", joignable au "));
            p.push_back(b(*v.bailleurTelephone));
        }
        p.push_back(QStringLiteral(", ci-après dénommé « LE BAILLEUR »"));
        return p;
    }
    Parts p{b(shop.nom), QStringLiteral(", agissant en qualité de gestionnaire / mandataire du propriétaire, représentée par "),
            b(v.gerantTitre)};
    // The dash means the shop has no manager's name, and the title already written then stands
    // alone for the representative.
    if (v.gerantNom != kIcpDash) {
        p.push_back(QStringLiteral(", "));
        p.push_back(b(v.gerantNom));
    }
    p.push_back(QStringLiteral(", domiciliée à "));
    p.push_back(b(v.bailleurAdresse));
    if (v.bailleurTelephone) {
        p.push_back(QStringLiteral(", téléphone : "));
        p.push_back(b(*v.bailleurTelephone));
    }
    p.push_back(QStringLiteral(", ci-après dénommée « LE BAILLEUR »"));
    return p;
}

// The phone is left out when unknown, whereas address and identity number print the dash: their
// phrases are part of the fixed sentence and leave a visible gap to fill by hand.
Parts icpLocataireParts(const IcpVars& v) {
    Parts p{b(v.locataireNom), QStringLiteral(", domicilié(e) à "), b(v.locataireAdresse)};
    if (v.locataireTelephone) {
        p.push_back(QStringLiteral(", téléphone : "));
        p.push_back(b(*v.locataireTelephone));
    }
    p.push_back(QStringLiteral(", titulaire de la carte d'identité nationale n° "));
    p.push_back(b(v.locatairePiece));
    p.push_back(QStringLiteral(", ci-après dénommé « LE LOCATAIRE »"));
    return p;
}

// Articles from 8 on close the gaps the optional deposit and agency fee leave.
QString icpNumArticle(const IcpVars& v, int nominal, const QString& title) {
    // Nominal numbers assume both optional articles are present. Nominal 8 prints 8 with deposit
    // and fee, 7 with one of them and 6 with neither. The two tests must stay the same as those
    // that add these articles in icpArticles, or the numbers would skip or repeat.
    int n = nominal;
    if (v.fraisAgence <= 0) --n;
    if (v.caution <= 0) --n;
    return QStringLiteral("Article %1 : ").arg(n) + title;
}

// The order of the calls is the order on paper, and the titles carry their numbers as text, so
// moving or inserting an article means renumbering by hand those that follow it.
std::vector<pdf::BlockPtr> icpArticles(const IcpVars& v) {
    using ContratPdfText::article;
    using ContratPdfText::articlePlain;
    const QString nl = QStringLiteral("\n");
    // Gives an amount in figures with its words in brackets, both bold and the brackets plain, so
    // that each sum in the contract has the same form.
    const auto amount = [&](const QString& money, const QString& words) {
        return Parts{b(money), QStringLiteral(" ("), b(words), QStringLiteral(")")};
    };
    const auto append = [](Parts& to, const Parts& more) { to.insert(to.end(), more.begin(), more.end()); };
    // The label is made lower case because it lands in the middle of a sentence, in articles 4 and
    // 5.
    const QString periodicite = v.periodiciteTexte.toLower();
    std::vector<pdf::BlockPtr> out;

    // The first five titles have fixed numbers, since nothing optional comes before them.
    out.push_back(articlePlain(
        QStringLiteral("ARTICLE 1er : TEXTES APPLICABLES"),
        QStringLiteral("Le présent contrat de bail est régi par la Constitution de la République de Guinée, par les Actes uniformes de "
                       "l'OHADA, notamment l'Acte uniforme relatif au droit des contrats, par les principes généraux du droit civil tels "
                       "qu'appliqués en Guinée, par les usages locaux en matière de location, ainsi que par les lois et règlements en "
                       "vigueur en République de Guinée non contraires aux dispositions d'ordre public.")));

    Parts objet{QStringLiteral("Par les présentes, le Bailleur donne en location au Locataire, qui accepte, le bien immobilier désigné "
                               "ci-après :"),
                nl, QStringLiteral("• Désignation : "), b(v.bienNom), nl, QStringLiteral("• Nature : "), b(v.bienNature), nl,
                QStringLiteral("• Affectation : "), b(v.bienAffectation)};
    const std::pair<QString, QString> optional[] = {{QStringLiteral("• Adresse : "), v.bienAdresse},
                                                    {QStringLiteral("• Nombre de pièces : "), v.bienPieces},
                                                    {QStringLiteral("• Compteurs : "), v.bienCompteurs}};
    for (const auto& [label, value] : optional) {
        // The line break travels with its label, so a skipped detail leaves no empty line in the
        // list.
        if (value.isEmpty()) continue;
        append(objet, Parts{nl, label, b(value)});
    }
    // The destination must read on directly from « destiné », with its own preposition and without
    // a final stop, because the stop is added here.
    append(objet, Parts{nl, QStringLiteral("Le bien est destiné "), b(v.bienDestination), QStringLiteral("."), nl,
                        QStringLiteral("Toute modification de destination devra faire l'objet d'un accord écrit préalable du Bailleur.")});
    out.push_back(article(QStringLiteral("Article 2 : OBJET DU CONTRAT"), objet));

    // Figures and words come from the same number, so they cannot disagree. The thirty days are
    // fixed wording that no field of the lease changes.
    out.push_back(article(
        QStringLiteral("Article 3 : DURÉE DU BAIL"),
        Parts{QStringLiteral("Le présent bail est consenti et accepté pour une durée de "), b(QString::number(v.duree)), QStringLiteral(" ("),
              b(nombreEnLettresFr(v.duree)), QStringLiteral(") mois, prenant effet le "), b(v.dateDebutTexte),
              QStringLiteral(" et expirant le "), b(v.dateFinTexte),
              QStringLiteral(" inclus, sans tacite reconduction, sauf renouvellement expressément convenu par écrit entre les parties au "
                             "moins trente (30) jours avant la date d'échéance.")}));

    Parts loyer{QStringLiteral("Le loyer mensuel est fixé à ")};
    append(loyer, amount(v.loyerMontant, v.loyerLettres));
    loyer.push_back(QStringLiteral("."));
    // Without charges the sentence disappears, while the period and total amounts below keep their
    // wording; they already include the charges, which are then zero.
    if (v.charges > 0) {
        append(loyer, Parts{nl, QStringLiteral("Les charges locatives mensuelles sont fixées à ")});
        append(loyer, amount(v.chargesMontant, v.chargesLettres));
        loyer.push_back(QStringLiteral("."));
    }
    // The label shown in brackets and the amount come from the same payment rhythm, but the amount
    // is capped at the lease's length: a yearly rhythm on a lease of 6 months shows 6 months'
    // money.
    append(loyer, Parts{nl, QStringLiteral("Le montant total dû par période de paiement ("), b(periodicite), QStringLiteral(") s'élève à ")});
    append(loyer, amount(v.periodeMontant, v.periodeLettres));
    append(loyer, Parts{QStringLiteral(", loyer et charges comprises."), nl,
                        QStringLiteral("Sur l'ensemble de la durée du bail, le montant contractuel total est de ")});
    append(loyer, amount(v.totalMontant, v.totalLettres));
    loyer.push_back(QStringLiteral("."));
    out.push_back(article(QStringLiteral("Article 4 : LOYER ET CHARGES"), loyer));

    out.push_back(article(
        QStringLiteral("Article 5 : MODALITÉS DE PAIEMENT"),
        Parts{QStringLiteral("Le loyer et les charges sont payables "), b(periodicite),
              QStringLiteral(", à terme échu, au lieu convenu entre les parties ou au domicile du Bailleur / de son mandataire."), nl,
              QStringLiteral("Chaque paiement donne lieu à la remise d'un reçu daté et signé, que le Locataire est invité à conserver."), nl,
              QStringLiteral("En cas de retard de paiement supérieur à quinze (15) jours après l'échéance, des pénalités de retard pourront "
                             "être appliquées conformément aux usages et à la réglementation en vigueur, sans préjudice des voies de "
                             "recouvrement et de résiliation prévues au présent contrat.")}));

    // The same test as in icpNumArticle; changing one without the other would put the later
    // numbers out of step.
    if (v.caution > 0) {
        Parts caution{QStringLiteral("À la signature des présentes, le Locataire verse au Bailleur un dépôt de garantie d'un montant de ")};
        append(caution, amount(v.cautionMontant, v.cautionLettres));
        append(caution,
               Parts{QStringLiteral(", destiné à garantir l'exécution de ses obligations, notamment le paiement des loyers et des charges, "
                                    "les réparations locatives et la remise en état des lieux."),
                     nl,
                     QStringLiteral("Ce dépôt ne porte pas intérêt. Il sera restitué au Locataire, déduction faite des sommes restant dues, "
                                    "dans un délai de trente (30) jours suivant la restitution effective des clés et l'établissement de "
                                    "l'état des lieux de sortie contradictoire.")});
        out.push_back(article(QStringLiteral("Article 6 : DÉPÔT DE GARANTIE (CAUTION)"), caution));
    }
    if (v.fraisAgence > 0) {
        Parts frais{QStringLiteral("Les frais d'agence ou de négociation liés à la conclusion du présent bail sont fixés à ")};
        append(frais, amount(v.fraisAgenceMontant, v.fraisAgenceLettres));
        frais.push_back(QStringLiteral(", à la charge du Locataire, payables à la signature du contrat."));
        // The fee takes number 6 when no deposit article has used it, and 7 otherwise.
        out.push_back(article(v.caution > 0 ? QStringLiteral("Article 7 : FRAIS D'AGENCE") : QStringLiteral("Article 6 : FRAIS D'AGENCE"),
                              frais));
    }

    // From here on, titles pass the number they would bear with both optional articles present,
    // and icpNumArticle brings it down as needed.
    out.push_back(articlePlain(
        icpNumArticle(v, 8, QStringLiteral("ÉTAT DES LIEUX")),
        QStringLiteral("Un état des lieux d'entrée et un état des lieux de sortie seront établis contradictoirement entre les parties et "
                       "annexés au présent contrat. Le Locataire déclare prendre les lieux dans l'état où il les a visités, sous réserve "
                       "des observations portées à l'état des lieux d'entrée.")));
    // The list is one string with its own bullets and line breaks, as articlePlain takes plain
    // text. A value to be set in bold would need article and its parts, as in article 2.
    out.push_back(articlePlain(
        icpNumArticle(v, 9, QStringLiteral("OBLIGATIONS DU BAILLEUR")),
        QStringLiteral("Le Bailleur s'engage à :\n"
                       "• assurer au Locataire la jouissance paisible et exclusive des lieux loués pendant toute la durée du bail ;\n"
                       "• garantir au Locataire une occupation tranquille et le garantir contre les vices cachés du bien ;\n"
                       "• effectuer les grosses réparations touchant la structure, la toiture, les canalisations principales et les "
                       "parties communes, sauf faute du Locataire ;\n"
                       "• remettre au Locataire les clés et les documents nécessaires à l'usage des lieux.")));
    out.push_back(articlePlain(
        icpNumArticle(v, 10, QStringLiteral("OBLIGATIONS DU LOCATAIRE")),
        QStringLiteral("Le Locataire s'engage à :\n"
                       "• payer le loyer et les charges aux échéances convenues ;\n"
                       "• occuper les lieux en bon père de famille et conformément à la destination prévue au contrat ;\n"
                       "• assurer l'entretien courant des lieux et les menues réparations ;\n"
                       "• n'effectuer aucuns travaux de transformation sans l'accord écrit préalable du Bailleur ;\n"
                       "• ne pas sous-louer, céder ou prêter tout ou partie des lieux sans l'accord écrit du Bailleur ;\n"
                       "• respecter la tranquillité du voisinage et les règlements en vigueur ;\n"
                       "• souscrire et payer les abonnements d'eau, d'électricité et les services à usage personnel, sauf convention "
                       "contraire ;\n"
                       "• restituer les lieux en bon état de réparations locatives à la fin du bail, sauf usure normale.")));
    out.push_back(articlePlain(
        icpNumArticle(v, 11, QStringLiteral("TRAVAUX ET AMÉNAGEMENTS")),
        QStringLiteral("Les améliorations et aménagements réalisés par le Locataire avec l'accord du Bailleur resteront acquis au bien à "
                       "la fin du bail, sans indemnité, sauf convention contraire. Aucun travaux ne pourra être entrepris sans l'accord "
                       "préalable des parties.")));
    out.push_back(articlePlain(
        icpNumArticle(v, 12, QStringLiteral("ASSURANCE ET RESPONSABILITÉ")),
        QStringLiteral("Le Locataire est responsable des dommages causés aux lieux loués, au mobilier et aux tiers de son fait ou du fait "
                       "des personnes qu'il héberge. Il lui est recommandé de souscrire une assurance couvrant les risques locatifs et sa "
                       "responsabilité civile, conformément aux usages en vigueur en Guinée.")));
    // The three months' notice belongs to the wording and is not read from the lease, so a
    // different notice has to go into the special conditions.
    out.push_back(articlePlain(
        icpNumArticle(v, 13, QStringLiteral("RÉSILIATION")),
        QStringLiteral("Le présent bail pourra être résilié de plein droit avant son terme, après une mise en demeure restée sans effet, "
                       "en cas de non-paiement du loyer ou des charges, ou en cas de manquement grave de l'une des parties à ses "
                       "obligations. Il pourra également être résilié à l'initiative de l'une ou l'autre des parties moyennant un préavis "
                       "écrit de trois (3) mois, sauf accord amiable ou cas de force majeure.\n"
                       "La partie à l'origine d'une résiliation abusive pourra être tenue au paiement de dommages et intérêts.")));
    out.push_back(articlePlain(
        icpNumArticle(v, 14, QStringLiteral("RENOUVELLEMENT")),
        QStringLiteral("À l'approche du terme du bail, les conditions de son renouvellement (loyer, durée, charges) seront convenues par "
                       "écrit entre les parties. À défaut d'accord, le Locataire devra libérer les lieux à la date d'expiration du "
                       "bail.")));
    // Counts on from here because the special conditions may be absent. With them the last three
    // titles are nominally 15, 16 and 17; without them the last two are 15 and 16, which print as
    // 13 and 14 when deposit and fee are missing too.
    int nominal = 15;
    if (!v.conditionsTexte.isEmpty())
        out.push_back(article(icpNumArticle(v, nominal++, QStringLiteral("CONDITIONS PARTICULIÈRES")), Parts{b(v.conditionsTexte)}));
    out.push_back(article(icpNumArticle(v, nominal++, QStringLiteral("ÉLECTION DE DOMICILE")),
                          Parts{QStringLiteral("Pour l'exécution du présent contrat et de ses suites, les parties élisent domicile :"), nl,
                                QStringLiteral("• Le Bailleur : "), b(v.bailleurAdresse), nl, QStringLiteral("• Le Locataire : "),
                                b(v.locataireAdresse)}));
    // The last title does not advance the counter; an article added after it would need the
    // increment here first.
    out.push_back(article(
        icpNumArticle(v, nominal, QStringLiteral("RÈGLEMENT DES DIFFÉRENDS")),
        Parts{QStringLiteral("Les parties s'efforceront de régler à l'amiable tout différend né de l'interprétation ou de l'exécution du "
                             "présent contrat. À défaut d'accord amiable, compétence est expressément attribuée aux juridictions de "
                             "l'ordre judiciaire de "),
              b(v.ville),
              QStringLiteral(", et notamment au Tribunal de Première Instance compétent, nonobstant pluralité de défendeurs ou appel en "
                             "garantie.")}));
    return out;
}

// Lays out what the variables and builders have settled. Blocks flow in the order they are added,
// and the one choice made here is whether the stamp goes on the lessor's signature.
pdf::Document icpDocument(const Boutique& shop, const ContratLocation& c, const IcpVars& v, const ContratPdfAssets& assets) {
    using ContratPdfText::body;
    using ContratPdfText::bold;
    using ContratPdfText::rich;
    pdf::PageFormat format = pdf::PageFormat::a4();
    // Left, top, right and bottom. What remains of the width has to hold the two fixed-width
    // signature blocks side by side.
    format.margins = QMarginsF(48, 40, 48, 40);
    pdf::Document doc(format);
    doc.setTitle(QStringLiteral("Contrat de bail ") + c.reference);
    doc.add(ContratPdfHeader::header(shop, assets.logo));
    doc.add(pdf::text(QStringLiteral("CONTRAT DE BAIL EN LOCATION"), bold(14), pdf::Align::Center));
    doc.add(pdf::space(6));
    doc.add(pdf::text(QStringLiteral("République de Guinée"), body(10), pdf::Align::Center));
    doc.add(pdf::space(4));
    doc.add(pdf::richText(ContratPdfText::toSpans(Parts{QStringLiteral("Réf. "), b(c.reference)}, 10), body(10), 1.0, pdf::Align::Center));
    doc.add(pdf::space(16));
    doc.add(pdf::text(QStringLiteral("ENTRE LES SOUSSIGNÉS :"), bold(10)));
    doc.add(pdf::space(10));
    // Size and line spacing are repeated for the tenant's paragraph below; change them together to
    // keep the two parties alike.
    doc.add(rich(icpBailleurParts(shop, v), 9.5, 1.35));
    doc.add(pdf::space(8));
    doc.add(pdf::text(QStringLiteral("D'UNE PART"), bold(9.5)));
    doc.add(pdf::space(8));
    doc.add(pdf::text(QStringLiteral("ET,"), body(9.5)));
    doc.add(pdf::space(6));
    doc.add(rich(icpLocataireParts(v), 9.5, 1.35));
    doc.add(pdf::space(8));
    doc.add(pdf::text(QStringLiteral("D'AUTRE PART"), bold(9.5)));
    doc.add(pdf::space(14));
    doc.add(pdf::text(QStringLiteral("Il a été convenu et arrêté ce qui suit :"), bold(9.5)));
    doc.add(pdf::space(10));
    // The returned vector lives until the loop ends, so its blocks can be moved into the document
    // instead of copied.
    for (pdf::BlockPtr& a : icpArticles(v)) doc.add(std::move(a));
    doc.add(pdf::space(20));
    doc.add(rich(Parts{QStringLiteral("Fait en deux (2) exemplaires originaux, revêtus de la même force exécutoire, à "), b(v.ville),
                       QStringLiteral(", le "), b(v.dateSignatureTexte), QStringLiteral(".")},
                 9.5, ContratPdfText::kDefaultLineSpacing));
    doc.add(pdf::space(28));
    // An owner signs in his own hand: the shop's stamp is only for the shop as manager.
    const std::optional<QByteArray> stamp = v.bailleurProprietaire ? std::nullopt : assets.signature;
    // The two blocks have a fixed width and the flexible space between them takes the rest, which
    // pushes them to the opposite margins. The tenant's block gets neither title nor stamp,
    // leaving it to be signed by hand.
    doc.add(pdf::together(pdf::row(
        {{ContratPdfHeader::signatureBlock(QStringLiteral("LE BAILLEUR"), v.signataireBailleur, v.representantTitre, stamp), 0,
          ContratPdfHeader::kSignatureBlockWidth},
         {pdf::flexSpace(), 1},
         {ContratPdfHeader::signatureBlock(QStringLiteral("LE LOCATAIRE"), v.locataireNom, std::nullopt, std::nullopt), 0,
          ContratPdfHeader::kSignatureBlockWidth}})));
    return doc;
}

}  // namespace

// Shop and lease are taken by value because the coroutine is suspended while the images load: its
// own copies outlast the wait, where references could be left pointing at objects the caller has
// since destroyed.
QCoro::Task<QByteArray> ImmobilierContratPdfService::generatePdf(Boutique boutique, ContratLocation contrat) const {
    (void)pdf::PdfFontTheme::load();
    auto loading = ContratPdfHeader::loadAssets(s_.db, s_.guard, boutique);
    const ContratPdfAssets assets = co_await loading;
    // The clock is read once, after the wait, so the signing date is that of the moment the text
    // is made up.
    const IcpVars vars = icpVariables(boutique, contrat, s_.clock.now());
    co_return icpDocument(boutique, contrat, vars, assets).render();
}

// The name comes first here and the bytes first in sharePdf, so mind the order. Nothing is caught:
// an exception raised while sharing reaches whoever awaits this task.
QCoro::Task<void> ImmobilierContratPdfService::shareOrPrint(QString fileName, QByteArray bytes) const {
    auto sharing = DorvikPrinting::sharePdf(std::move(bytes), std::move(fileName));
    co_await sharing;
}

// The same reference is printed under the heading and set in the document's title, so a saved file
// can be matched to its contract.
QString ImmobilierContratPdfService::fileName(const ContratLocation& contrat) { return contrat.reference + QStringLiteral(".pdf"); }
