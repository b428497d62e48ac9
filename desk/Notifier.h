// Where notifications go: a place per subject (an alarm, the agent, a burst
// summary) that shows one notice at a time, each new notice replacing the one
// before, until it is closed. Never blocks and never fails visibly: a desktop
// without a notification service simply shows nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace desk {

// As the freedesktop.org notification service ranks them.
enum class Urgency : unsigned char { Low = 0, Normal = 1, Critical = 2 };

struct Notice {
    std::string summary; // plain text
    std::string body;    // plain text: the notifier escapes what a service would read as markup
    Urgency urgency = Urgency::Normal;
};

class Notifier {
public:
    virtual ~Notifier() = default;
    // Shows `notice` in place of what `place` shows now (if anything).
    virtual void Show(std::uint32_t place, const Notice& notice) = 0;
    // Takes away what `place` shows; nothing when it shows nothing.
    virtual void Close(std::uint32_t place) = 0;
};

// The freedesktop.org notification service on the session bus.
std::unique_ptr<Notifier> MakeDesktopNotifier();

// `text` as a markup-reading service shows it: every character as it is.
std::string NoticeMarkup(const std::string& text);

} // namespace desk
