/*
 * Fills a database with made-up trade from seeded random generators, and keeps one finished file
 * per size and seed to copy from. generateStore runs a catalogue job, then the events of timeline
 * in chunks, then a job that settles the balances; each is awaited before the next, so the
 * Generation they share is used by one job at a time. An added or moved random draw changes the
 * records written after it, and kVersion in copyGeneratedStore has to change with it, or the kept
 * files stay as they were.
 */
#include "store_generator.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLockFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <memory>

#include "await_task.h"
#include "data/models/catalogue/category_model.h"
#include "data/models/catalogue/expense_model.h"
#include "data/models/stock/warehouse_model.h"
#include "services/invoices/new_invoice.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/local_db_service.h"
#include "services/localdb/store_transaction.h"
#include "services/localdb/sync_operations.h"
#include "services/rules/vault_ledger.h"
#include "services/rules/warehouse_stock_rule.h"

namespace {

// Words the names are made of.
const QStringList kGoods{"أرز",   "سكر",  "شاي",    "قهوة",   "زيت ذرة",  "مكرونة",  "عدس",   "فول",
                         "دقيق",  "سمن",  "جبنة",   "لبن",    "زبادي",    "عصير",    "مياه",  "صابون",
                         "شامبو", "منظف", "مناديل", "بسكويت", "شوكولاتة", "تونة",    "سردين", "صلصة",
                         "خل",    "ملح",  "فلفل",   "كمون",   "بن",       "كاكاو",   "حلاوة", "مربى",
                         "عسل",   "بيض",  "زيتون",  "مخلل",   "كاتشب",    "مايونيز", "شيبسي", "مسحوق غسيل"};
const QStringList kBrands{"الضحى", "النخيل", "الوادي", "الريف",  "السلام", "الأصيل", "الهدى",  "المراعي",
                          "الصفا", "الخير",  "البركة", "النجمة", "الفجر",  "الرواد", "الشروق", "الواحة"};
const QStringList kSizes{"250 جم",     "500 جم",     "1 كجم",       "2 كجم", "5 كجم", "330 مل", "1 لتر",  "1.5 لتر",
                         "عبوة صغيرة", "عبوة كبيرة", "عبوة عائلية", "كيس",   "علبة",  "زجاجة",  "برطمان", "اقتصادي"};
const QStringList kCategories{"مواد غذائية", "مشروبات", "منظفات", "ألبان",   "معلبات", "حلويات",
                              "عناية شخصية", "توابل",   "زيوت",   "مخبوزات", "مجمدات", "عام"};
const QStringList kUnits{"قطعة", "علبة", "كيس", "زجاجة"};
const QStringList kFirstNames{"محمد", "أحمد",  "محمود", "علي", "حسن", "إبراهيم", "يوسف",   "خالد", "عمر",  "مصطفى",
                              "سارة", "فاطمة", "مريم",  "نور", "هدى", "آمنة",    "ياسمين", "منى",  "سعاد", "ليلى"};
const QStringList kFamilyNames{"السيد",  "عبد الله", "الشريف", "المصري", "حسين", "سليمان", "عثمان", "النجار",
                               "الحداد", "الخطيب",   "منصور",  "رمضان",  "عيسى", "القاضي", "بدوي",  "فهمي"};
const QStringList kCompanies{"النور", "الأمانة", "الاتحاد", "المستقبل", "الإخلاص", "الرحمة", "التوفيق", "الصفوة"};
const QStringList kExpenseTitles{"إيجار المحل", "فاتورة الكهرباء", "رواتب العمال",
                                 "نقل بضاعة",   "صيانة الثلاجة",   "أكياس وتغليف"};
// Parallel to kExpenseTitles: writeExpense uses one index for both, so the two lists must keep the
// same length and order.
const QStringList kExpenseCategories{"إيجار", "كهرباء", "رواتب", "نقل", "صيانة", "عام"};
// Besides being written into the records, this is what writeSale compares with to decide whether a
// payment needs a note.
const QString kCash = QStringLiteral("نقداً");
const QString kCredit = QStringLiteral("آجل");
const QString kCard = QStringLiteral("بطاقة");

// Records written per transaction job: large enough that the commits cost little, small enough that the jobs of
// other callers are not held up long.
constexpr int kEventsPerJob = 400;

// What the generation keeps between its jobs; touched only inside them, on the database worker.
struct Generation {
  StoreSize size;
  QRandomGenerator random;
  // Apart from `random`, so that drawing one more id does not shift the amounts, names and
  // choices.
  QRandomGenerator ids;
  // Filled by writeCatalogue; the later writers pick their persons and warehouse from it, and
  // generateStore returns it.
  GeneratedStore store;
  QList<ProductModel> products;  // as first written; prices and units do not change
  // The running balance by person id, customers and suppliers alike. Each writer takes the balance
  // before from here and puts the balance after back, so the snapshots form a chain as long as
  // events are written in time order.
  QHash<QString, double> balances;
  QDateTime start;
  qint64 span = 0;  // seconds of trade, from the first day to the end of the last
  int saleSerial = 0;
  // Raised before use, so the first purchase is number 1.
  int purchaseNumber = 0;

