#include "app/MibCheck.h"

#include "mib/MibConfig.h"
#include "platform/base/AfxMessageBox.h"

#include <memory>
#include <vector>

namespace {

// Restores the previous presenter however the check ends.
class BoxRecorder {
public:
    BoxRecorder()
        : m_previous(SetMessageBoxPresenter([this](const char* text, UINT) {
              m_texts.emplace_back(text);
              return IDOK;
          })) {}
    ~BoxRecorder() { SetMessageBoxPresenter(std::move(m_previous)); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    const std::vector<std::string>& Texts() const { return m_texts; }

private:
    std::vector<std::string> m_texts;
    MessageBoxPresenter m_previous;
};

} // namespace

std::string EscapeForListing(const char* text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte < 0x20 || byte >= 0x7F) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

int RunMibCheck(const char* path, std::FILE* out) {
    // The store is large for a stack frame; the program keeps it in its dialog.
    auto config = std::make_unique<CMibConfig>();
    std::vector<std::string> boxes;
    {
        BoxRecorder recorder;
        config->Load(path);
        boxes = recorder.Texts();
    }

    for (const std::string& box : boxes) {
        std::fprintf(out, "box: %s\n", EscapeForListing(box.c_str()).c_str());
    }
    const int getCount = config->GetItemCount();
    for (int i = 0; i < getCount; ++i) {
        MibItem item{};
        config->GetItem(i, item);
        std::fprintf(out, "GET\t%d\t%s\t%s\t%u\t%s\n", i, EscapeForListing(item.oid).c_str(),
                     EscapeForListing(item.name).c_str(), static_cast<unsigned>(item.scale),
                     EscapeForListing(item.unit).c_str());
    }
    const int trapCount = config->GetTrapCount();
    for (int i = 0; i < trapCount; ++i) {
        const MibItem* item = config->GetTrapItemForListing(i);
        std::fprintf(out, "TRAP\t%d\t%s\t%s\n", i, EscapeForListing(item->oid).c_str(),
                     EscapeForListing(item->name).c_str());
    }
    if (std::fflush(out) != 0 || std::ferror(out)) {
        return kCheckWriteFailed;
    }
    return boxes.empty() ? kCheckClean : kCheckBoxes;
}
