/*
 * Presents one product's movement ledger to the item movements screen. setProduct() opens a
 * controller through the supplied functions, connects its signals and starts the load; whenever
 * the controller reports new movements, show() turns each filtered one into a row map for m_rows.
 * The filter properties are read straight from the controller, and user choices go back to it, so
 * this class keeps no filter of its own. Readers have a fallback for the time before a controller
 * exists. Long work runs as detached coroutines, and the destructor hands the controller back.
 */
#include "presentation/inventory/movements/item_movements_state.h"

#include <QJsonObject>
#include <QRegularExpression>

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/navigator.h"
#include "presentation/inventory/movements/item_movements_controller.h"

namespace {

struct TypeLook {
  QString label;
  QString tone;
  QString icon;
};

// An empty type takes the adjustment look. A type missing from the table gets a grey look whose
// label carries the raw type in brackets, so an unknown kind still shows as a row.
TypeLook lookOf(const QString& type) {
  static const QHash<QString, TypeLook> kLooks{
      {"sale", {"مبيعات", "#F59E0B", "\ue8cc"}},
      {"purchase", {"مشتريات", "#10B981", "\ue854"}},
      {"sale_return", {"مرتجع مبيعات", "#0EA5E9", "\ue31b"}},
      {"purchase_return", {"مرتجع مشتريات", "#EF4444", "\ue15e"}},
      {"adjustment", {"تسوية جردية", "#6366F1", "\ue429"}},
      {"opening_balance", {"رصيد افتتاحي", "#818CF8", "\ue84f"}},
      {"sale_delete", {"إلغاء بيع (استعادة)", "#F59E0B", "\ue872"}},
      {"purchase_delete", {"إلغاء شراء (خصم)", "#EF4444", "\ue872"}},
      {"transfer", {"تحويل مخزني", "#0EA5E9", "\ue8d4"}},
  };
  const QString key = type.isEmpty() ? QStringLiteral("adjustment") : type;
  return kLooks.value(key, TypeLook{QStringLiteral("أخرى (") + type + ')', "#6B7280", "\ue8fd"});
}

QString isoOf(const std::optional<QDate>& day) {
  return day ? day->toString(Qt::ISODate) : QString();
}

}  // namespace

// m_navigator is read from the m_ledgers member, not from the moved parameter, so m_ledgers must
// stay declared before m_navigator in the class.
ItemMovementsState::ItemMovementsState(MovementLedgers ledgers, QObject* parent)
    : QObject(parent),
      m_ledgers(std::move(ledgers)),
      m_navigator(m_ledgers.navigator),
      m_rows({"label", "tone", "icon", "reference", "quantityText", "positive", "dateText", "warehouse", "balanceText",
              "note"}) {}

ItemMovementsState::~ItemMovementsState() {
  // The ledger belongs to its screen: it ends with it, and a load still running ends without touching it.
  if (m_controller && m_ledgers.close) m_ledgers.close(m_controller);
}

// Takes effect once: while a controller is held, or when no open function was given, the call
// returns before storing anything.
void ItemMovementsState::setProduct(const QVariantMap& product) {
  if (m_controller || !m_ledgers.open) return;
  m_product = product;
  m_controller = m_ledgers.open(ProductModel::fromMap(QJsonObject::fromVariantMap(product)));
  // The connections come before loadMovements() starts, so a signal sent early in the load still
  // reaches the screen.
  connect(m_controller, &ItemMovementsController::movementsChanged, this, &ItemMovementsState::show);
  connect(m_controller, &ItemMovementsController::busyChanged, this, &ItemMovementsState::loadingChanged);
  connect(m_controller, &ItemMovementsController::filterChanged, this, &ItemMovementsState::filterChanged);
  emit productChanged();
  // Warehouse names, range and reset state all read from the controller, so their bindings must be
  // read again now that one exists.
  emit filterChanged();
  detach(m_controller->loadMovements(), lcUi(), QStringLiteral("ItemMovementsState loadMovements"));
}

QString ItemMovementsState::productName() const {
  return m_controller ? m_controller->product().name : QString();
}

// Without a controller the screen counts as loading, not as empty.
bool ItemMovementsState::isLoading() const {
  return !m_controller || m_controller->isLoading();
}

QStringList ItemMovementsState::warehouseNames() const {
  QStringList names{QStringLiteral("جميع المخازن")};
  if (m_controller)
    for (const WarehouseModel& warehouse : m_controller->warehouses()) names << warehouse.name;
  return names;
}

// Position in warehouseNames(), where 0 is the entry for all warehouses. The warehouse at list
// position 1 therefore gives 2, and a selected one no longer in the list falls back to 0.
int ItemMovementsState::warehouseIndex() const {
  if (!m_controller || !m_controller->selectedWarehouse()) return 0;
  const QList<WarehouseModel>& warehouses = m_controller->warehouses();
  for (qsizetype i = 0; i < warehouses.size(); ++i)
    if (warehouses[i].id == m_controller->selectedWarehouse()->id) return int(i) + 1;
  return 0;
}

