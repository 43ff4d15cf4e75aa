/*
 * Registers how each HR screen is opened, so that navigation can build pages from a route and its
 * arguments. Each page handler written here checks the session's rights when it is called and
 * returns null to refuse; otherwise it makes the page with the shop it was given. The form and
 * picker screens are registered through functions of their own. The contracts pages also share a
 * document service and a store of signed copies, created once here.
 */
#include "hr/ui/hr_routes.h"

#include "errors/error.h"
#include "foundation/navigator.h"
#include "foundation/web_fetch.h"
#include "hr/rh_contrat_document_service.h"
#include "hr/rh_contrat_signed_copies.h"
#include "hr/ui/absence_dialog_page.h"
#include "hr/ui/absence_form_page.h"
#include "hr/ui/absences_page.h"
#include "hr/ui/avenant_form_page.h"
#include "hr/ui/bulletin_generate_page.h"
#include "hr/ui/bulletin_template_picker_page.h"
#include "hr/ui/bulletins_page.h"
#include "hr/ui/conge_form_page.h"
#include "hr/ui/conges_page.h"
#include "hr/ui/contrats_employes_page.h"
#include "hr/ui/employer_form_page.h"
#include "hr/ui/employer_picker_page.h"
#include "hr/ui/employes_page.h"
#include "hr/ui/manual_pointage_form_page.h"
#include "hr/ui/pointage_device_form_page.h"
#include "hr/ui/pointage_devices_page.h"
#include "hr/ui/pointages_page.h"
#include "hr/ui/prime_form_page.h"
#include "hr/ui/primes_page.h"
#include "hr/ui/rh_dashboard_page.h"
#include "hr/ui/self_clock_sheet_page.h"
#include "hr/ui/statut_tone.h"
#include "session/session_user_source.h"
#include "shell/shell_routes.h"
#include "ui/route_table.h"

namespace {
// An address outside our storage, read within the bounds of outside input.
QCoro::Task<QByteArray> hrFetchOutside(platform::HttpClient* http, QUrl url) {
    // The url is a by-value parameter, so the coroutine holds it while the fetch is pending and
    // can still name its host afterwards. The client is a bare pointer and must outlive the fetch.
    auto fetching = WebFetch::get(*http, url.toString());
    const std::optional<QByteArray> bytes = co_await fetching;
    // A missing result is turned into an exception for the awaiting caller. The detail gives the
    // host alone, which keeps the path and query out of the error. A present but empty body is not
    // an error here and is returned as it is.
    if (!bytes)
        throw dorvik::Error(QString::fromLatin1(dorvik::Code::Unavailable), QStringLiteral("document_open_error"),
                            QStringLiteral("no readable answer from %1").arg(url.host()));
    co_return *bytes;
}
}  // namespace

