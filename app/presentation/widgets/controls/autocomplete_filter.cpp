/*
 * Keeps the options, the text and whether it was chosen; the matches are not stored but filtered
 * afresh at each read, so one signal serves all the properties.
 */
#include "presentation/widgets/controls/autocomplete_filter.h"

QStringList AutocompleteFilter::matching(const QStringList& options, const QString& text) {
  if (text.isEmpty()) return options;
  const QString needle = text.toLower();
  QStringList found;
  for (const QString& option : options)
    if (option.toLower().contains(needle)) found << option;
  return found;
}

void AutocompleteFilter::setOptions(const QStringList& options) {
  m_options = options;
  emit changed();
}

void AutocompleteFilter::setText(const QString& text) {
  // Setting the same text again, as a bound field may do after choose(), must not reset m_chosen,
  // or the proposals would reappear.
  if (text == m_text) return;
  m_text = text;
  m_chosen = false;
  emit changed();
}

void AutocompleteFilter::choose(const QString& option) {
  m_text = option;
  m_chosen = true;
  emit changed();
}
