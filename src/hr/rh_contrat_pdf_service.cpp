/*
 * Turns a shop, a contract and, when there is one, the employee's record into the bytes of a
 * French A4 contract, and hands finished bytes to the printer. Generation runs one way: the
 * header's images are loaded, rcpVariables settles the values and their fallbacks, rcpArticles
 * words the articles from them, and rcpDocument sets header, parties, articles and signatures in
 * order before rendering. A value still unknown after rcpVariables is mostly carried as an em
 * dash, which the later steps print or test for. The free functions keep no state between calls,
 * so the result depends on their arguments and the loaded images.
 */
#include "hr/rh_contrat_pdf_service.h"

#include "documents/contrat_pdf_header.h"
#include "documents/contrat_pdf_text.h"
#include "documents/invoice_figures.h"
#include "foundation/money.h"
#include "hr/contrat_employer_keys.h"
#include "pdf/pdf_fonts.h"
#include "pdf/pdf_printing.h"
#include "session/boutique_signataire.h"
#include "session/entreprise_keys.h"

namespace {

using ContratPdfText::b;
using ContratPdfText::Parts;

// Printed for an unknown value and also compared against: rcpTown and rcpDocument test for it to
// tell a missing address or signatory from a real one. Writing another placeholder into those
// fields would defeat both tests.
const QString kRcpDash = QStringLiteral("—");
// Day first with leading zeros: 5 March 2024 prints as 05/03/2024.
const QString kRcpDateFormat = QStringLiteral("dd/MM/yyyy");

// What the contract's text says, worked out once from the shop, the contract and the employee.
struct RcpVars {
    // Filled by rcpVariables and passed on as const. The texts are ready to print: a missing one
    // already holds its default or the dash, so the layout has no null to handle.
    QString companyName, companyAddress, signatoryTitle, signatoryName;
    QString employeeName, birthDate, birthPlace, nationality, identityNumber;
    QString startDate, endDate, signingDate, jobTitle, town;
    int weeklyHours = 48;
    // The gross is the sum of the four amounts before it. A new allowance has to join that sum in
    // rcpVariables and the list of article 5, or the lines and the total printed under them would
    // disagree.
    qint64 base = 0, transport = 0, costOfLiving = 0, housing = 0, gross = 0;
    QString currency;
};

// A missing text, an empty one and one made of spaces count alike, so a field that was cleared on
// a form falls back just as an absent one does.
bool rcpBlank(const std::optional<QString>& t) { return !t || t->trimmed().isEmpty(); }

// A null value gives none. A value of another type, such as a number, still gives a printable text
// through its debug form. An empty string comes back as it is, which is why callers test the
// result with rcpBlank.
std::optional<QString> rcpMapText(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    if (v.isNull()) return std::nullopt;
    return v.isString() ? v.toString() : v.debugString();
}

// The moment is moved to local time before its date is taken, since the day can differ: 23:30 UTC
// on 4 March is already 5 March on a device one hour ahead. A missing or invalid date gives the
// dash.
QString rcpDate(const std::optional<QDateTime>& d) {
    if (!d || !d->isValid()) return kRcpDash;
    return d->toLocalTime().date().toString(kRcpDateFormat);
}

// The address's last comma-separated part, "Conakry" when only blanks are left.
QString rcpTown(const QString& address) {
    // An unknown address gives an unknown town; the default town is for an address that was
    // written but holds nothing between its commas, such as ", ,".
    if (address == kRcpDash) return kRcpDash;
    QString town;
    // Each part that isn't blank replaces the one before, so the last one wins and a trailing
    // comma does no harm: "Almamya, Kaloum, Conakry, " gives "Conakry". An address without a comma
    // is returned whole, trimmed.
    for (const QString& part : address.split(QLatin1Char(',')))
        if (!part.trimmed().isEmpty()) town = part.trimmed();
    return town.isEmpty() ? QStringLiteral("Conakry") : town;
}

// Looks for "partiel" anywhere in the text, in either case: "Temps Partiel" gives 24. Any other
// text, or none, counts as full time and gives 48.
int rcpWeeklyHours(const std::optional<QString>& tempsTravail) {
    return tempsTravail && tempsTravail->toLower().contains(QStringLiteral("partiel")) ? 24 : 48;
}

// Which source wins differs by value: the contract comes first for the job title, the working time
// and the base salary, while the employee's record comes first for the name and is the sole source
// of the birth details and allowances. Without a record those last ones become dashes and zeros.
RcpVars rcpVariables(const Boutique& shop, const ContratEmployer& c, const std::optional<Employer>& e) {
    RcpVars v;
    const std::optional<QString> enterpriseName = rcpMapText(shop.entreprise, EntrepriseKeys::entreprise);
    const std::optional<QString> enterpriseNom = rcpMapText(shop.entreprise, EntrepriseKeys::nom);
    // The enterprise's two name fields come before the shop's own name, which is taken as it is,
    // even when blank.
    v.companyName = !rcpBlank(enterpriseName) ? *enterpriseName : !rcpBlank(enterpriseNom) ? *enterpriseNom : shop.nom;
    const std::optional<QString> enterpriseAddress = rcpMapText(shop.entreprise, EntrepriseKeys::adresse);
    // The order is the reverse of the name's: the shop's own address first, then the enterprise's,
    // then the dash. The town is derived from this result further down.
    v.companyAddress = !rcpBlank(shop.adresse) ? *shop.adresse : !rcpBlank(enterpriseAddress) ? *enterpriseAddress : kRcpDash;
    v.signatoryTitle = BoutiqueSignataire::titreImprime(shop, QStringLiteral("Directeur Général"));
    v.signatoryName = rcpBlank(shop.nomGerant) ? kRcpDash : shop.nomGerant->trimmed();

    // The copy of the employee kept on the contract is optional, and it gives the name when no
    // record was passed. With a record, the record's name is used without testing whether it is
    // blank.
    const std::optional<QString> copyName = c.employer ? rcpMapText(*c.employer, ContratEmployerKeys::employerCopyNom) : std::nullopt;
    v.employeeName = e ? e->nom : !rcpBlank(copyName) ? *copyName : kRcpDash;
    v.birthDate = e ? rcpDate(e->dateNaissance) : kRcpDash;
    v.birthPlace = e && !rcpBlank(e->lieuNaissance) ? *e->lieuNaissance : kRcpDash;
    // Unlike the other personal details, a missing nationality gets a real default instead of the
    // dash, even when there is no employee record at all.
    v.nationality = e && !rcpBlank(e->nationalite) ? *e->nationalite : QStringLiteral("Guinéenne");
    // The identity document's number is preferred, then the social security number; the dash is
    // left when both are blank or there is no record.
    v.identityNumber = e && !rcpBlank(e->numeroPieceIdentite)     ? *e->numeroPieceIdentite
                       : e && !rcpBlank(e->numeroSecuriteSociale) ? *e->numeroSecuriteSociale
                                                                  : kRcpDash;

    v.startDate = rcpDate(c.dateDebut());
    v.endDate = rcpDate(c.dateFinEffective());
    // The closing line "Fait en (4) copies" is dated with the contract's start, not with the day
    // the PDF is made, so printing the same contract again later gives the same date. Without a
    // start date both show the dash.
    v.signingDate = v.startDate;
    // An empty job title on the contract is what was written: it stays empty.
    v.jobTitle = c.poste ? *c.poste : e && !rcpBlank(e->poste) ? *e->poste : kRcpDash;
    // Needs companyAddress, so it has to stay below the line that sets it.
    v.town = rcpTown(v.companyAddress);
    // A working time present on the contract decides alone, even when empty: an empty text gives
    // 48 hours without a look at the employee's record. The record is asked when the contract has
    // none.
    v.weeklyHours = rcpWeeklyHours(c.tempsTravail ? c.tempsTravail : e ? e->tempsTravail : std::nullopt);

    // A salary written on the contract is kept even when it is 0; the employee's salary stands in
    // when the contract holds none. With neither, the base is 0.
    v.base = c.salaireBase ? *c.salaireBase : e ? e->salaireBase : 0;
    v.transport = e ? e->primeTransport : 0;
    v.costOfLiving = e ? e->primeChertevie : 0;
    v.housing = e ? e->primeLogement : 0;
    // With a base of 3000000, transport 200000, cost of living 150000 and no housing, the gross is
    // 3350000. Without an employee record the gross equals the base.
    v.gross = v.base + v.transport + v.costOfLiving + v.housing;
    v.currency = shop.devise;
    return v;
}

// moneyFormat is given a database value, hence the wrapping of the plain integer.
QString rcpMoney(qint64 amount, const QString& currency) { return Money::moneyFormat(docdb::Value(amount), currency); }

// Gives the thirteen articles in printing order, as blocks the caller takes over. The kind of
// contract changes article 2 alone; the others differ from one contract to the next by the values
// set into them.
std::vector<pdf::BlockPtr> rcpArticles(const RcpVars& v, bool cdd) {
    using ContratPdfText::article;
    using ContratPdfText::articlePlain;
    // Pushed as a part of its own between sentences, it breaks the line inside an article without
    // starting a new block.
    const QString nl = QStringLiteral("\n");
    std::vector<pdf::BlockPtr> out;
    out.push_back(article(
        QStringLiteral("ARTICLE 1er : TEXTES REGISSANT LE PRESENT CONTRAT"),
        Parts{b(v.companyName),
              QStringLiteral(" embauche l'employé qui l'accepte, conformément aux textes suivants : Le code du travail adopté suivant la "
                             "Loi L/2014/072/CNT du 10 janvier 2014 et les textes règlementaires pris pour son application, et tel que "
                             "complété ou modifié ultérieurement ; Le code de la sécurité sociale institué par la loi L/94/066/CTRN du "
                             "14 février 1994 et les textes règlementaires pris pour son application, et tel que complété ou modifié "
                             "ultérieurement ; La convention collective des mines et carrières du 14 juillet 1995 ainsi que ses avenants "
                             "éventuels et les décisions des commissions mixtes prises ou qui seraient prises pour modifier ou compléter "
                             "ladite convention ; Le règlement intérieur de "),
              b(v.companyName),
              QStringLiteral(" et tel qu'il sera modifié ou complété ultérieurement, ainsi que les directives, instructions et ordres "
                             "donnés en vertu des notes de service, politiques et procédures de gestion interne ; Les lois et règlements "
                             "non prohibés en vigueur en République de Guinée.")}));
    // Closes both forms of article 2, so it is written once and appended to the last part of
    // whichever is chosen.
    const QString free = QStringLiteral(
        "L'employé(e) qui accepte cet engagement déclare formellement n'être lié à aucune autre entreprise et être libre de tout "
        "engagement.");
    // The fixed-term form names the end date twice, as the term and as the day the contract stops
    // if it isn't renewed. The open-ended form leaves the end date out, even when the contract has
    // one.
    if (cdd)
        out.push_back(article(
            QStringLiteral("Article 2 : NATURE ET OBJET DU CONTRAT"),
            Parts{QStringLiteral("Sous réserve des modalités et conditions convenues ci-dessous, le présent contrat de travail est à durée "
                                 "déterminée et prend effet à partir du "),
                  b(v.startDate), QStringLiteral(" jusqu'au "), b(v.endDate),
                  QStringLiteral(". Ce contrat de travail est renouvelable en cas de satisfaction de service rendu. S'il n'est pas "
                                 "renouvelé avec une lettre de notification ou un document signé, le service et le contrat termineront le "),
                  b(v.endDate), QStringLiteral(". ") + free}));
    else
        out.push_back(article(
            QStringLiteral("Article 2 : NATURE ET OBJET DU CONTRAT"),
            Parts{QStringLiteral("Sous réserve des modalités et conditions convenues ci-dessous, le présent contrat de travail est conclu "
                                 "pour une durée indéterminée et prend effet à partir du "),
                  b(v.startDate), QStringLiteral(". ") + free}));
    out.push_back(article(
        QStringLiteral("Article 3 : CATEGORIE PROFESSIONNELLE ET FONCTION"),
        Parts{QStringLiteral("L'employé(e) est engagé pour assurer les fonctions de "), b(v.jobTitle),
              QStringLiteral(" selon la classification en vigueur au sein de l'entreprise. Le poste de "), b(v.jobTitle),
              QStringLiteral(" est par nature évolutif. Il s'engage de ce fait à accomplir toute formation et toute tâche que lui "
                             "demanderait la société. Il est placé sous la dépendance directe du chef hiérarchique ou de toute autre "
                             "personne qui lui sera substituée par la société.")}));
    // This town, the court's in article 11 and the place of signing come from the same value, so
    // the three agree.
    out.push_back(article(
        QStringLiteral("Article 4 : LIEU DE TRAVAIL"),
        Parts{QStringLiteral("L'employé(e) exercera ses fonctions à "), b(v.town),
              QStringLiteral(" et tous les autres sites en cas de besoins. Cependant, l'employé(e) pourra être déplacé par nécessité de "
                             "service sur tout le territoire Guinéen et à l'étranger sans que cela puisse apparaître comme une "
                             "modification substantielle de son contrat. Également, la société se réserve le droit de demander "
                             "d'effectuer des déplacements temporaires n'entraînant pas de changement de résidence.")}));
    // Article 5 is put together in three steps because its length varies: the hours and base
    // salary here, then the allowances that are paid, then the gross and the fixed clauses.
    Parts pay{QStringLiteral("La rémunération mensuelle convenue de l'employé(e) pour une durée de travail de "),
              b(QString::number(v.weeklyHours)),
              QStringLiteral(" heures effectives par semaine (sous réserve des dérogations légales et règlements prévues), comprend :"), nl,
              QStringLiteral("• Salaire de base : "), b(rcpMoney(v.base, v.currency)), nl};
    // The labels are plain char literals holding accents and a bullet, so they have to be read as
    // UTF-8 below. Read as Latin-1, the "é" of "Cherté" would come out as two wrong characters.
    const std::pair<const char*, qint64> allowances[] = {
        {"• Prime de Transport : ", v.transport}, {"• Prime de Cherté de vie : ", v.costOfLiving}, {"• Prime de Logement : ", v.housing}};
    for (const auto& [label, amount] : allowances) {
        // An allowance of zero gets no line, so an employee without allowances sees the base
        // salary followed directly by the gross.
        if (amount <= 0) continue;
        pay.push_back(QString::fromUtf8(label));
        pay.push_back(b(rcpMoney(amount, v.currency)));
        pay.push_back(nl);
    }
    // The words say the amount in currency units, cents apart, as the invoices do.
    const QString words = InvoiceRules::amountInWords(v.gross, v.currency, QStringLiteral("fr"));
    // The figures and the words are both made from the same gross, so they can't state different
    // amounts. The tail is separate because it has to come after an unknown number of allowance
    // lines.
    const Parts tail{QStringLiteral("Un salaire brut de "), b(rcpMoney(v.gross, v.currency)), QStringLiteral(" ("),
                             b(words), QStringLiteral(")."), nl,
                             QStringLiteral(
                                 "En dehors des déductions et retenues légales ou réglementaires sur salaire (impôts, taxes, cotisation "
                                 "sociale), les remboursements éventuels des engagements personnels de l'employé(e) à l'égard de "
                                 "l'employeur (ventes, dettes, prêts, etc.) seront prélevés dans la rémunération mensuelle. L'employé est "
                                 "responsable de prendre les dispositions nécessaires pour l'hébergement, la nourriture et le transport "
                                 "jusqu'au lieu de travail. En cas de mutation ou de déplacement, les conditions salariales ci-dessus "
                                 "n'entraîneront pas une augmentation salariale ainsi que les primes et autres avantages ne seront pas "
                                 "octroyés jusqu'à la fin de la mission."),
                             nl,
                             QStringLiteral("Toutes les retenues au titre des impôts, taxes et charges sociales et autres seront imputées "
                                            "sur le salaire brut et détaillées dans le bulletin de salaire à la fin de chaque mois."),
                             nl,
                             QStringLiteral("Les absences non autorisées et les jours non travaillés ne seront pointés ni payés et seront "
                                            "déduits du salaire mensuel.")};
    pay.insert(pay.end(), tail.begin(), tail.end());
    out.push_back(article(QStringLiteral("Article 5 : REMUNERATION"), pay));
    // articlePlain takes one fixed text with no values set into it; the line breaks between its
    // paragraphs are written in the text itself.
    out.push_back(articlePlain(
        QStringLiteral("Article 6 : PROTECTIONS SOCIALES ET AUTRES AVANTAGES"),
        QStringLiteral("Le travailleur aura droit aux allocations suivantes provenant des régimes obligatoires guinéens conformément au "
                       "code de sécurité sociale, article 167 et du code du travail, article 152.1-152.5.\n"
                       "L'employé(e) bénéficiera du régime d'assurances sociales suivant le code de la sécurité sociale. Dès la signature "
                       "du présent contrat, il sera immatriculé à la caisse nationale de sécurité sociale (CNSS) à la diligence de "
                       "l'employeur conformément à la loi en vigueur.")));
    out.push_back(articlePlain(QStringLiteral("Article 7 : FRAIS PROFESSIONNELS"),
                               QStringLiteral("Tout autres frais professionnels engagés par l'employé(e) après accord préalable et écrit "
                                              "de son supérieur hiérarchique lui seront remboursés chaque mois sur présentation de "
                                              "justificatifs.")));
    out.push_back(articlePlain(
        QStringLiteral("Article 8 : CONGE PAYE"),
        QStringLiteral("L'employé(e) bénéficiera des congés payés conformément aux dispositions de l'article 222.8 du code du travail. "
                       "Toutes les absences résultant d'une permission, maladie, d'un travail personnel etc., sont déduits à la fin de "
                       "l'année avant de bénéficier du congé annuel.")));
    out.push_back(articlePlain(QStringLiteral("Article 9 : PERIODE D'ESSAI"),
                               QStringLiteral("L'employé(e) sera soumis à une période d'essai de 1 à 3 mois selon la catégorie "
                                              "professionnelle du poste. La période d'essai est incluse dans la durée du contrat.")));
    out.push_back(articlePlain(
        QStringLiteral("Article 10 : RESILIATION DU CONTRAT"),
        QStringLiteral("Le non-respect d'une des clauses du présent contrat entraînera sa résiliation sans préjudice du paiement de "
                       "dommages et intérêts à l'encontre de la partie qui est la cause de la rupture.\n"
                       "En outre, le présent contrat pourra être résilié à l'initiative de la société pour toute autre cause réelle et "
                       "sérieuse telle que l'insuffisance professionnelle, l'inaptitude à tenir l'emploi ou l'état de santé du salarié "
                       "ou encore la suppression du poste de travail, la réduction de l'activité de l'entreprise ou la réorganisation "
                       "liée à l'évolution du programme des activités.\n"
                       "La partie qui prend l'initiative de la rupture du contrat doit notifier sa décision par écrit à l'autre partie "
                       "soit par l'envoi d'une lettre recommandée soit par remise en main propre de la lettre au destinataire contre "
                       "accusé de réception sur la copie.")));
    // Goes through article rather than articlePlain because the court's town has to be set into
    // the sentence.
    out.push_back(article(
        QStringLiteral("Article 11 : DIFFERENDS"),
        Parts{QStringLiteral("L'inspection du travail du lieu de travail est la seule compétente pour connaître tous les différends pouvant "
                             "surgir à l'occasion de l'exécution du présent contrat. Ils lui seront obligatoirement soumis pour "
                             "conciliation. En cas de non conciliation, la dernière voie de recours est le Tribunal du Travail de "),
              b(v.town), QStringLiteral(".")}));
    out.push_back(articlePlain(
        QStringLiteral("Article 12 : CONSENTEMENT"),
        QStringLiteral("L'employé(e) déclare formellement être libre de tout engagement et donne libre consentement au présent contrat "
                       "de travail. Par ailleurs, l'employé(e) s'engage à informer la société de toute modification intervenue dans la "
                       "situation professionnelle dont il a fait état au moment de son engagement (État Civil).")));
    out.push_back(articlePlain(
        QStringLiteral("Article 13 : OBLIGATION"),
        QStringLiteral("L'employé(e) s'interdit de divulguer tous renseignements acquis au service de la société. Il s'engage à se "
                       "soumettre à l'obligation de confidentialité concernant les activités de l'entreprise et de son groupe et à ne "
                       "pas divulguer à une tierce partie toute information considérée comme confidentielle par la société.\n"
                       "L'employé(e) s'interdit d'exercer une quelconque autre activité à caractère professionnel pendant la durée de "
                       "l'exécution du présent contrat.\n"
                       "L'employé(e) s'engage à respecter et à exécuter avec promptitude et loyauté toutes les instructions, directives "
                       "et consignes particulières de travail qui lui seront données.\n"
                       "L'employé(e) devra faire connaître à l'entreprise sans délai toute modification postérieure à son engagement qui "
                       "pourrait intervenir dans son état civil, sa situation de famille ou son adresse.\n"
                       "L'employé(e) reconnaît avoir pris connaissance du règlement intérieur ainsi que tout autre document de la société "
                       "et y avoir souscrit sans restriction ni réserve à son application.")));
    return out;
}

// Adds the blocks from top to bottom, so the order of the calls is the order on paper. The spaces
// between them are blocks too and have to move along with the text they separate.
pdf::Document rcpDocument(const Boutique& shop, const ContratEmployer& c, const RcpVars& v, const ContratPdfAssets& assets) {
    using ContratPdfText::bold;
    using ContratPdfText::body;
    using ContratPdfText::rich;
    const QString type = c.typeContrat.value_or(QString());
    // The whole type is compared, in either case: "cdd" counts as fixed term. A missing type
    // becomes an empty text and takes the open-ended wording.
    const bool cdd = type.toUpper() == QLatin1String("CDD");
    QString title = QStringLiteral("CONTRAT DE TRAVAIL A DUREE DETERMINEE (CDD)");
    // Three titles are possible: the fixed-term one, the bare "CONTRAT DE TRAVAIL" when the type
    // is blank, and otherwise one naming the type as it was written, such as "CONTRAT DE TRAVAIL
    // (CDI)".
    if (!cdd)
        title = rcpBlank(c.typeContrat) ? QStringLiteral("CONTRAT DE TRAVAIL") : QStringLiteral("CONTRAT DE TRAVAIL (%1)").arg(*c.typeContrat);

    pdf::PageFormat format = pdf::PageFormat::a4();
    // Left, top, right, bottom: 48 at the sides and 40 above and below. Set before the document is
    // built, since the document is given the format at construction.
    format.margins = QMarginsF(48, 40, 48, 40);
    pdf::Document doc(format);
    // The document's own title, apart from the heading printed on the page, with the employee's
    // name added to tell one contract from another.
    doc.setTitle(title + QStringLiteral(" - ") + v.employeeName);
    doc.add(ContratPdfHeader::header(shop, assets.logo));
    doc.add(pdf::text(title, bold(14), pdf::Align::Center));
    doc.add(pdf::space(16));
    doc.add(pdf::text(QStringLiteral("ENTRE LES SOUSSIGNES :"), bold(10)));
    doc.add(pdf::space(10));
    Parts employer{b(v.companyName), QStringLiteral(", société de droit guinéen ayant son siège social à "), b(v.companyAddress),
                   QStringLiteral(", représentée par "), b(v.signatoryTitle)};
    // An unknown signatory is left out together with the comma before it, so the sentence goes
    // from the title straight to "officiellement autorisée" with no dash in between.
    if (v.signatoryName != kRcpDash) {
        employer.push_back(QStringLiteral(", "));
        employer.push_back(b(v.signatoryName));
    }
    employer.push_back(QStringLiteral(", officiellement autorisée à signer ce contrat, ci-après dénommée « L'EMPLOYEUR »"));
    doc.add(rich(employer, 9.5, 1.35));
    doc.add(pdf::space(8));
    doc.add(pdf::text(QStringLiteral("D'UNE PART"), bold(9.5)));
    doc.add(pdf::space(8));
    doc.add(pdf::text(QStringLiteral("ET,"), body(9.5)));
    doc.add(pdf::space(6));
    // Here unknown details are not skipped: the sentence keeps its full form, and a dash shows
    // where a birth date, birthplace or number is missing.
    doc.add(rich(Parts{b(v.employeeName), QStringLiteral(" né le "), b(v.birthDate), QStringLiteral(" à "), b(v.birthPlace),
                       QStringLiteral(", de nationalité "), b(v.nationality),
                       QStringLiteral(", titulaire de la carte d'identité nationale N°"), b(v.identityNumber),
                       QStringLiteral(" qui déclare être libre de tout engagement et donne libre consentement au présent contrat de "
                                      "travail. Ci-après dénommé « L'EMPLOYE ».")},
                 9.5, 1.35));
    doc.add(pdf::space(8));
    doc.add(pdf::text(QStringLiteral("D'AUTRE PART"), bold(9.5)));
    doc.add(pdf::space(14));
    // The vector returned by rcpArticles lives until the loop ends, so each block can be moved out
    // of it into the document instead of being copied.
    for (pdf::BlockPtr& a : rcpArticles(v, cdd)) doc.add(std::move(a));
    doc.add(pdf::space(20));
    doc.add(rich(Parts{QStringLiteral("Fait en (4) copies originales à "), b(v.town), QStringLiteral(", le "), b(v.signingDate),
                       QStringLiteral(".")},
                 9.5, 1.3));
    doc.add(pdf::space(28));
    // The two signature blocks have a fixed width and the flexible space between them takes what
    // is left, which pushes them to opposite margins. The employee's block gets neither a title
    // nor a signature image.
    doc.add(pdf::row({{ContratPdfHeader::signatureBlock(QStringLiteral("L'EMPLOYEUR"), v.signatoryName, v.signatoryTitle, assets.signature),
                       0, ContratPdfHeader::kSignatureBlockWidth},
                      {pdf::flexSpace(), 1},
                      {ContratPdfHeader::signatureBlock(QStringLiteral("L'EMPLOYE"), v.employeeName, std::nullopt, std::nullopt), 0,
                       ContratPdfHeader::kSignatureBlockWidth}}));
    return doc;
}

// Wraps bytes that are already there in the task the print callback has to return. They are taken
// by value so that the coroutine's frame owns them.
QCoro::Task<QByteArray> rcpBytesAsTheyAre(QByteArray bytes) { co_return bytes; }

}  // namespace