// The handlers keep their own copy of sources, but its reference members still point at the
// wiring's objects. Rights are read at each opening and not at registration, so a change in the
// session's rights counts from the next opening on.
void registerHrRoutes(HrUiSources sources) {
    registerEmployerFormScreen(sources);
    registerEmployerPickerScreen(sources.hr);
    registerBulletinTemplatePickerScreen(sources);
    registerBulletinGenerateScreen(sources);
    registerAvenantFormScreen(sources);
    registerAbsenceDialogScreen(sources);
    registerPointageDeviceFormScreen(sources);
    // The drawer shows the entry only with the right; any other way in is refused too.
    RouteTable::add(ModuleRoutes::rhDashboard, [sources](const docdb::Map& args, Navigator& nav) -> QWidget* {
        // This route takes a plain map, so the shop may be missing and has to be tested before
        // use. The typed argument structs of the pages below carry their shop as a member.
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        if (!shop || !sources.hr.session.can(UserAction::consulterLesEmployes)) return nullptr;
        return new RhDashboardPage(sources, *shop, args.value(ModuleArgs::withDrawer).toBool(), nav);
    });
    RoutePages<EmployesPageArgs>::add([sources](const EmployesPageArgs& args, Navigator& nav) -> QWidget* {
        if (!sources.hr.session.can(UserAction::consulterLesEmployes)) return nullptr;
        return new EmployesPage(sources, args.shop, nav);
    });
    RoutePages<BulletinsPageArgs>::add([sources](const BulletinsPageArgs& args, Navigator& nav) -> QWidget* {
        const SessionUserSource& session = sources.hr.session;
        // Either right is enough: someone who manages payslips gets in without the separate right
        // to consult them.
        if (!(session.can(UserAction::consulterBulletins) || session.can(UserAction::gererBulletins))) return nullptr;
        return new BulletinsPage(sources, args.shop, nav);
    });
    // No right is asked here because the manual entry's own registration refuses a user without
    // gererPointages.
    registerManualPointageScreen(sources);
    registerSelfClockScreen(sources);
    RoutePages<PointagesPageArgs>::add([sources](const PointagesPageArgs& args, Navigator& nav) -> QWidget* {
        if (!sources.hr.session.can(UserAction::consulterPointages)) return nullptr;
        return new PointagesPage(sources, args.shop, nav);
    });
    // One store of signed copies for every contracts page, living as long as the routes.
    auto documents = std::make_shared<RhContratDocumentService>(sources.hr, sources.files, sources.picker);
    // The store is built on a reference to the service, so the handler captures both shared
    // pointers. Capturing the store alone would let the service die at the end of this function.
    auto copies = std::make_shared<RhContratSignedCopiesOf<RhContratDocumentService>>(*documents);
    RoutePages<ContratsEmployesPageArgs>::add([sources, documents, copies](const ContratsEmployesPageArgs& args, Navigator& nav) -> QWidget* {
        if (!sources.hr.session.can(UserAction::consulterContratsEmployes)) return nullptr;
        // Takes the address of the client itself, not of the handler's copy of sources, so the
        // fetch function given to the page can copy a plain pointer.
        platform::HttpClient* http = &sources.http;
        // The page receives the store as a bare pointer and does not own it; closing one contracts
        // page leaves the copies in place for the next.
        ContratsEmployesPageSources page{sources.hr, sources.store, sources.files, copies.get(),
                                         [http](QUrl url) { return hrFetchOutside(http, std::move(url)); }, statutTone};
        return new ContratsEmployesPage(sources, std::move(page), args.shop, nav);
    });
    registerAbsenceFormScreen(sources);
    registerCongeFormScreen(sources);
    registerPrimeFormScreen(sources);
    RoutePages<AbsencesPageArgs>::add([sources](const AbsencesPageArgs& args, Navigator& nav) -> QWidget* {
        // Just the right to consult is asked for absences, as for leave and bonuses below. The
        // right to manage does not open the page by itself, unlike with the payslips.
        if (!sources.hr.session.can(UserAction::consulterAbsences)) return nullptr;
        return new AbsencesPage(sources, args.shop, nav);
    });
    RoutePages<CongesPageArgs>::add([sources](const CongesPageArgs& args, Navigator& nav) -> QWidget* {
        if (!sources.hr.session.can(UserAction::consulterConges)) return nullptr;
        return new CongesPage(sources, args.shop, nav);
    });
    RoutePages<PrimesPageArgs>::add([sources](const PrimesPageArgs& args, Navigator& nav) -> QWidget* {
        if (!sources.hr.session.can(UserAction::consulterPrimes)) return nullptr;
        return new PrimesPage(sources, args.shop, nav);
    });
    // Every user of the company sees the terminals; who manages time entries changes them.
    RoutePages<PointageDevicesPageArgs>::add([sources](const PointageDevicesPageArgs& args, Navigator& nav) -> QWidget* {
        // Refusal needs all three rights to be absent. Someone who holds pointerSelf and nothing
        // else therefore still sees the terminals.
        if (!sources.hr.session.can(UserAction::consulterLesEmployes) && !sources.hr.session.can(UserAction::gererPointages) &&
            !sources.hr.session.can(UserAction::pointerSelf))
            return nullptr;
        return new PointageDevicesPage(sources, args.shop, nav);
    });
}
