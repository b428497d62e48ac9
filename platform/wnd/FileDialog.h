// CFileDialog: the open-file (or save-file) dialog. What shows it is a
// presenter: by default a Qt file dialog; tests install one that answers.
#pragma once

#include "platform/wnd/AfxTypes.h"
#include "platform/wnd/String.h"

#include <functional>
#include <string>
#include <vector>

class CWnd;

// One entry of a filter: the text shown and the name patterns it lets through.
struct FileFilterEntry {
    std::string description;
    std::vector<std::string> patterns;
};

// Parses "Text|*.a;*.b|Other|*.c||" into its entries.
std::vector<FileFilterEntry> AfxParseFileFilter(const char* filter);

struct FileDialogRequest {
    bool openFileDialog = true;
    std::string defaultExtension;
    std::string fileName;
    DWORD flags = 0;
    std::vector<FileFilterEntry> filters;
    CWnd* owner = nullptr;
};

// Modal: returns IDOK with the chosen full path in `path`, or IDCANCEL. May
// run a nested event loop meanwhile.
using FileDialogPresenter = std::function<int(const FileDialogRequest& request, std::string& path)>;

// Installs a presenter and returns the previous one. An empty one restores the Qt dialog.
FileDialogPresenter SetFileDialogPresenter(FileDialogPresenter presenter);

class CFileDialog {
public:
    explicit CFileDialog(BOOL openFileDialog, const char* defaultExtension = nullptr,
                         const char* fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         const char* filter = nullptr, CWnd* parent = nullptr);

    INT_PTR DoModal();
    // The full path of the file chosen (empty before DoModal ended with OK).
    CString GetPathName() const;
    // The name part of it.
    CString GetFileName() const;

private:
    FileDialogRequest m_request;
    std::string m_path;
};
