#pragma once

#include "docdb/database.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class AppServices;
class BoutiqueFcmService;
class BoutiqueNotificationService;
class CallableFunctions;
class CommandesMigration;
class CountryDetector;
class FilePicker;
class Navigator;
class PrinterDevices;
class ProduitImageLoader;
class RolePermissionService;
class SessionUserSource;
struct SessionServices;
class ToastCenter;
class WriteGuardService;
namespace platform {
class AuthService;
class Clock;
class DeploymentSettings;
class FileStorage;
class HttpClient;
class KeyValueStore;
class Reachability;
}  // namespace platform

// What the application's services and screens are handed, opened once at start-up (or by a
// test's world). The wiring in src/app passes each piece to the constructors that need it; no
// area below the application looks any of them up.
struct AppContext {
    // A handle: copies share the one engine opened at start-up.
    docdb::Database db;
    platform::KeyValueStore& store;
    platform::Clock& clock;
    platform::Reachability& reachability;
    platform::HttpClient& http;
    platform::FileStorage* files;  // none in a world that set no file storage
    const SessionUserSource& session;
    // The roles of the signed-in user's enterprise, which session.roles() answers from.
    RolePermissionService& roles;
    // What the local session and its records act through (the same database, store, roles, ...).
    const SessionServices& sessionServices;
    // The signed-in account's id token for the back end's requests, read when asked: the account
    // is restored or signed in after start-up.
    std::function<QCoro::Task<QString>()> idToken;
    // Where every write waits for the server or is queued offline.
    WriteGuardService& guard;
    ToastCenter& toasts;
    // The deployment's configuration (file and environment), read where a service needs a value.
    const platform::DeploymentSettings& settings;
    // The root window's page stack; a page's own navigator is the one its factory is given.
    Navigator& navigator;
    // The account service of the signed-in user, the shop's push registration, and the back
    // end's callables as that user.
    platform::AuthService& auth;
    BoutiqueFcmService& push;
    // The shop's notifications: their list, read marks and in-app alerts.
    BoutiqueNotificationService& notifications;
    CallableFunctions& callable;
    // The thermal printers' discovery and connection, of every kind, and a terminal's own printer.
    const PrinterDevices& printers;
    // Product and shop pictures, decoded small and cached.
    ProduitImageLoader& images;
    // The country the phone fields default to.
    CountryDetector& country;
    // Where files, pictures and folders are chosen: the desktop's file dialog, a test's fake.
    FilePicker& picker;
    // The order-statistics back-fill of the signed-in enterprise; none in a test's context.
    CommandesMigration* orderStats = nullptr;
};

// The context of the application's services, started, over the root navigator given.
AppContext makeAppContext(AppServices& services, Navigator& root);
