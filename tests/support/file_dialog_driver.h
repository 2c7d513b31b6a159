#pragma once

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

// Drives the system's file dialog as a user does: waits for it to open, types the path into its name field and
// presses Enter.
namespace FileDialogDriver {

// The open file dialog; null when none opened in time.
inline QFileDialog* openDialog() {
  QFileDialog* found = nullptr;
  (void)QTest::qWaitFor([&found] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) found = dialog;
    return found != nullptr;
  });
  return found;
}

// The dialog's accept button ("Open", "Choose", "Save" in English).
inline QPushButton* acceptButton(QFileDialog* dialog) {
  auto* buttons = dialog->findChild<QDialogButtonBox*>();
  if (!buttons) return nullptr;
  for (QAbstractButton* button : buttons->buttons())
    if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) return qobject_cast<QPushButton*>(button);
  return nullptr;
}

// Types `path` into the dialog's name field and presses Enter, as often as a user would (the dialog may still clear
// the field while it reads its first folder, and the name's completion list may take an Enter); true once the
// dialog closed.
inline bool choose(const QString& path) {
  const QPointer<QFileDialog> dialog = openDialog();
  if (!dialog) return false;
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (!name) return false;
  // Typing before the dialog holds the keyboard lets its first folder's selection write over the name field.
  dialog->activateWindow();
  if (!QTest::qWaitForWindowActive(dialog)) return false;
  const auto closed = [&dialog] { return !dialog || !dialog->isVisible(); };
  for (int attempt = 0; attempt < 3 && !closed(); ++attempt) {
    if (name->text() != path) {
      name->setFocus();
      name->clear();
      QTest::keyClicks(name, path);
    }
    QTest::keyClick(name, Qt::Key_Return);
    (void)QTest::qWaitFor(closed, 2000);
  }
  return closed();
}

}  // namespace FileDialogDriver
