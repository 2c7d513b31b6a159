/*
 * Turns lists of store records into sheets ready for the spreadsheet writer, with one builder per
 * kind of record. A builder sets the sheet's name and headers, then appends a row of cells per
 * record. Only position ties a value to its header, so a column has to be added, moved or removed
 * in both lists at once. The invoice builders also resolve person ids to names through a lookup
 * table made for that call. No state is kept between calls, so the builders can run in any order.
 */
#include "services/backup/store_archive.h"

#include <QHash>

#include "core/utils/formatters.h"

namespace StoreArchive {

namespace {

// A missing value becomes an empty text so that its cell still takes its place; leaving it out
// would shift the later cells of the row under the wrong headers.
QString orEmpty(const std::optional<QString>& text) {
  return text.value_or(QString());
}

// Person id -> name, for the persons that have an id.
QHash<QString, QString> namesById(const QList<PersonModel>& persons) {
  // insert() replaces an earlier entry, so if two persons share an id the later one in the list
  // gives the name.
  QHash<QString, QString> names;
  for (const PersonModel& person : persons) {
    if (person.id) names.insert(*person.id, person.name);
  }
  return names;
}

// The fallback covers two cases: the record has no id, or its id is not among the persons given. A
// person who is found but has an empty name gives that empty name, not the fallback.
QString nameOf(const QHash<QString, QString>& names, const std::optional<QString>& id, const QString& fallback) {
  if (!id) return fallback;
  return names.value(*id, fallback);
}

}  // namespace

// Products are not filtered, so the sheet has exactly as many rows as the list. The barcode is a
// text cell, which keeps leading zeros.
SpreadsheetSheet productsSheet(const QList<ProductModel>& products) {
  SpreadsheetSheet sheet{QStringLiteral("المنتجات والمخزون"),
                         {QStringLiteral("اسم المنتج"), QStringLiteral("التصنيف"),
                          QStringLiteral("سعر الشراء (التكلفة)"), QStringLiteral("سعر البيع"),
                          QStringLiteral("الكمية المتوفرة"), QStringLiteral("الوحدة"), QStringLiteral("الباركود")},
                         {}};
  sheet.rows.reserve(products.size());
  for (const ProductModel& product : products) {
    sheet.rows.append({product.name, product.category, product.costPrice, product.price, product.stock,
                       orEmpty(product.unit), orEmpty(product.barcode)});
  }
  return sheet;
}

// is24Hour goes to the formatter as it is, including when it holds no value. The date cell is
// therefore formatted text, not a spreadsheet date.
SpreadsheetSheet salesSheet(const QList<SaleModel>& sales, const QList<PersonModel>& customers,
                            std::optional<bool> is24Hour) {
  SpreadsheetSheet sheet{QStringLiteral("فواتير المبيعات"),
                         {QStringLiteral("رقم الفاتورة"), QStringLiteral("التاريخ والوقت"),
                          QStringLiteral("نوع المعاملة"), QStringLiteral("اسم العميل"), QStringLiteral("طريقة الدفع"),
                          QStringLiteral("إجمالي الفاتورة"), QStringLiteral("الخصم"), QStringLiteral("المدفوع"),
                          QStringLiteral("المتبقي"), QStringLiteral("المسؤول / الكاشير")},
                         {}};
  // Built once before the loop, so that naming a customer is a hash lookup and not a search
  // through the list for each sale.
  const QHash<QString, QString> names = namesById(customers);
  for (const SaleModel& sale : sales) {
    // A skipped sale leaves no blank row; the next one kept takes its place.
    if (sale.isDeleted) continue;
    // The return flag is tested first, so a sale flagged both as a return and as a quotation is
    // labelled a return. With neither flag it is a plain sale.
    const QString type = sale.isReturn      ? QStringLiteral("مرتجع")
                         : sale.isQuotation ? QStringLiteral("عرض سعر")
                                            : QStringLiteral("بيع");
    // The remaining amount is the total less what was paid: 150 with 100 paid gives 50, and with
    // 200 paid gives -50, as nothing is clamped. The discount has a column of its own and does not
    // enter this sum. A sale without a known customer gets the cash customer label.
    sheet.rows.append({sale.displayInvoiceNumber(), SmartFormatter::formatDateTime(sale.date, is24Hour), type,
                       nameOf(names, sale.customerId, QStringLiteral("عميل نقدي")), sale.paymentType, sale.total,
                       sale.discount, sale.amountPaid, sale.total - sale.amountPaid, orEmpty(sale.createdByName)});
  }
  return sheet;
}

// Works like salesSheet(), but has no discount or user column, and the kind of invoice stands last
// with two values only, return or purchase.
SpreadsheetSheet purchasesSheet(const QList<PurchaseModel>& purchases, const QList<PersonModel>& suppliers,
                                std::optional<bool> is24Hour) {
  SpreadsheetSheet sheet{QStringLiteral("فواتير المشتريات"),
                         {QStringLiteral("رقم الفاتورة"), QStringLiteral("التاريخ والوقت"), QStringLiteral("المورد"),
                          QStringLiteral("طريقة الدفع"), QStringLiteral("إجمالي الفاتورة"), QStringLiteral("المدفوع"),
                          QStringLiteral("المتبقي"), QStringLiteral("نوع الفاتورة")},
                         {}};
  const QHash<QString, QString> names = namesById(suppliers);
  for (const PurchaseModel& purchase : purchases) {
    if (purchase.isDeleted) continue;
    // The remaining amount is computed as for sales, so a purchase of 500 with 500 paid shows 0. A
    // purchase without a known supplier gets the general supplier label.
    sheet.rows.append({purchase.displayInvoiceNumber(), SmartFormatter::formatDateTime(purchase.date, is24Hour),
                       nameOf(names, purchase.supplierId, QStringLiteral("مورد عام")), purchase.paymentType,
                       purchase.total, purchase.amountPaid, purchase.total - purchase.amountPaid,
                       purchase.isReturn ? QStringLiteral("مرتجع") : QStringLiteral("شراء")});
  }
  return sheet;
}

// Persons without an id are listed too, since no lookup is involved. Both balances are copied from
// the record; the current one is not worked out from the opening one.
SpreadsheetSheet customersSheet(const QList<PersonModel>& customers) {
  SpreadsheetSheet sheet{QStringLiteral("دليل العملاء"),
                         {QStringLiteral("اسم العميل"), QStringLiteral("رقم الهاتف"), QStringLiteral("العنوان"),
                          QStringLiteral("الرصيد الافتتاحي"), QStringLiteral("الرصيد الحالي المستحق")},
                         {}};
  for (const PersonModel& customer : customers) {
    sheet.rows.append(
        {customer.name, customer.phone, orEmpty(customer.address), customer.openingBalance, customer.balance});
  }
  return sheet;
}

// Uses the same person model as the customers' sheet but has four columns, without the opening
// balance.
SpreadsheetSheet suppliersSheet(const QList<PersonModel>& suppliers) {
  SpreadsheetSheet sheet{QStringLiteral("دليل الموردين"),
                         {QStringLiteral("اسم المورد"), QStringLiteral("رقم الهاتف"), QStringLiteral("العنوان"),
                          QStringLiteral("الرصيد الحالي المستحق له")},
                         {}};
  for (const PersonModel& supplier : suppliers)
    sheet.rows.append({supplier.name, supplier.phone, orEmpty(supplier.address), supplier.balance});
  return sheet;
}

// The type and the amount are written as the record holds them: no label is chosen as in
// salesSheet(), no sign is changed and no total row is added.
SpreadsheetSheet vaultSheet(const QList<VaultTransactionModel>& rows, std::optional<bool> is24Hour) {
  SpreadsheetSheet sheet{
      QStringLiteral("حركة الخزينة والمصروفات"),
      {QStringLiteral("التاريخ والوقت"), QStringLiteral("البيان / العنوان"), QStringLiteral("نوع المعاملة"),
       QStringLiteral("المبلغ"), QStringLiteral("المسؤول"), QStringLiteral("ملاحظات")},
      {}};
  for (const VaultTransactionModel& row : rows) {
    if (row.isDeleted) continue;
    sheet.rows.append({SmartFormatter::formatDateTime(row.date, is24Hour), row.title, row.type, row.amount,
                       orEmpty(row.createdByName), orEmpty(row.notes)});
  }
  return sheet;
}

}  // namespace StoreArchive
