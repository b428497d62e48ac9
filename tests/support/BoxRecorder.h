// Records every message box shown while it lives, and can act while a box is
// "open" (as timer ticks do for an operator); restores the previous presenter.
#pragma once

#include "platform/base/AfxMessageBox.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class BoxRecorder {
public:
    struct Box {
        std::string text;
        UINT type;
    };

    explicit BoxRecorder(std::function<void(const char*)> whileOpen = {})
        : m_whileOpen(std::move(whileOpen)),
          m_previous(SetMessageBoxPresenter([this](const char* text, UINT type) {
              m_boxes.push_back({text, type});
              if (m_whileOpen) {
                  m_whileOpen(text);
              }
              return IDOK;
          })) {}
    ~BoxRecorder() { SetMessageBoxPresenter(std::move(m_previous)); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    const std::vector<Box>& Boxes() const { return m_boxes; }
    void Clear() { m_boxes.clear(); }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Box& box : m_boxes) {
            texts.push_back(box.text);
        }
        return texts;
    }

private:
    std::vector<Box> m_boxes;
    std::function<void(const char*)> m_whileOpen;
    MessageBoxPresenter m_previous;
};
