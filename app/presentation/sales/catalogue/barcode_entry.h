#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "app_export.h"
#include "presentation/frame/screen_controller.h"

class SaleCatalogue;
class SalesController;
class SettingsService;

// Codes into the point of sale's cart: a barcode typed or scanned into the search box, or read by the camera sheet,
// adds the product that carries it in its base unit (refused, and said so, when the selling warehouse has none and
// the shop does not sell below zero).
class APP_EXPORT BarcodeEntry : public ScreenController {
  Q_OBJECT

 public:
  BarcodeEntry(SaleCatalogue& catalogue, SalesController& till, SettingsService* settings, Navigator* navigator,
               QObject* parent = nullptr);

  // The first product whose barcode is `code`, added; the search box is cleared after a match.
  void checkBarcodeAndAdd(const QString& code);
  // Enter in the search box, as a USB scanner ends a code: the code is looked up at once, without the settling
  // pause, and leaves the box so that the next scan starts on an empty one. A product of that barcode is added; a
  // code that names nothing is said so. A text that some product's name contains is a search: the list narrows
  // at once and the text stays. Codes that arrive before the catalogue is loaded wait for it, in order.
  Q_INVOKABLE void submitCode(const QString& code);
  // The camera scanner sheet; the code it reads goes through the same add as a typed barcode.
  QCoro::Task<> openBarcodeScanner();
  // The codes that waited for the catalogue, looked up now that it is loaded.
  void lookUpWaitingCodes();
  void clear() { m_waitingCodes.clear(); }

 private:
  // A code's product added (or refused for its stock); false when no product has it.
  bool addByBarcode(const QString& code);

  SaleCatalogue& m_catalogue;
  SalesController& m_till;
  QPointer<SettingsService> m_settings;
  QStringList m_waitingCodes;
};
