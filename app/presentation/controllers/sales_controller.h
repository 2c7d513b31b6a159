#include "presentation/sales/sales_controller.h"  // IWYU pragma: export
