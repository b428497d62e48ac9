#include "platform/base/AfxMessageBox.h"

#include <cstdio>
#include <utility>

namespace {

int PresentOnStderr(const char* text, UINT /*type*/) {
    std::fprintf(stderr, "agentmon: %s\n", text);
    return IDOK;
}

MessageBoxPresenter& Presenter() {
    static MessageBoxPresenter presenter = PresentOnStderr;
    return presenter;
}

} // namespace

int AfxMessageBox(const char* text, UINT type, UINT /*helpId*/) {
    // Copy first: a presenter may install another one while its box is open.
    MessageBoxPresenter presenter = Presenter();
    return presenter ? presenter(text ? text : "", type) : IDOK;
}

MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter) {
    MessageBoxPresenter previous = std::move(Presenter());
    Presenter() = presenter ? std::move(presenter) : MessageBoxPresenter(PresentOnStderr);
    return previous;
}
