// The composition of the reports screens: what each of their controllers and view states is built over in the
// running application, taken from the registered services.

#include "core/service_locator.h"
#include "platform/file_sharing.h"
#include "platform/printer_access.h"
#include "presentation/reports/report_preview.h"

ReportPreview::ReportPreview(QObject* parent)
    : ReportPreview(ServiceLocator::findIfRegistered<PrinterAccess>(), ServiceLocator::findIfRegistered<FileSharing>(),
                    parent) {}
