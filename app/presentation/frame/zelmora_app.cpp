/*
 * Chooses the root screen and starts the ways out of a session. The constructor follows
 * StartupState, and watch adds the session, settings and theme. A change to a value the choice
 * depends on runs reselect, which gathers the inputs afresh and signals only if the current or
 * upcoming screen differs. Until watch is called, the session and settings values read as false or
 * empty.
 */
#include "presentation/frame/zelmora_app.h"

#include <QFile>
#include <QJSEngine>
#include <QJsonObject>
#include <QMetaProperty>

#include "core/detach.h"
#include "core/logging.h"
#include "presentation/frame/startup_state.h"
#include "presentation/frame/timing_marks.h"
#include "presentation/frame/view_files.h"

namespace {
const char* const kLogo = ":/Zelmora/assets/images/logo.png";

// A missing source or property gives an invalid QVariant, which toBool turns into false and
// toJsonObject into an empty object.
QVariant read(const QObject* source, const char* name) {
  return source ? source->property(name) : QVariant();
}
}  // namespace

ZelmoraApp::ZelmoraApp(SessionExits exits, QObject* parent) : QObject(parent), m_exits(std::move(exits)) {
  StartupState& state = StartupState::instance();
  connect(&state, &StartupState::servicesReadyChanged, this, &ZelmoraApp::reselect);
  connect(&state, &StartupState::stepsDoneChanged, this, &ZelmoraApp::reselect);
  connect(&state, &StartupState::isLoggingOutChanged, this, &ZelmoraApp::reselect);
  connect(&state, &StartupState::isLoadingStoreChanged, this, &ZelmoraApp::reselect);
  connect(&state, &StartupState::loadingStatusChanged, this, &ZelmoraApp::logoutStatusLineChanged);
  // StartupState may have changed before this object existed, so the first choice cannot wait for
  // a signal.
  reselect();
}

void ZelmoraApp::watch(QObject* session, QObject* settings, QObject* theme) {
  m_session = session;
  m_settings = settings;
  m_theme = theme;
  for (QObject* source : {session, settings, theme}) follow(source);
  reselect();
  emit darkModeChanged();
}

// Connects by property name, so the sources need no shared type. A name the source lacks has index
// -1, which yields an invalid property without a notify signal and is skipped. UniqueConnection
// keeps a repeated watch of the same source from running reselect twice per change.
void ZelmoraApp::follow(QObject* source) {
  if (!source) return;
  const QMetaObject* meta = source->metaObject();
  // indexOfSlot finds reselect by its text signature, so it must stay a declared slot without
  // parameters.
  const QMetaMethod reselectSlot = metaObject()->method(metaObject()->indexOfSlot("reselect()"));
  for (const char* name : {"isLoggedIn", "isPasswordRecovery", "isAdmin", "isEmployee", "profile", "isFirstRun"}) {
    const QMetaProperty property = meta->property(meta->indexOfProperty(name));
    if (property.hasNotifySignal()) connect(source, property.notifySignal(), this, reselectSlot, Qt::UniqueConnection);
  }
  const QMetaProperty dark = meta->property(meta->indexOfProperty("isDarkMode"));
  if (dark.hasNotifySignal())
    connect(source, dark.notifySignal(), this, metaObject()->method(metaObject()->indexOfSignal("darkModeChanged()")),
            Qt::UniqueConnection);
}

HomeInputs ZelmoraApp::inputs() const {
  const StartupState& state = StartupState::instance();
  HomeInputs inputs;
  inputs.servicesReady = state.servicesReady();
  inputs.stepsDone = state.stepsDone();
  inputs.isLoggingOut = state.isLoggingOut();
  inputs.isLoadingStore = state.isLoadingStore();
  inputs.isPasswordRecovery = read(m_session, "isPasswordRecovery").toBool();
  inputs.isLoggedIn = read(m_session, "isLoggedIn").toBool();
  inputs.isAdmin = read(m_session, "isAdmin").toBool();
  inputs.isEmployee = read(m_session, "isEmployee").toBool();
  inputs.profile = read(m_session, "profile").toJsonObject();
  inputs.isFirstRun = read(m_settings, "isFirstRun").toBool();
  return inputs;
}

void ZelmoraApp::reselect() {
  // One snapshot serves both choices, so the current and upcoming screens rest on the same values.
  const HomeInputs now = inputs();
  const HomeScreen chosen = selectHomeScreen(now);
  // The chosen screen goes first: the one made for it is taken before the upcoming one is let go.
  if (chosen != m_home) {
    // Stored before the signal, because homeView and homeUrl read it when QML reacts.
    m_home = chosen;
    emit homeChanged();
    if (chosen == HomeScreen::Main) markNextFrame("main view");
  }
  const std::optional<HomeScreen> upcoming = upcomingHomeScreen(now);
  if (upcoming != m_upcoming) {
    m_upcoming = upcoming;
    emit upcomingHomeChanged();
  }
}

QUrl ZelmoraApp::homeUrl() const {
  return screenOrPlaceholderUrl(homeView());
}

QUrl ZelmoraApp::upcomingHomeUrl() const {
  return m_upcoming ? screenOrPlaceholderUrl(homeScreenView(*m_upcoming)) : QUrl();
}

bool ZelmoraApp::darkMode() const {
  return read(m_theme, "isDarkMode").toBool();
}

QUrl ZelmoraApp::logoUrl() const {
  return QFile::exists(QLatin1String(kLogo)) ? QUrl(QStringLiteral("qrc") + QLatin1String(kLogo)) : QUrl();
}

QString ZelmoraApp::logoutStatusLine() const {
  // The leading :: reaches the free function; without it the member of the same name would be
  // found instead.
  return ::logoutStatusLine(StartupState::instance().loadingStatus());
}

void ZelmoraApp::restartApp() {
  detach(restart(), lcStartup(), QStringLiteral("Restart"));
}

void ZelmoraApp::signOutAdministrator() {
  detach(administratorSignOut(), lcStartup(), QStringLiteral("Administrator sign-out"));
}

QCoro::Task<void> ZelmoraApp::restart() {
  return m_exits.restart();
}

QCoro::Task<void> ZelmoraApp::restartKeepingLocalData() {
  return m_exits.restartKeepingLocalData();
}

QCoro::Task<void> ZelmoraApp::administratorSignOut() {
  // The notice stays on screen (the services stay ready) until the session has ended.
  StartupState::instance().setLoggingOut(true);
  // Copied into the coroutine's frame, so the callable lives on if this object is destroyed during
  // the sign-out. Nothing after the await touches a member.
  std::function<QCoro::Task<void>()> signOut = m_exits.signOut;
  try {
    co_await signOut();
  } catch (const std::exception& error) {
    qCWarning(lcStartup).noquote() << "[ZelmoraApp]"
                                   << "Administrator sign-out failed:" << error.what();
  }
  // Reached after a caught failure as well, so the logout screen does not stay up when the
  // sign-out fails.
  StartupState::instance().setLoggingOut(false);
}
