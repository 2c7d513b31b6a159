/*
 * Looks products up in one fixed list of five and compares the answer by id. Every data row names
 * a kind of look-up in "how", and lookUps() turns that word into a call on the shared index: by
 * line, exact name, name key, barcode or id. The list holds clashes on purpose: two products share
 * an id, two differ in name by case alone, and two share a barcode once blanks are trimmed. The
 * index is const, so rows cannot affect one another.
 */
#include <QTest>

#include "services/rules/product_index.h"

namespace {

// An empty id or barcode leaves the field unset instead of storing an empty string, which is how
// Rice comes to have no id.
ProductModel product(const QString& id, const QString& name, const QString& barcode = {}) {
  ProductModel result;
  if (!id.isEmpty()) result.id = id;
  result.name = name;
  if (!barcode.isEmpty()) result.barcode = barcode;
  return result;
}

}  // namespace

// The products of a list by id, by name and by barcode: each key gives its first product in the list's order (a
// barcode its next holder when the first is set aside), and an invoice line finds its product by id before its name.
class ProductIndexTest : public QObject {
  Q_OBJECT

  const ProductIndex m_index{{product("a", "Tea Box", " 622001 "), product("b", "tea box"), product("c", "Sugar"),
                              product("", "Rice", "622001"), product("a", "Second A")}};

  // Keeps two outcomes apart: a product that was found but has no id gives "(none)", a null
  // pointer gives "(not found)".
  static QString idOf(const ProductModel* found) { return found ? found->id.value_or("(none)") : "(not found)"; }

 private slots:
  void lookUps_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found");

    QTest::newRow("id, first of it") << "line"
                                     << "a"
                                     << ""
                                     << "a";
    // The name alone would lead to a or b, so getting c shows that a matching id settles it.
    QTest::newRow("id before the name") << "line"
                                        << "c"
                                        << "tea box"
                                        << "c";
    // Trimmed and with case ignored, the name fits both a and b; a stands earlier in the list.
    QTest::newRow("unknown id, then the name") << "line"
                                               << "gone"
                                               << "  TEA BOX "
                                               << "a";
    QTest::newRow("neither") << "line"
                             << "gone"
                             << "Salt"
                             << "(not found)";
    QTest::newRow("empty name finds nothing") << "line"
                                              << ""
                                              << "  "
                                              << "(not found)";
    // Case counts here: "Tea Box" is passed over and b is found, where the name key of the same
    // text would give a.
    QTest::newRow("exact name") << "name"
                                << ""
                                << "tea box"
                                << "b";
    QTest::newRow("exact name, blanks count") << "name"
                                              << ""
                                              << " Sugar"
                                              << "(not found)";
    QTest::newRow("name key") << "key"
                              << ""
                              << "SUGAR "
                              << "c";
    // For the barcode kinds the name column carries the barcode. The stored " 622001 " still
    // matches, and a comes before Rice.
    QTest::newRow("barcode, blanks and case aside") << "barcode"
                                                    << ""
                                                    << "622001"
                                                    << "a";
    // The id column is the holder to set aside. Without a the next holder is Rice, found but
    // without an id, hence "(none)".
    QTest::newRow("barcode of another than its first holder") << "other"
                                                              << "a"
                                                              << "622001"
                                                              << "(none)";
    QTest::newRow("barcode of another, the first holder not set aside") << "other"
                                                                        << "c"
                                                                        << "622001"
                                                                        << "a";
    // Rice has no id, yet an empty id must not match it.
    QTest::newRow("no id to find") << "id"
                                   << ""
                                   << ""
                                   << "(not found)";
  }

  void lookUps() {
    QFETCH(QString, how);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, found);
    const ProductModel* result = nullptr;
    // An empty id becomes nullopt for a line only; the other kinds receive the strings as they
    // stand. Words not listed here fall through to byId.
    if (how == u"line")
      result = m_index.ofLine(id.isEmpty() ? std::nullopt : std::optional<QString>(id), name);
    else if (how == u"name")
      result = m_index.byName(name);
    else if (how == u"key")
      result = m_index.byNameKey(name);
    else if (how == u"barcode")
      result = m_index.byBarcodeKey(name);
    else if (how == u"other")
      result = m_index.byBarcodeKey(name, id);
    else
      result = m_index.byId(id);
    QCOMPARE(idOf(result), found);
  }
};

QTEST_GUILESS_MAIN(ProductIndexTest)
#include "tst_product_index.moc"