  // The ids get another seed than the values, so the two sequences do not run alike.
  Generation(const StoreSize& size, quint32 seed) : size(size), random(seed), ids(seed ^ 0x5eed1d5u) {}

  // A version-4 UUID from the generator of ids.
  QString newId() {
    // Drawn in two statements, which fixes which half comes first.
    quint64 high = ids.generate64();
    quint64 low = ids.generate64();
    // Clears bits 12 to 15 and sets them to 4, the version digit that opens the third group.
    high = (high & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;
    // Sets the top two bits to binary 10, the UUID variant, so the fourth group begins with 8, 9,
    // a or b.
    low = (low & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;
    // Each half is padded with zeros to 16 digits; without that a small number would shift the
    // cuts at 8, 12, 16 and 20.
    const QString hex = QStringLiteral("%1%2").arg(high, 16, 16, QLatin1Char('0')).arg(low, 16, 16, QLatin1Char('0'));
    return hex.left(8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) + u'-' + hex.mid(20);
  }
  // A whole number from 0 to bound - 1. A bound of 1 or less gives 0 without drawing, so the
  // generator does not advance.
  int below(int bound) { return bound <= 1 ? 0 : int(random.bounded(bound)); }
  bool chance(double share) { return random.generateDouble() < share; }
  template <typename T>
  const T& pick(const QList<T>& list) {
    // The list must not be empty: below would give 0, which is then out of range.
    return list.at(below(int(list.size())));
  }
  // A few products and customers do most of the trade.
  int skewed(int bound) { return std::min(bound - 1, int(std::pow(random.generateDouble(), 2.5) * bound)); }
  // The time of event `index` out of `count`, spread over the months of trade within opening hours.
  DateTime when(qint64 index, qint64 count) {
    // Multiplying first keeps the seconds exact; 64 bits are needed, as large() has a span of
    // 46,656,000. The maximum with 1 avoids a division by zero. With small(), index 38 of 76 gives
    // second 2,592,000, which is 30 days after the start, at 09:00.
    const qint64 second = span * index / std::max<qint64>(count, 1);
    const QDateTime day = start.addDays(second / 86400);
    // Squeezes 24 hours into 14: second 43,200 of a day becomes 25,200 + 32,400 = 57,600, which is
    // 16:00. The last second of a day lands just before 23:00, so the order of events is kept.
    const int inDay = int(second % 86400) * 14 / 24 + 9 * 3600;  // 09:00 to 23:00
    return DateTime::fromQDateTime(QDateTime(day.date(), QTime(0, 0)).addSecs(inDay));
  }
};

// To two decimals, halves away from zero. Amounts pass through here before they are stored, so
// that products of prices and factors do not leave longer fractions.
double rounded(double amount) {
  return std::round(amount * 100) / 100;
}

// EAN-13 with its check digit, from Egypt's prefix.
QString barcodeOf(int index) {
  // Three digits of prefix and nine of number make the 12 that the loop reads. Different indexes
  // give different codes.
  const QString digits = QStringLiteral("622%1").arg(100000000 + index * 7, 9, 10, QLatin1Char('0'));
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += digits.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
  // Index 0 gives 622100000000 with the weighted sum 6 + 6 + 2 + 3 = 17, so the check digit is 3.
  // The outer remainder turns 10 into 0 when the sum is a multiple of ten.
  return digits + QString::number((10 - sum % 10) % 10);
}

// The middle name follows the index while the first and the family name are drawn, so neighbours
// in the list differ but full names can still repeat.
QString personName(Generation& g, int index) {
  return g.pick(kFirstNames) + u' ' + kFirstNames.at(index % kFirstNames.size()) + u' ' + g.pick(kFamilyNames);
}

QString phoneOf(Generation& g) {
  static const QStringList kPrefixes{"010", "011", "012", "015"};
  // Padded to eight digits, so every number has 11 with its prefix.
  return g.pick(kPrefixes) + QStringLiteral("%1").arg(g.below(100000000), 8, 10, QLatin1Char('0'));
}

// The order matters: stock rows carry the warehouse's id and products pick from the suppliers, so
// both are made before the products. Everything is stamped with the first day of trade.
void writeCatalogue(StoreTransaction& t, Generation& g) {
  const DateTime opened = DateTime::fromQDateTime(g.start);
  WarehouseModel warehouse;
  warehouse.id = g.newId();
  warehouse.name = QStringLiteral("المخزن الرئيسي");
  warehouse.isDefault = true;
  warehouse.createdAt = opened;
  warehouse.updatedAt = opened;
  g.store.warehouseId = *warehouse.id;
  t.cacheAndQueue(CacheTable::kWarehouses, SyncOperation::kUpsert, *warehouse.id, warehouse.toMap());

  for (const QString& name : kCategories) {
    const CategoryModel category{g.newId(), name, QStringLiteral("product"), opened, false};
    t.cacheAndQueue(CacheTable::kCategories, SyncOperation::kUpsert, *category.id, category.toMap());
  }
  // These go into the same table as the product categories; the word "expense" tells them apart.
  for (const QString& name : kExpenseCategories) {
    const CategoryModel category{g.newId(), name, QStringLiteral("expense"), opened, false};
    t.cacheAndQueue(CacheTable::kCategories, SyncOperation::kUpsert, *category.id, category.toMap());
  }

  for (int i = 0; i < g.size.customers; ++i) {
    PersonModel customer;
    customer.id = g.newId();
    customer.name = personName(g, i);
    customer.phone = phoneOf(g);
    customer.type = VaultLedger::kCustomer;
    // About one customer in ten starts with a whole amount from 0 to 1999.
    customer.openingBalance = g.chance(0.1) ? rounded(g.below(2000)) : 0;
    customer.balance = customer.openingBalance;
    customer.updatedAt = opened;
    // The first sale or payment of this customer continues from the opening balance.
    g.balances.insert(*customer.id, customer.openingBalance);
    g.store.customerIds << *customer.id;
    t.cacheAndQueue(CacheTable::kPersons, SyncOperation::kUpsert, *customer.id, customer.toMap());
  }
  for (int i = 0; i < g.size.suppliers; ++i) {
    PersonModel supplier;
    supplier.id = g.newId();
    supplier.name = QStringLiteral("شركة %1 %2 للتجارة").arg(kCompanies.at(i % kCompanies.size()), g.pick(kBrands));
    supplier.phone = phoneOf(g);
    supplier.type = VaultLedger::kSupplier;
    supplier.updatedAt = opened;
    // Entered although it is zero, so the settling job also covers a supplier who never trades.
    g.balances.insert(*supplier.id, 0);
    g.store.supplierIds << *supplier.id;
    t.cacheAndQueue(CacheTable::kPersons, SyncOperation::kUpsert, *supplier.id, supplier.toMap());
  }

  // 40 goods, 16 brands and 16 sizes give 10,240 different names.
  const int names = int(kGoods.size() * kBrands.size() * kSizes.size());
  for (int i = 0; i < g.size.products; ++i) {
    const int n = i % names;
    ProductModel product;
    product.id = g.newId();
    // n is read like a number whose digits are goods, brand and size, with goods changing fastest:
    // 41 is the second of the goods, the second brand and the first size.
    product.name = kGoods.at(n % kGoods.size()) + u' ' + kBrands.at(n / kGoods.size() % kBrands.size()) + u' ' +
                   kSizes.at(n / (kGoods.size() * kBrands.size()) % kSizes.size());
    // Past the last combination the names start over with a number: product 10,240 has the name of
    // product 0 with (2) after it.
    if (i >= names) product.name += QStringLiteral(" (%1)").arg(i / names + 1);
    // From 2.00 to 301.99.
    product.costPrice = rounded(2 + g.below(30000) / 100.0);
    // Retail is 10 to 39 percent above cost, which keeps it above the wholesale prices at 5 and 8
    // percent.
    product.price = rounded(product.costPrice * (1.1 + g.below(30) / 100.0));
    product.priceWholesale = rounded(product.costPrice * 1.05);
    product.priceHalfWholesale = rounded(product.costPrice * 1.08);
    product.stock = 200 + g.below(300);
    product.category = kCategories.at(n % kCategories.size());
    product.unit = g.pick(kUnits);
    product.barcode = barcodeOf(i);
    if (!g.store.supplierIds.isEmpty()) product.supplierId = g.pick(g.store.supplierIds);
    if (g.chance(0.3)) {
      product.subUnitName = QStringLiteral("كرتونة");
      // A carton holds 6, 12, 18 or 24 pieces and costs 5 percent less than the pieces bought
      // singly.
      product.conversionFactor = 6 * (1 + g.below(4));
      product.subUnitPrice = rounded(product.price * product.conversionFactor * 0.95);
    }
    product.updatedAt = opened;
    // The sale and purchase writers read products from this list instead of looking them up in the
    // store.
    g.products << product;
    g.store.productIds << *product.id;
    g.store.barcodes << *product.barcode;
    t.cacheProduct(product);
    t.queueProduct(product, true);
    // There is no earlier row to start from, so the product's whole opening stock goes in as the
    // change, into the one warehouse.
    const QJsonObject stockRow = WarehouseStockRule::rowAfterChange(std::nullopt, 0, g.store.warehouseId, *product.id,
                                                                    product.stock, opened.toIsoString(), g.newId());
    t.cacheAndQueue(CacheTable::kWarehouseStocks, SyncOperation::kUpsert, stockRow.value("id").toString(), stockRow);
  }
}

// A sale as the point of sale completes it: its lines, its payment row, and the customer's balance before and
// after it.
void writeSale(LocalStore& store, Generation& g, const DateTime& date) {
  NewInvoice<SaleModel> invoice;
  SaleModel& sale = invoice.invoice;
  sale.id = g.newId();
  sale.date = date;
  sale.updatedAt = date;
  sale.warehouseId = g.store.warehouseId;
  sale.createdByName = QStringLiteral("الكاشير");
  // Without customers every sale is a walk-in one, and the chance is not drawn at all.
  const bool onAccount = !g.store.customerIds.isEmpty() && g.chance(0.55);
  // The power in skewed favours the front of the list: a draw of 0.5 becomes about 0.18, so half
  // the sales on account go to the first 18 percent of the customers.
  if (onAccount) sale.customerId = g.store.customerIds.at(g.skewed(int(g.store.customerIds.size())));
  sale.isQuotation = g.chance(0.01);
  // Returns are kept to walk-in sales, so the balance code below does not have to handle them.
  sale.isReturn = !sale.isQuotation && !onAccount && g.chance(0.02);

  // With linesPerSale 4 this draws 0 to 6 and gives 1 to 7 lines, 4 on average.
  const int lines = 1 + g.below(2 * g.size.linesPerSale - 1);
  double total = 0;
  for (int l = 0; l < lines; ++l) {
    // Needs at least one product. The same product may come up on several lines of a sale.
    const ProductModel& product = g.products.at(g.skewed(int(g.products.size())));
    SaleItemModel line;
    line.id = g.newId();
    line.productId = product.id;
    line.productName = product.name;
    line.category = product.category;
    line.unit = product.unit;
    line.barcode = product.barcode;
    line.costPrice = product.costPrice;
    line.quantity = 1 + g.below(3);
    line.warehouseId = sale.warehouseId;
    // Products without a carton are ruled out by the factor before the chance is drawn.
    line.isSubUnit = product.conversionFactor > 1 && g.chance(0.1);
    line.unitName = line.isSubUnit ? product.subUnitName : product.unit;
    line.price = line.isSubUnit ? product.subUnitPrice : product.price;
    line.updatedAt = date;
    total += line.price * line.quantity;
    invoice.items << line;
  }
  sale.itemsCount = lines;
  // One sale in ten gets 5 percent off: a total of 200 becomes 190.
  sale.discount = g.chance(0.1) ? rounded(total * 0.05) : 0;
  sale.total = rounded(total - sale.discount);

  // A quotation enters neither branch: it moves no balance and is given no paid amount.
  if (onAccount && !sale.isQuotation) {
    // Half of the sales on account are on credit, a quarter paid in cash and a quarter in part.
    const int kind = g.below(4);
    sale.paymentType = kind == 0   ? QStringLiteral("cash")
                       : kind == 1 ? QStringLiteral("partial")
                                   : QStringLiteral("credit");
    // A partial sale of 100 has 40 paid, so the customer's balance rises by 60; a cash sale leaves
    // the balance where it was.
    sale.amountPaid = kind == 0 ? sale.total : kind == 1 ? rounded(sale.total * 0.4) : 0;
    sale.paymentMethod = kind >= 2 ? kCredit : kCash;
    // A reference into the hash, so the assignment below is what the next event of this customer
    // starts from. Nothing may be inserted into the hash while it is in use.
    double& balance = g.balances[*sale.customerId];
    sale.previousBalance = balance;
    sale.balanceAfter = balance + sale.total - sale.amountPaid;
    balance = *sale.balanceAfter;
  } else if (!sale.isQuotation) {
    // Walk-in sales are paid in full and carry no balance snapshot, as there is no person to keep
    // one for.
    sale.amountPaid = sale.total;
    sale.paymentMethod = g.chance(0.15) ? kCard : kCash;
  }
  if (sale.amountPaid > 0) {
    VaultTransactionModel payment;
    payment.id = g.newId();
    // amountPaid is positive on a return too; the sign is turned here, because the money leaves
    // the vault.
    payment.amount = sale.isReturn ? -sale.amountPaid : sale.amountPaid;
    payment.type = sale.isReturn ? QStringLiteral("sale_return") : QStringLiteral("sale");
    payment.personId = sale.customerId;
    payment.date = date;
    payment.createdByName = sale.createdByName;
    // Part payments count as cash and credit sales have nothing paid, so it is card payments that
    // get this note.
    if (sale.paymentMethod != kCash) payment.notes = sale.paymentMethod + QStringLiteral(" - ") + *sale.id;
    invoice.payment = payment;
  }
  // Has to come last: `sale` refers into the invoice that is given away here.
  writeNewInvoice(store, std::move(invoice));
}

void writePurchase(LocalStore& store, Generation& g, const DateTime& date) {
  // Leaves before a number is taken, so without suppliers a purchase event passes and writes
  // nothing.
  if (g.store.supplierIds.isEmpty()) return;
  NewInvoice<PurchaseModel> invoice;
  PurchaseModel& purchase = invoice.invoice;
  purchase.id = g.newId();
  purchase.referenceNumber = QString::number(++g.purchaseNumber);
  purchase.date = date;
  purchase.updatedAt = date;
  purchase.supplierId = g.pick(g.store.supplierIds);
  purchase.warehouseId = g.store.warehouseId;
  double total = 0;
  for (int l = 0; l < g.size.linesPerPurchase; ++l) {
    // Drawn evenly, unlike in writeSale, so slow products are restocked as often as popular ones.
    const ProductModel& product = g.products.at(g.below(int(g.products.size())));
    PurchaseItemModel line;
    line.id = g.newId();
    line.productId = product.id;
    line.productName = product.name;
    line.costPrice = product.costPrice;
    line.salePrice = product.price;
    // 24 to 120 pieces, in steps of 24.
    line.quantity = 24 * (1 + g.below(5));
    line.category = product.category;
    line.unit = product.unit;
    line.barcode = product.barcode;
    line.updatedAt = date;
    total += line.costPrice * line.quantity;
    invoice.items << line;
    invoice.newProductIds << *product.id;
  }
  purchase.itemsCount = int(invoice.items.size());
  purchase.total = rounded(total);
  // A third of each kind. The numbering differs from writeSale: here 1 is credit and 2 is partial.
  const int kind = g.below(3);
  purchase.paymentType = kind == 0   ? QStringLiteral("cash")
                         : kind == 1 ? QStringLiteral("credit")
                                     : QStringLiteral("partial");
  purchase.amountPaid = kind == 0 ? purchase.total : kind == 1 ? 0 : rounded(purchase.total / 2);
  double& balance = g.balances[*purchase.supplierId];
  purchase.previousBalance = balance;
  // For a supplier the balance grows by what is left unpaid: a partial purchase of 1000 adds 500.
  purchase.balanceAfter = balance + purchase.total - purchase.amountPaid;
  balance = *purchase.balanceAfter;
  if (purchase.amountPaid > 0) {
    VaultTransactionModel payment;
    payment.id = g.newId();
    // Negative, as the money goes out of the vault.
    payment.amount = -purchase.amountPaid;
    payment.type = QStringLiteral("purchase");
    payment.personId = purchase.supplierId;
    // The purchase's id in the notes ties the payment row to its purchase.
    payment.notes = purchase.id;
    payment.date = date;
    invoice.payment = payment;
  }
  writeNewInvoice(store, std::move(invoice));
}

// A customer's payment towards the account, or a supplier paid, with the balance the account screen gives it.
void writePayment(StoreTransaction& t, Generation& g, const QStringList& persons, bool customer, const DateTime& date) {
  if (persons.isEmpty()) return;
  VaultTransactionModel row;
  row.id = g.newId();
  // Customers are drawn with the same skew as in writeSale, so those who buy the most also pay the
  // most often; suppliers are drawn evenly.
  row.personId = persons.at(customer ? g.skewed(int(persons.size())) : g.below(int(persons.size())));
  // From 50.00 to 2049.99, drawn without regard to what the person owes.
  const double amount = rounded(50 + g.below(200000) / 100.0);
  row.type = QStringLiteral("payment");
  // The sign is the vault's view: money from a customer comes in, money to a supplier goes out.
  row.amount = customer ? amount : -amount;
  row.title = customer ? QStringLiteral("قبض من العميل") : QStringLiteral("تسديد للمورد");
  row.date = date;
  double& balance = g.balances[*row.personId];
  row.previousBalance = balance;
  // The change comes from VaultLedger, which gets the signed amount and the kind of person, so the
  // rule is not repeated here.
  row.balanceAfter = balance + VaultLedger::balanceChange(row.type, row.amount, customer);
  balance = *row.balanceAfter;
  t.addTransaction(row);
}

// Writes two records for one expense: the expense itself and the vault row that takes the money
// out, tied together by the expense's id in the row's notes.
void writeExpense(StoreTransaction& t, Generation& g, const DateTime& date) {
  ExpenseModel expense;
  expense.id = g.newId();
  const int kind = g.below(int(kExpenseTitles.size()));
  expense.title = kExpenseTitles.at(kind);
  expense.category = kExpenseCategories.at(kind);
  // From 100.00 to 5099.99.
  expense.amount = rounded(100 + g.below(500000) / 100.0);
  expense.date = date;
  t.cacheAndQueue(CacheTable::kExpenses, SyncOperation::kUpsert, *expense.id, expense.toMap());
  VaultTransactionModel row;
  row.id = g.newId();
  row.title = QStringLiteral("مصروف: ") + expense.title;
  row.amount = -expense.amount;
  row.type = VaultLedger::kExpense;
  row.notes = expense.id;
  row.date = date;
  t.addTransaction(row);
}

// The kinds of event in the order they happen: the sales with the other events spread evenly among them.
enum class Event { Sale, Purchase, CustomerPayment, SupplierPayment, Expense };

QList<Event> timeline(const StoreSize& size) {
  // Each event with its place in the trade, between 0 and 1. The place serves for sorting alone;
  // the date comes later from the position in the sorted list.
  QList<std::pair<double, Event>> events;
  const auto spread = [&events](int count, Event kind) {
    // The middle of each of `count` equal parts: 4 purchases fall at 0.125, 0.375, 0.625 and
    // 0.875. With a count of 0 the loop does not run and nothing is divided.
    for (int i = 0; i < count; ++i) events.append({(i + 0.5) / count, kind});
  };
  spread(size.sales, Event::Sale);
  spread(size.purchases, Event::Purchase);
  spread(size.customerPayments, Event::CustomerPayment);
  spread(size.supplierPayments, Event::SupplierPayment);
  spread(size.expenses, Event::Expense);
  // Stable, so events at the same place keep the order of the spread calls. In small() the eighth
  // sale and the first purchase are both at 0.125, and the sale comes first.
  std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QList<Event> kinds;
  kinds.reserve(events.size());
  for (const auto& event : events) kinds << event.second;
  return kinds;
}

}  // namespace

// 58,600 events over 540 days. The products outnumber the 10,240 names, so this size also has
// numbered names.
StoreSize StoreSize::large() {
  return {.products = 20000,
          .customers = 2000,
          .suppliers = 60,
          .sales = 50000,
          .linesPerSale = 4,
          .purchases = 5000,
          .linesPerPurchase = 10,
          .expenses = 500,
          .customerPayments = 2500,
          .supplierPayments = 600,
          .months = 18};
}

// 76 events over 60 days, which fit into a single job.
StoreSize StoreSize::small() {
  return {.products = 40,
          .customers = 8,
          .suppliers = 3,
          .sales = 60,
          .linesPerSale = 3,
          .purchases = 4,
          .linesPerPurchase = 5,
          .expenses = 4,
          .customerPayments = 6,
          .supplierPayments = 2,
          .months = 2};
}

QDate StoreSize::firstDay() const {
  // A fixed day and not today, so the same size gives the same dates whenever it is generated.
  return QDate(2024, 1, 1);
}

QDate StoreSize::lastDay() const {
  // A month counts as 30 days, and the last day is included: 2 months end on 29 February 2024, 18
  // months on 23 June 2025.
  return firstDay().addDays(qint64(months) * 30 - 1);
}

int StoreSize::busiestYear() const {
  int busiest = firstDay().year();
  qint64 most = 0;
  for (int year = firstDay().year(); year <= lastDay().year(); ++year) {
    // The part of the year that lies within the trade.
    const QDate first = std::max(firstDay(), QDate(year, 1, 1));
    const QDate last = std::min(lastDay(), QDate(year, 12, 31));
    // daysTo leaves out one end, hence the 1. For 18 months 2024 has 366 days and 2025 has 174, so
    // 2024 wins; on a tie the earlier year stays.
    if (first.daysTo(last) + 1 > most) {
      most = first.daysTo(last) + 1;
      busiest = year;
    }
  }
  return busiest;
}

GeneratedStore generateStore(LocalDbService& db, const StoreSize& size, quint32 seed) {
  // Shared, because each job captures it and keeps it alive for as long as the job itself exists.
  auto g = std::make_shared<Generation>(size, seed);
  g->start = QDateTime(size.firstDay(), QTime(0, 0));
  // Both end days count, so small() has 60 days, or 5,184,000 seconds.
  g->span = (size.firstDay().daysTo(size.lastDay()) + 1) * 86400;
  // The writers look products, stock rows and serials up in memory, as on a working day.
  for (const QString& table : {CacheTable::kProducts, CacheTable::kWarehouseStocks, CacheTable::kSales})
    awaitTask(db.getCachedRecords(table));

  auto catalogue = [g](LocalStore& store) {
    StoreTransaction transaction(store);
    writeCatalogue(transaction, *g);
  };
  // Awaited before any trade, whose writers need the products and person ids this job leaves in
  // the Generation.
  awaitTask(db.runInTransaction(catalogue));

  const QList<Event> events = timeline(size);
  for (qsizetype from = 0; from < events.size(); from += kEventsPerJob) {
    const QList<Event> chunk = events.mid(from, kEventsPerJob);
    // `from` and the full count go along, so that dates follow an event's place in the whole
    // timeline and not in its chunk.
    auto trade = [g, chunk, from, count = events.size()](LocalStore& store) {
      StoreTransaction transaction(store);
      for (qsizetype i = 0; i < chunk.size(); ++i) {
        const DateTime date = g->when(from + i, count);
        switch (chunk.at(i)) {
          case Event::Sale:
            writeSale(store, *g, date);
            break;
          case Event::Purchase:
            writePurchase(store, *g, date);
            break;
          case Event::CustomerPayment:
            writePayment(transaction, *g, g->store.customerIds, true, date);
            break;
          case Event::SupplierPayment:
            writePayment(transaction, *g, g->store.supplierIds, false, date);
            break;
          case Event::Expense:
            writeExpense(transaction, *g, date);
            break;
        }
      }
      // Delivered, as the pushes of a day deliver them: the queue does not grow to a million rows.
      store.queue.clear();
    };
    // One chunk at a time: the next one continues the balances and the random sequences where this
    // one left them.
    awaitTask(db.runInTransaction(trade));
  }

  // As after the push: every operation delivered, and each person's balance the one its records give (what the
  // recalculation after each invoice stored).
  auto settle = [g](LocalStore& store) {
    for (auto balance = g->balances.cbegin(); balance != g->balances.cend(); ++balance) {
      // The keys of `balances` are ids of persons that writeCatalogue cached, so the record is
      // there.
      std::optional<QJsonObject> person = store.cache.getCachedRecordById(CacheTable::kPersons, balance.key());
      // Just this field is replaced; the rest of the record is written back as it was read.
      person->insert(QStringLiteral("balance"), *balance);
      store.cache.updateCacheRecord(CacheTable::kPersons, balance.key(), *person);
    }
    store.queue.clear();
  };
  awaitTask(db.runInTransaction(settle));
  return g->store;
}

void copyGeneratedStore(const StoreSize& size, quint32 seed, const QString& path) {
  // The generator's own version: a change of what it writes gives another file.
  constexpr int kVersion = 3;
  // Every field of StoreSize and the seed must be part of the key, otherwise two different stores
  // would share one file. The spaces keep 1 and 12 apart from 11 and 2.
  const QByteArray key = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11")
                             .arg(kVersion)
                             .arg(size.products)
                             .arg(size.customers)
                             .arg(size.suppliers)
                             .arg(size.sales)
                             .arg(size.linesPerSale)
                             .arg(size.purchases)
                             .arg(size.linesPerPurchase)
                             .arg(size.expenses)
                             .arg(size.customerPayments)
                             .arg(QStringLiteral("%1 %2 %3").arg(size.supplierPayments).arg(size.months).arg(seed))
                             .toUtf8();
  const QString kept = QDir::temp().filePath(
      QStringLiteral("generated-store-%1.sqlite")
          .arg(QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(12))));
  // Programs started together (benchmarks, tests) make the kept file once: the others wait for it.
  QLockFile making(kept + QStringLiteral(".lock"));
  // Zero keeps a lock from being taken over for its age alone, as generating a large store can
  // outlast the default limit.
  making.setStaleLockTime(0);
  if (!making.lock()) qFatal("The generated store's lock %s could not be taken", qPrintable(making.fileName()));
  // Checked under the lock, so a program that had to wait finds the finished file and does not
  // generate it again.
  if (!QFile::exists(kept)) {
    // Written under another name, so `kept` does not name a half-written store if the program
    // stops midway. What such a run left behind, log files included, is removed first.
    const QString partial = kept + QStringLiteral(".part");
    for (const QString& leftover : {partial, partial + QStringLiteral("-wal"), partial + QStringLiteral("-shm")})
      QFile::remove(leftover);
    {
      // The inner block ends the service's life before the file is renamed.
      LocalDbService db(partial);
      db.init();
      generateStore(db, size, seed);
      // Closing the last connection writes the log back into the file, which is then whole on its own.
      db.onClose();
    }
    QFile::rename(partial, kept);
  }
  // Released before the copying, since from here on the kept file is only read and several
  // programs can copy it at once.
  making.unlock();
  // QFile::copy does not overwrite, so an earlier copy has to go first.
  QFile::remove(path);
  if (!QFile::copy(kept, path)) qFatal("Copying the generated store to %s failed", qPrintable(path));
  // QFile::copy takes the permissions of its source along; the test needs to write to its copy
  // whatever those are.
  QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
