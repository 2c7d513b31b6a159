#pragma once

#include <QList>
#include <QString>
#include <algorithm>
#include <optional>
#include <vector>

#include "core/utils/text_case.h"

// One text of each record of a list, lower-cased (TextCase::lower) for a search, kept from one load of the list to
// the next: where a record's text is the very text its place held at the last load (the same shared storage, as an
// unchanged record's texts are when the list is read again), its lower-cased form is kept without the text being
// read. A reload reads only the texts that changed, and none when the list is the same. Whether the texts ascend is
// told the same way: from the neighbours of the texts that changed, when they ascended at the load before.
template <typename Record>
class LowerTexts {
 public:
  // The record's text; null when it has none (its lower-cased form is then empty).
  using Text = const QString* (*)(const Record&);

  explicit LowerTexts(Text text) : m_text(text) {}

  void load(const QList<Record>& records) {
    if (records.isSharedWith(m_records)) return;
    // Worked out again in place, only where the text changed: an unchanged text's lower-cased form is not touched.
    m_lower.resize(size_t(records.size()));
    m_changed.clear();
    for (qsizetype i = 0; i < records.size(); ++i) {
      const QString* text = m_text(records.at(i));
      const bool held = i < m_records.size();
      const QString* was = held ? m_text(m_records.at(i)) : nullptr;
      // m_records still holds the text it was: storage both hold cannot have changed since, nor be another's now.
      const bool same =
          text && was ? was->constData() == text->constData() && was->size() == text->size() : held && !text && !was;
      if (same) continue;
      m_changed.push_back(i);
      m_lower[size_t(i)] = text ? TextCase::lower(*text) : QString();
    }
    m_records = records;
    m_ascendedBefore = m_ascending.value_or(false);
    m_ascending.reset();
  }

  const QString& at(qsizetype i) const { return m_lower[size_t(i)]; }
  const std::vector<QString>& all() const { return m_lower; }

  // Whether the texts (not lower-cased) ascend: none below the one before it, a record without one counting as an
  // empty text. Where they ascended at the load before and that was asked, only the pairs around the texts that
  // changed are compared: the others are the very texts that ascended then.
  bool ascending() const {
    if (!m_ascending) m_ascending = workOutAscending();
    return *m_ascending;
  }

 private:
  const QString& textAt(qsizetype i) const {
    static const QString none;
    const QString* text = m_text(m_records.at(i));
    return text ? *text : none;
  }
  bool belowTheOneBefore(qsizetype i) const { return i > 0 && i < m_records.size() && textAt(i) < textAt(i - 1); }
  bool workOutAscending() const {
    if (m_ascendedBefore)
      return std::none_of(m_changed.begin(), m_changed.end(),
                          [this](qsizetype i) { return belowTheOneBefore(i) || belowTheOneBefore(i + 1); });
    for (qsizetype i = 1; i < m_records.size(); ++i)
      if (belowTheOneBefore(i)) return false;
    return true;
  }

  Text m_text;
  QList<Record> m_records;  // as last loaded: it keeps the storage of the texts m_lower was worked out from
  std::vector<QString> m_lower;
  std::vector<qsizetype> m_changed;  // the places whose text changed at the last load
  bool m_ascendedBefore = false;     // the texts ascended at the load before the last, as asked then
  mutable std::optional<bool> m_ascending;
};
