#include "platform/host_connection.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickWindow>

#include "core/logging.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
// The host's window is going: the application ends with it, whichever way the event loop hears of the quit.
constexpr uint32_t kDestroyMessage = 0x0002;  // WM_DESTROY
// Windows sends these to top-level windows only; the root window, a child of the host's, gets them forwarded.
constexpr uint32_t kSettingChangeMessage = 0x001A;  // WM_SETTINGCHANGE: theme, locale and metrics
constexpr uint32_t kFontChangeMessage = 0x001D;     // WM_FONTCHANGE
}  // namespace

HostConnection::HostConnection(QStringList arguments, ZelmoraHost* host)
    : m_arguments(std::move(arguments)), m_host(host) {
  const QByteArray listed = QJsonDocument(QJsonArray::fromStringList(m_arguments)).toJson(QJsonDocument::Compact);
  qCDebug(lcHost()).noquote() << "[HostConnection]"
                              << "started on" << QGuiApplication::platformName() << "with arguments"
                              << QString::fromUtf8(listed);
}

HostConnection::~HostConnection() {
  if (m_host && m_host->appContext == this) {
    m_host->windowMessage = nullptr;
    m_host->fontsChanged = nullptr;
    m_host->appContext = nullptr;
  }
  // The root window may still be its child; it goes back to being a window of its own before the container goes.
  if (m_container && m_window && m_window->parent() == m_container) m_window->setParent(nullptr);
  delete m_container;
}

bool HostConnection::hostsWindow() const {
  return m_host && m_host->window;
}

void HostConnection::attachWindow(QQuickWindow* window) {
  m_window = window;
  if (!hostsWindow()) return;
  m_container = QWindow::fromWinId(static_cast<WId>(m_host->window));
  window->setParent(m_container);
  m_host->appContext = this;
  m_host->windowMessage = &HostConnection::offerWindowMessage;
  m_host->fontsChanged = &HostConnection::fontsChanged;
  // The render loop may swap on its own thread; the host's window is shown from the thread that owns it.
  connect(
      window, &QQuickWindow::frameSwapped, this,
      [this] {
        if (m_host->firstFrame) m_host->firstFrame(m_host->hostContext);
      },
      static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
  window->show();
  if (m_host->windowCreated) m_host->windowCreated(m_host->hostContext, static_cast<uintptr_t>(window->winId()));
}

void HostConnection::bringToFront() {
  qCInfo(lcHost()).noquote() << "[HostConnection]"
                             << "A later start brings the window forward";
#ifdef Q_OS_WIN
  if (hostsWindow()) {
    const HWND topLevel = reinterpret_cast<HWND>(m_host->window);
    if (IsIconic(topLevel)) ShowWindow(topLevel, SW_RESTORE);
    SetForegroundWindow(topLevel);
    return;
  }
#endif
  if (!m_window) return;
  // A window that was closed while the program kept running comes back too.
  if (!m_window->isVisible() || m_window->visibility() == QWindow::Minimized) m_window->showNormal();
  m_window->raise();
  m_window->requestActivate();
}

int HostConnection::offerWindowMessage(void* context, uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t*) {
  if (message == kDestroyMessage) QCoreApplication::quit();
  if (message == kSettingChangeMessage) static_cast<HostConnection*>(context)->forwardToWindow(message, wParam, lParam);
  return 0;  // the host goes on with its own handling
}

void HostConnection::fontsChanged(void* context) {
  static_cast<HostConnection*>(context)->forwardToWindow(kFontChangeMessage, 0, 0);
}

void HostConnection::forwardToWindow(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (!m_window) return;
#ifdef Q_OS_WIN
  SendMessageW(reinterpret_cast<HWND>(m_window->winId()), message, wParam, lParam);
#else
  Q_UNUSED(message)
  Q_UNUSED(wParam)
  Q_UNUSED(lParam)
#endif
}
