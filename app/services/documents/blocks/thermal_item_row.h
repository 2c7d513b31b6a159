#pragma once

#include <QString>

// One line of a roll receipt's items table, as display texts (amounts formatted, not yet normalised).
struct ThermalItemRow {
  QString name;
  QString unit;
  QString price;
  QString qty;
  QString total;
};
