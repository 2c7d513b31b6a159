/*
 * Forwards both calls to functions found by name in the camera's library, through a table obtained
 * from loadedOnce; without that table the text list stays empty and the feed is null.
 */
#include "platform/camera_module.h"

#include "core/logging.h"
#include "platform/system_library.h"

namespace {

struct CameraCalls {
  // Members are initialized in declaration order, so the library must stay above the pointers
  // looked up in it.
  SystemLibrary library{SystemLibrary::ProgramModule{"zelmora_camera"}, lcUi()};
  decltype(&zelmoraCameraFeed) cameraFeed = library.function<decltype(&zelmoraCameraFeed)>("zelmoraCameraFeed");
  decltype(&zelmoraReadBarcodes) readBarcodes = library.function<decltype(&zelmoraReadBarcodes)>("zelmoraReadBarcodes");
};

}  // namespace

QStringList readBarcodes(const QImage& picture) {
  QStringList texts;
  if (const CameraCalls* camera = loadedOnce<CameraCalls>()) camera->readBarcodes(picture, &texts);
  return texts;
}

CameraFeed* systemCameraFeed(QObject* parent) {
  const CameraCalls* camera = loadedOnce<CameraCalls>();
  return camera ? camera->cameraFeed(parent) : nullptr;
}
