#pragma once

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>
#include <algorithm>

#include "fake_camera_feed.h"
#include "model_rows.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/root_window.h"
#include "presentation/frame/view_files.h"
#include "still_picture.h"

// The frame in a window of its own, as the program's window holds it (right to left, the controls' look following
// the theme), with `homeView` at home; the engine's warnings are added to `warnings`. Null, with the component's
// error logged, when the window cannot be made. The window's setDark(bool) switches the look.
inline QQuickWindow* openFrameWindow(QQmlApplicationEngine& engine, const QString& homeView, QSize size,
                                     QStringList& warnings) {
  static const char* const kHost = R"(
import QtQuick
import QtQuick.Controls.Material
import Zelmora
Window {
    visible: true
    color: AppTheme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.primary: AppTheme.primary
    Material.accent: AppTheme.primary
    property alias homeSource: frame.homeSource
    function setDark(dark) { AppTheme.dark = dark }
    AppFrame { id: frame; objectName: "frame"; anchors.fill: parent }
}
)";
  prepareEngine(engine);
  QObject::connect(&engine, &QQmlEngine::warnings, &engine, [&warnings](const QList<QQmlError>& errors) {
    for (const QQmlError& error : errors) warnings << error.toString();
  });
  QQmlComponent host(&engine);
  host.setData(kHost, QUrl(QStringLiteral("qrc:/screen_test_host.qml")));
  QObject* window = host.createWithInitialProperties(
      {{"homeSource", moduleViewUrl(homeView)}, {"width", size.width()}, {"height", size.height()}});
  if (!window) qWarning().noquote() << host.errorString();
  return qobject_cast<QQuickWindow*>(window);
}

// Keys and clicks on a screen test's window, as a person would give them: items found by their object name among
// the visible ones, clicks that scroll the item into view first, typing into a field's "input", and pictures.
class ScreenDriver {
 public:
  void drive(QQuickWindow* window, Navigator* navigator) {
    m_window = window;
    m_navigator = navigator;
  }

  // The first visible item of that name.
  QQuickItem* named(const QString& name, QQuickItem* under = nullptr) const {
    QQuickItem* root = under ? under : m_window->contentItem();
    if (root->objectName() == name && root->isVisible()) return root;
    for (QQuickItem* child : root->childItems()) {
      if (!child->isVisible()) continue;
      if (QQuickItem* found = named(name, child)) return found;
    }
    return nullptr;
  }
  QList<QQuickItem*> allNamed(const QString& name, QQuickItem* under = nullptr) const {
    QList<QQuickItem*> found;
    QQuickItem* root = under ? under : m_window->contentItem();
    if (root->objectName() == name && root->isVisible()) found << root;
    for (QQuickItem* child : root->childItems())
      if (child->isVisible()) found << allNamed(name, child);
    return found;
  }
  static QList<QVariantMap> rowsOf(const QAbstractItemModel* model) { return ::rowsOf(model); }
  // The rows the first visible list of that name shows.
  QList<QVariantMap> rowsOf(const QString& listName) const {
    QQuickItem* list = named(listName);
    return ::rowsOf(list ? list->property("model").value<QAbstractItemModel*>() : nullptr);
  }
  // Scrolls the flickables around the item until its centre lies in the window (a list's height may still be
  // settling after a layout), then clicks that centre.
  void click(QQuickItem* item) const {
    QVERIFY(item);
    QTRY_VERIFY(scrolledIntoWindow(item));
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
  }
  bool scrolledIntoWindow(QQuickItem* item) const {
    for (QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
      if (!up->inherits("QQuickFlickable")) continue;
      auto* content = up->property("contentItem").value<QQuickItem*>();
      const double top = item->mapToItem(content, QPointF(0, 0)).y();
      const double most = std::max(0.0, up->property("contentHeight").toDouble() - up->height());
      up->setProperty("contentY", std::clamp(top - up->height() / 2, 0.0, most));
    }
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    return QRectF(0, 0, m_window->width(), m_window->height()).contains(centre);
  }
  // Replaces the text of the field's "input" by typing.
  void type(QQuickItem* field, const QString& text) const {
    QVERIFY(field);
    QQuickItem* input =
        field->objectName() == QStringLiteral("input") ? field : field->findChild<QQuickItem*>(QStringLiteral("input"));
    QVERIFY(input);
    input->forceActiveFocus();
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_window, Qt::Key_Backspace);
    for (const QChar c : text) {
      const Qt::Key key = c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
      QTest::sendKeyEvent(QTest::Click, m_window, key, QString(c), Qt::NoModifier);
    }
  }
  // Letters and digits into whatever has the focus, `delay` ms apart, as a keyboard or a USB scanner sends them.
  void keys(const QString& text, int delay = -1) const {
    for (const QChar c : text) QTest::keyClick(m_window, c.toLatin1(), Qt::NoModifier, delay);
  }
  QQuickItem* topRoute() const { return m_navigator->topRoute(); }
  // Until the top sheet has slid in.
  void waitForSheet() const {
    QTRY_VERIFY(topRoute());
    QQuickItem* panel = named(QStringLiteral("sheetPanel"), topRoute());
    QVERIFY(panel);
    QTRY_VERIFY(qAbs(panel->y() + panel->height() - topRoute()->height() - 24) < 1);
  }
  // Presses a scan button and, once the scanner sheet's camera runs, holds the code before it.
  void scanCode(QQuickItem* button, FakeCameraFeed& camera, const QString& code) const {
    const int starts = camera.starts;
    click(button);
    QTRY_VERIFY(topRoute() && named(QStringLiteral("cameraArea"), topRoute()));
    QTRY_COMPARE(camera.starts, starts + 1);
    camera.show(barcodePicture(code, QStringLiteral("Code128"), {640, 360}));
  }
  void picture(const QString& file) const {
    const QImage image = stillPicture(m_window);
    QVERIFY(!image.isNull());
    QVERIFY(image.save(QStringLiteral("screenshots/%1.png").arg(file)));
  }

 private:
  QQuickWindow* m_window = nullptr;
  Navigator* m_navigator = nullptr;
};