// Both ends are needed for a range; with either one missing the text for all periods is shown.
QString ItemMovementsState::rangeText() const {
  if (!m_controller || !m_controller->startDate() || !m_controller->endDate())
    return QStringLiteral("كل الفترات (انقر للتحديد)");
  return SmartFormatter::screenDate(*m_controller->startDate()) + QStringLiteral(" - ") +
         SmartFormatter::screenDate(*m_controller->endDate());
}

bool ItemMovementsState::hasStart() const {
  return m_controller && m_controller->startDate().has_value();
}

bool ItemMovementsState::canReset() const {
  return m_controller && (m_controller->startDate() || m_controller->selectedWarehouse());
}

// The reverse of warehouseIndex(): 1 picks warehouses[0], while 0, -1 or an index past the end
// removes the warehouse filter.
void ItemMovementsState::chooseWarehouse(int index) {
  if (!m_controller) return;
  const QList<WarehouseModel>& warehouses = m_controller->warehouses();
  if (index >= 1 && index <= warehouses.size())
    m_controller->setWarehouse(warehouses[index - 1]);
  else
    m_controller->setWarehouse(std::nullopt);
}

void ItemMovementsState::pickRange() {
  if (m_controller && m_navigator) detach(askRange(), lcUi(), QStringLiteral("ItemMovementsState pickRange"));
}

QCoro::Task<> ItemMovementsState::askRange() {
  const AliveGuard self(this);
  const QVariantMap properties{{"start", isoOf(m_controller->startDate())}, {"end", isoOf(m_controller->endDate())}};
  QCoro::Task<QVariant> closing = m_navigator->openDialog(QStringLiteral("DateRangePickerDialog"), properties);
  const QVariantMap range = (co_await std::move(closing)).toMap();
  // The screen or its controller may be gone by the time the dialog closes, so both are checked
  // before either is used.
  if (!self || !m_controller) co_return;
  const QDate start = QDate::fromString(range.value("start").toString(), Qt::ISODate);
  const QDate end = QDate::fromString(range.value("end").toString(), Qt::ISODate);
  // A dialog result without two ISO dates parses to invalid dates, which leaves the current filter
  // as it was.
  if (start.isValid() && end.isValid()) m_controller->setDateRange(start, end);
}

void ItemMovementsState::clearFilter() {
  if (m_controller) m_controller->clearFilter();
}

void ItemMovementsState::print() {
  if (m_controller) detach(m_controller->printReport(), lcUi(), QStringLiteral("ItemMovementsState print"));
}

QString ItemMovementsState::typeLabel(const QString& type) {
  return lookOf(type).label;
}

// "Paid #1024, cash" gives "#1024", because the match stops at the comma.
QString ItemMovementsState::reference(const QString& note) {
  static const QRegularExpression kReference(QStringLiteral("#([^\\s,]+)"));
  const QRegularExpressionMatch match = kReference.match(note);
  return match.hasMatch() ? QStringLiteral("#") + match.captured(1) : QString();
}

QString ItemMovementsState::noteLine(const QString& note) {
  static const QRegularExpression kRecordId(
      QStringLiteral("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}"));
  QString text = note;
  QRegularExpressionMatch match;
  // Each pass replaces a 36-character id with 7 characters, "#" and six digits, so the text
  // shrinks and the loop ends once no id is left.
  while ((match = kRecordId.match(text)).hasMatch())
    text.replace(match.capturedStart(), match.capturedLength(), QStringLiteral("#") + match.captured().left(6));
  // Trimming serves only the comparisons below; a note that is kept is returned with its outer
  // blanks.
  const QString trimmed = text.trimmed();
  const QString sale = QStringLiteral("فاتورة مبيعات");
  const QString purchase = QStringLiteral("فاتورة مشتريات");
  if (trimmed.isEmpty() || trimmed == sale || trimmed == purchase || trimmed.startsWith(sale + " #") ||
      trimmed.startsWith(purchase + " #"))
    return {};
  return text;
}

// Needs a live m_controller for the warehouse name and the running balance; show() calls it only
// after checking. The keys must match the names given to m_rows in the constructor.
QVariantMap ItemMovementsState::rowOf(const ItemMovementModel& movement) const {
  const TypeLook look = lookOf(movement.type);
  const QString note = movement.notes.value_or(QString());
  // A quantity of zero counts as not positive.
  const bool positive = movement.quantity > 0;
  return {{"label", look.label},
          {"tone", look.tone},
          {"icon", look.icon},
          {"reference", reference(note)},
          {"quantityText", SmartFormatter::formatSignedQuantity(movement.quantity)},
          {"positive", positive},
          {"dateText", SmartFormatter::screenDateTime(movement.date.toLocal(), false)},
          {"warehouse", movement.warehouseId ? m_controller->getWarehouseName(movement.warehouseId) : QString()},
          {"balanceText",
           QStringLiteral("رصيد: ") + SmartFormatter::formatQuantity(m_controller->calculateRunningBalance(movement))},
          {"note", noteLine(note)}};
}

// Replaces all rows at once; without a controller the list becomes empty.
void ItemMovementsState::show() {
  QList<QVariantMap> rows;
  if (m_controller)
    for (const ItemMovementModel& movement : m_controller->filteredMovements()) rows << rowOf(movement);
  m_rows.setRows(rows);
  emit filterChanged();
}
