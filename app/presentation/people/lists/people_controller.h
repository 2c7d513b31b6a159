#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "data/models/catalogue/person_model.h"
#include "presentation/frame/controller_messages.h"
#include "presentation/frame/load_order.h"
#include "presentation/frame/screen_controller.h"

class KeyValueStore;
class LocalRepository;
class Navigator;
class PeopleDocuments;

// What the customer and supplier lists work with. Only the repository is required: without preferences the sort
// choices are not kept, without documents nothing prints, without `may` nobody adds a person.
struct PeopleServices {
  LocalRepository& repository;
  KeyValueStore* preferences = nullptr;
  // Whether the signed-in account holds a permission: "sales" adds customers, "purchases" suppliers.
  std::function<bool(const QString& permission)> may;
  PeopleDocuments* documents = nullptr;
  Navigator* navigator = nullptr;
};

// The one controller of the customer and supplier lists, which the sales history, the purchases and the balances
// report read too: every live person by type, the date of each one's latest live ledger row, the searched and
// sorted lists the screens show, and adding a person. The lists always come from the local store, online or not;
// a person added offline waits in the queue like every other write.
class APP_EXPORT PeopleController : public ScreenController {
  Q_OBJECT
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY busyChanged)
  Q_PROPERTY(QString customerSearch READ customerSearch WRITE setCustomerSearch NOTIFY listsChanged)
  Q_PROPERTY(QString supplierSearch READ supplierSearch WRITE setSupplierSearch NOTIFY listsChanged)
  Q_PROPERTY(QString customerSortOption READ customerSortOption WRITE setCustomerSortOption NOTIFY listsChanged)
  Q_PROPERTY(QString supplierSortOption READ supplierSortOption WRITE setSupplierSortOption NOTIFY listsChanged)

 public:
  static inline const QString kCustomerSortKey = QStringLiteral("customer_sort_option");
  static inline const QString kSupplierSortKey = QStringLiteral("supplier_sort_option");

  PeopleController(PeopleServices services, QObject* parent = nullptr);
  // Composed from the registered services (startup/compose_people.cpp), as the screen controllers are registered.
  explicit PeopleController(QObject* parent);
  ~PeopleController() override;

  // Start: the kept sort options, then the first load.
  void onInit();
  // Reloads both lists and the ledger dates; never fails (a failed read is logged and the lists stay).
  QCoro::Task<> fetchPeople();

  const QList<PersonModel>& customers() const { return m_customers; }
  const QList<PersonModel>& suppliers() const { return m_suppliers; }
  const QHash<QString, DateTime>& lastTransactionDates() const { return m_lastTransactionDates; }
  bool isLoading() const { return isBusyWith(Work::Reading); }

  QString customerSearch() const { return m_customerSearch; }
  void setCustomerSearch(const QString& text);
  QString supplierSearch() const { return m_supplierSearch; }
  void setSupplierSearch(const QString& text);
  Q_INVOKABLE void clearCustomerSearch() { setCustomerSearch({}); }
  Q_INVOKABLE void clearSupplierSearch() { setSupplierSearch({}); }
  QString customerSortOption() const { return m_customerSortOption; }
  void setCustomerSortOption(const QString& option);
  QString supplierSortOption() const { return m_supplierSortOption; }
  void setSupplierSortOption(const QString& option);

  // The lists as shown: searched and sorted afresh on every read.
  QList<PersonModel> filteredCustomers() const;
  QList<PersonModel> filteredSuppliers() const;

  // Adds a customer or supplier with its opening balance as its balance. Refused, with a message, for a name blank
  // after trimming, an opening balance the money module would not accept, or without the right; the person as
  // written (the sheet closes then, and stays open on a failed write), none when refused or failed.
  QCoro::Task<std::optional<PersonModel>> addPerson(QString name, QString phone, QString type, QString address,
                                                    double openingBalance);

  // The balances report of the list as shown ("customer", else the suppliers): its search and sort apply.
  QCoro::Task<> printBalancesReport(QString type);

 signals:
  void listsChanged();

 private:
  LocalRepository& m_repository;
  KeyValueStore* m_preferences;
  std::function<bool(const QString&)> m_may;
  PeopleDocuments* m_documents;
  LoadOrder m_loads;

  QList<PersonModel> m_customers;
  QList<PersonModel> m_suppliers;
  QHash<QString, DateTime> m_lastTransactionDates;
  QString m_customerSearch;
  QString m_supplierSearch;
  QString m_customerSortOption;
  QString m_supplierSortOption;
};
