#include "platform/wnd/QtPresenters.h"

#include "platform/base/AfxMessageBox.h"
#include "platform/wnd/TextCodec.h"
#include "platform/wnd/WinApp.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>

namespace {

// Tries the given owner, then the main window, then whichever window is active, which may be null.
QWidget* OwnerWidget(CWnd* owner) {
    if (owner && owner->GetSafeWidget()) {
        return owner->GetSafeWidget();
    }
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeWidget()) {
        return main->GetSafeWidget();
    }
    return QApplication::activeWindow();
}

} // namespace

QString AfxMessageBoxDisplayText(const char* text) {
    QString shown = AfxFromBytes(text);
    // The pair has to be replaced first; otherwise "a\r\nb" would end up with two line breaks
    // instead of one.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

// Only the icon bits of the type are used. OK is the sole button, so the result is IDOK however
// the box is closed.
int AfxPresentQtMessageBox(const char* text, UINT type) {
    QMessageBox box(OwnerWidget(nullptr));
    box.setWindowTitle(AfxFromBytes(AfxGetAppName()));
    // Plain text keeps Qt from reading something like "<b>" in a message as formatting.
    box.setTextFormat(Qt::PlainText);
    box.setText(AfxMessageBoxDisplayText(text));
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    return IDOK;
}

QString AfxQtNameFilter(const FileFilterEntry& entry) {
    QStringList patterns;
    for (const std::string& pattern : entry.patterns) {
        patterns << AfxFromBytes(pattern);
    }
    const QString description = AfxFromBytes(entry.description);
    const QString bracketed = QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    if (description.endsWith(bracketed)) {
        return description;
    }
    return description + QLatin1Char(' ') + bracketed;
}

namespace {

// Qt's file dialog keeps its state (the folders visited, its view) in
// QtProject.conf among the user's settings as it goes, which no option of
// this program asks for. While one is open, QSettings' user folder is a
// place where no file can be made, so that it reads nothing and writes
// nothing; the program itself keeps no settings.
class NoUserSettings {
public:
    NoUserSettings() { Point(QStringLiteral("/dev/null")); }
    ~NoUserSettings() {
        Point(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }
    NoUserSettings(const NoUserSettings&) = delete;
    NoUserSettings& operator=(const NoUserSettings&) = delete;

private:
    static void Point(const QString& folder) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    }
};

} // namespace

int AfxPresentQtFileDialog(const FileDialogRequest& request, std::string& path) {
    const NoUserSettings noSettings; // outlives the dialog, which writes as it goes
    QFileDialog dialog(OwnerWidget(request.owner));
    // Qt's own dialog: the desktop's dialogs insist that an opened file exists.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(request.openFileDialog ? QFileDialog::AcceptOpen
                                                : QFileDialog::AcceptSave);
    dialog.setFileMode((request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                           : QFileDialog::AnyFile);
    if (!request.openFileDialog && !(request.flags & OFN_OVERWRITEPROMPT)) {
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    }
    QStringList filters;
    for (const FileFilterEntry& entry : request.filters) {
        filters << AfxQtNameFilter(entry);
    }
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
    }
    if (!request.defaultExtension.empty()) {
        dialog.setDefaultSuffix(AfxFromBytes(request.defaultExtension));
    }
    if (!request.fileName.empty()) {
        dialog.selectFile(AfxFromBytes(request.fileName));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return IDCANCEL;
    }
    // A path is handed on in the file system's own bytes.
    const QByteArray encoded = QFile::encodeName(dialog.selectedFiles().constFirst());
    path.assign(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    return IDOK;
}

void AfxInstallQtMessageBox() {
    SetMessageBoxPresenter(AfxPresentQtMessageBox);
}
