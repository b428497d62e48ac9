// Answers every file dialog shown while it lives (OK with a path, or
// Cancel), records what was asked, and can act while the dialog is "open";
// restores the previous presenter.
#pragma once

#include "platform/wnd/FileDialog.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class FileDialogAnswer {
public:
    // An empty path answers Cancel.
    explicit FileDialogAnswer(std::string path, std::function<void()> whileOpen = {})
        : m_path(std::move(path)), m_whileOpen(std::move(whileOpen)),
          m_previous(
              SetFileDialogPresenter([this](const FileDialogRequest& request, std::string& chosen) {
                  m_requests.push_back(request);
                  if (m_whileOpen) {
                      m_whileOpen();
                  }
                  if (m_path.empty()) {
                      return IDCANCEL;
                  }
                  chosen = m_path;
                  return IDOK;
              })) {}
    ~FileDialogAnswer() { SetFileDialogPresenter(std::move(m_previous)); }
    FileDialogAnswer(const FileDialogAnswer&) = delete;
    FileDialogAnswer& operator=(const FileDialogAnswer&) = delete;

    void SetPath(std::string path) { m_path = std::move(path); }
    const std::vector<FileDialogRequest>& Requests() const { return m_requests; }

private:
    std::string m_path;
    std::function<void()> m_whileOpen;
    FileDialogPresenter m_previous;
    std::vector<FileDialogRequest> m_requests;
};