// The arguments are taken by value because the coroutine waits for the header's images: its frame
// then owns the shop, contract and employee even if the caller's have gone. The fonts are loaded
// first, before anything is laid out.
QCoro::Task<QByteArray> RhContratPdfService::generatePdf(Boutique boutique, ContratEmployer contrat, std::optional<Employer> employe) const {
    (void)pdf::PdfFontTheme::load();
    // The task is held in a named local while it is awaited. After it nothing waits any more: the
    // values, the layout and the rendering follow in one go.
    auto loading = ContratPdfHeader::loadAssets(s_.db, s_.guard, boutique);
    const ContratPdfAssets assets = co_await loading;
    const RcpVars vars = rcpVariables(boutique, contrat, employe);
    co_return rcpDocument(boutique, contrat, vars, assets).render();
}

// The callback captures its own copy of the bytes, so it can be asked for them more than once, and
// it ignores the page format it is offered.
QCoro::Task<void> RhContratPdfService::printOrShare(QByteArray bytes, QString fileName) const {
    // Whatever format the printer proposes, the contract stays the A4 it was written as.
    auto printing = DorvikPrinting::layoutPdf([bytes](pdf::PageFormat) { return rcpBytesAsTheyAre(bytes); }, std::nullopt, fileName);
    co_await printing;
}
