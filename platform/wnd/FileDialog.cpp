/*
 * Holds a file request and hands it to the installed presenter, or to the Qt dialog when none is
 * installed. The chosen path is kept for the getters, and the filter string is split up once, in
 * the constructor.
 */
#include "platform/wnd/FileDialog.h"

#include "platform/wnd/QtPresenters.h"

#include <utility>

// "Text|*.txt; *.log||" gives one entry, "Text", with the patterns "*.txt" and "*.log". A null
// filter gives no entries, and a description without a pattern part is dropped.
std::vector<FileFilterEntry> AfxParseFileFilter(const char* filter) {
    std::vector<FileFilterEntry> entries;
    if (!filter) {
        return entries;
    }
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = filter; *p; ++p) {
        if (*p == '|') {
            parts.push_back(part);
            part.clear();
        } else {
            part.push_back(*p);
        }
    }
    // The last part counts even without a closing bar.
    if (!part.empty()) {
        parts.push_back(part);
    }
    // Pairs of description and patterns; an empty description ends the list.
    for (std::size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2) {
        FileFilterEntry entry;
        entry.description = parts[i];
        std::string pattern;
        // The added semicolon flushes the last pattern. Spaces before a pattern are skipped, while
        // those inside it are kept.
        for (char c : parts[i + 1] + ";") {
            if (c == ';') {
                if (!pattern.empty()) {
                    entry.patterns.push_back(pattern);
                }
                pattern.clear();
            } else if (c != ' ' || !pattern.empty()) {
                pattern.push_back(c);
            }
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

namespace {

FileDialogPresenter& Presenter() {
    // Created on first use, so a presenter can be installed even during static initialisation.
    static FileDialogPresenter presenter;
    return presenter;
}

} // namespace

// Returns the previous presenter so that the caller can put it back; installing an empty one
// brings back the Qt dialog.
FileDialogPresenter SetFileDialogPresenter(FileDialogPresenter presenter) {
    FileDialogPresenter previous = std::move(Presenter());
    Presenter() = std::move(presenter);
    return previous;
}

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExtension, const char* fileName,
                         DWORD flags, const char* filter, CWnd* parent) {
    m_request.openFileDialog = openFileDialog != FALSE;
    m_request.defaultExtension = defaultExtension ? defaultExtension : "";
    m_request.fileName = fileName ? fileName : "";
    m_request.flags = flags;
    m_request.filters = AfxParseFileFilter(filter);
    m_request.owner = parent;
}

INT_PTR CFileDialog::DoModal() {
    // Copy first: a presenter may install another one while it runs.
    FileDialogPresenter presenter = Presenter();
    std::string path;
    const int result =
        presenter ? presenter(m_request, path) : AfxPresentQtFileDialog(m_request, path);
    // Every result but IDOK is reported as IDCANCEL, and the path of an earlier successful run
    // stays in place.
    if (result != IDOK) {
        return IDCANCEL;
    }
    m_path = std::move(path);
    return IDOK;
}

CString CFileDialog::GetPathName() const {
    return CString(m_path);
}

CString CFileDialog::GetFileName() const {
    // "/data/a.txt" gives "a.txt"; a path without a slash is returned whole.
    const std::size_t slash = m_path.find_last_of('/');
    return CString(slash == std::string::npos ? m_path : m_path.substr(slash + 1));
}
