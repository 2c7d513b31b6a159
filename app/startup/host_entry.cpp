#include "host_entry.h"

#include <QApplication>
#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include "app_export.h"
#include "core/detach.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "data/database/app_database.h"
#include "platform/host_connection.h"
#include "platform/instance_channel.h"
#include "presentation/account/login_callback.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/root_window.h"
#include "presentation/frame/timing_marks.h"
#include "services/backend/backend_client.h"
#include "services/backend/supabase_service.h"
#include "startup/application_startup.h"

namespace {

// The engine and its root window end here, before the connection that may hold the host's window around them.
int runRootWindow(HostConnection& connection) {
  QQmlApplicationEngine engine;
  // In the host's window the root window is shown once it is placed there, not before as a window of its own.
  if (connection.hostsWindow()) engine.setInitialProperties({{QStringLiteral("visible"), false}});
  if (!loadRootWindow(engine)) return 1;
  markTime("root window made");
  markNextFrame("first frame");
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
  initializeServicesAfterFirstFrame(window, startupSteps());
  connection.attachWindow(window);
  return QGuiApplication::exec();
}

}  // namespace

extern "C" APP_EXPORT int zelmoraHostMain(int argc, const char* const* argv, ZelmoraHost* host) {
  // Qt is given the program name alone, so options such as "-platform" or "-style" on the command line reach the
  // application as arguments instead of changing the toolkit. Qt keeps these for the application's lifetime.
  static char programName[] = "Zelmora Pro";
  static char* toolkitArguments[] = {programName, nullptr};
  static int toolkitArgumentCount = 1;
  // A widget application: the system print dialog and the folder picker are widgets.
  QApplication application(toolkitArgumentCount, toolkitArguments);
  markTime("application made");
  installLogFormat();
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromUtf8(argv[i]);

  // A program already running on this data folder takes the arguments and comes forward; this start ends before it
  // opens the store or the session.
  InstanceChannel instance(QFileInfo(AppDatabase::defaultFilePath()).absolutePath());
  switch (instance.claim(arguments)) {
    case InstanceChannel::Claim::First:
      break;
    case InstanceChannel::Claim::HandedOver:
      return 0;
    case InstanceChannel::Claim::NoAnswer:
      return 1;
  }

  prepareAppearance();
  markTime("appearance prepared");
  // The backend client is registered at once; the kept session comes back while the window opens. Without a usable
  // `.env` the program still starts and works on its local store.
  detach(SupabaseService::init(), lcBackend(), QStringLiteral("Reading the backend configuration"));

  HostConnection connection(arguments, host);
  ServiceLocator::put(&connection);
  ServiceLocator::put(&instance);
  QObject::connect(&instance, &InstanceChannel::argumentsReceived, &connection, &HostConnection::bringToFront);
  startServices();
  markTime("services built");
  // A mailed link reaches the program on its own command line or through a later start.
  LoginCallback links(ServiceLocator::find<BackendClient>()->auth(), ServiceLocator::find<Navigator>());
  QObject::connect(&instance, &InstanceChannel::argumentsReceived, &links, &LoginCallback::openFrom);
  links.openFrom(arguments);
  return runRootWindow(connection);
}
