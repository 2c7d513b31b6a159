#pragma once

// Each component declares its own category in its .cpp, named after the component:
//   Q_LOGGING_CATEGORY(lcSync, "SyncService")   ...   qCInfo(lcSync) << "pushed" << count;
// which prints "[SyncService] pushed 3". Plain qInfo() lines print without a prefix.

// Sets the line format above; in a release build every line is dropped instead.
void installLogFormat();
