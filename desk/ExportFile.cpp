/*
 * Writes an export through QSaveFile, which fills a temporary file and puts it in place of the
 * target on commit.
 */
#include "desk/ExportFile.h"

#include <QFileInfo>
#include <QSaveFile>

namespace desk {

bool WriteExportFile(const QString& path, const std::string& bytes, QString& error) {
    const bool existed = QFileInfo::exists(path);
    QSaveFile file(path);
    const auto size = static_cast<qint64>(bytes.size());
    // The steps stop at the first failure, and a new file gets its permissions before any bytes.
    const bool written =
        file.open(QIODevice::WriteOnly) &&
        (existed || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) &&
        file.write(bytes.data(), size) == size && file.commit();
    if (!written) {
        error = file.errorString();
        file.cancelWriting();
    }
    return written;
}

} // namespace desk
