#pragma once

#include <QList>
#include <QString>
#include <vector>

#include "core/utils/text_case.h"

// One text of each record of a list, lower-cased (TextCase::lower) for a search, kept from one load of the list to
// the next: where a record's text is the very text its place held at the last load (the same shared storage, as an
// unchanged record's texts are when the list is read again), its lower-cased form is kept without the text being
// read. A reload reads only the texts that changed, and none when the list is the same.
template <typename Record>
class LowerTexts {
 public:
  // The record's text; null when it has none (its lower-cased form is then empty).
  using Text = const QString* (*)(const Record&);

  explicit LowerTexts(Text text) : m_text(text) {}

  void load(const QList<Record>& records) {
    if (records.isSharedWith(m_records)) return;
    std::vector<QString> lower(size_t(records.size()));
    for (qsizetype i = 0; i < records.size(); ++i) {
      const QString* text = m_text(records.at(i));
      if (!text) continue;
      const QString* was = i < m_records.size() ? m_text(m_records.at(i)) : nullptr;
      // m_records still holds the text it was: storage both hold cannot have changed since, nor be another's now.
      const bool same = was && was->constData() == text->constData() && was->size() == text->size();
      lower[size_t(i)] = same ? m_lower[size_t(i)] : TextCase::lower(*text);
    }
    m_records = records;
    m_lower = std::move(lower);
  }

  const QString& at(qsizetype i) const { return m_lower[size_t(i)]; }
  const std::vector<QString>& all() const { return m_lower; }

 private:
  Text m_text;
  QList<Record> m_records;  // as last loaded: it keeps the storage of the texts m_lower was worked out from
  std::vector<QString> m_lower;
};
