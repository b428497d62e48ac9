// The files the lists and the trap log are exported to, all alike: one set
// of file types in the file dialog, written whole or not at all, and created
// for their owner only.
#pragma once

#include <QString>

#include <string>

namespace desk {

// The file dialog's types for every CSV export.
inline constexpr const char* kCsvFileTypes = "CSV files (*.csv)|*.csv|All files (*)|*||";

// Writes `bytes` to `path`; a failed write leaves a file that was there as
// it was. A file this creates is readable and writable by its owner only
// (0600), as the --log file is: the values are the operator's to share. A
// file that was there keeps its permissions. False with the reason in
// `error` when it could not.
bool WriteExportFile(const QString& path, const std::string& bytes, QString& error);

} // namespace desk
