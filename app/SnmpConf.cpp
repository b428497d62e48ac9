/*
 * Gathers net-snmp's client defaults from several files into one set of optional values, where an
 * unset slot means that no usable line gave it. ReadUserSnmpConf finds the home folder,
 * SnmpConfFiles turns it or the search path into an ordered list, and ReadSnmpConf takes the files
 * in that order. Each file is parsed into a set of its own, checked for loose permissions when it
 * holds a passphrase, and then merged. The later one wins at both levels: a line over earlier
 * lines, a file over earlier files.
 */
#include "app/SnmpConf.h"

#include <openssl/crypto.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Larger than any settings file; a bigger one is not read at all.
constexpr std::size_t kMaxFileBytes = 1 << 20;

// Counting '\r' as blank lets Trim drop the carriage return of a file with CRLF line ends.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Returns a view into the same characters, so the caller's buffer must outlive the result. Text of
// blanks alone becomes empty.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Folds ASCII letters by hand, so the result does not depend on the locale.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// A value as net-snmp takes it: between double quotes (a backslash keeps the
// next character as it is) when it starts with one, else the whole text.
std::string Unquote(std::string_view value) {
    if (value.empty() || value.front() != '"') {
        return std::string(value);
    }
    std::string out;
    // Text after the closing quote is dropped, and a missing closing quote takes the rest of the
    // line: "a\"b" c gives a"b. A backslash that is the very last character stands for itself.
    for (std::size_t i = 1; i < value.size() && value[i] != '"'; ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            ++i;
        }
        out += value[i];
    }
    return out;
}

// OPENSSL_cleanse is used because a compiler may drop a plain memset on memory that is not read
// again. It must run before clear(), which sets the size to zero.
void Wipe(std::string& text) {
    if (!text.empty()) {
        OPENSSL_cleanse(text.data(), text.size());
    }
    text.clear();
}

// Parses into a temporary, so a value that is refused leaves the slot as an earlier line set it.
// The value is quoted in the problem text, so this must not be used for passphrases.
template <typename T>
void Named(std::optional<T>& slot, std::string_view directive, const std::string& value,
           bool (*parse)(std::string_view, T&), const char* forms, const std::string& where,
           std::vector<std::string>& problems) {
    T parsed{};
    if (parse(value, parsed)) {
        slot = parsed;
    } else {
        problems.push_back(where + ": " + std::string(directive) + " " + value + " is not one of " +
                           forms);
    }
}

template <typename T> void Over(std::optional<T>& slot, const std::optional<T>& later) {
    if (later) {
        slot = later;
    }
}

// Lays one file's settings over those gathered so far; a slot the later file left unset keeps its
// earlier value. A field added to SnmpConfDefaults needs a line here, or what the files say for it
// is lost.
void Merge(SnmpConfDefaults& into, const SnmpConfDefaults& later) {
    Over(into.user, later.user);
    Over(into.level, later.level);
    Over(into.auth, later.auth);
    Over(into.priv, later.priv);
    Over(into.context, later.context);
    Over(into.authPassphrase, later.authPassphrase);
    Over(into.privPassphrase, later.privPassphrase);
    Over(into.passphrase, later.passphrase);
    into.problems.insert(into.problems.end(), later.problems.begin(), later.problems.end());
}

// The mask drops the file type bits, so a regular file's 0100644 becomes "0644"; four digits and
// the terminator fit the buffer.
std::string ModeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// The whole file in one buffer of its size, so no growth leaves copies of
// passphrases behind; false when it cannot be read (or is no plain file).
bool ReadWhole(int fd, const struct stat& st, std::string& text) {
    if (!S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > kMaxFileBytes) {
        return false;
    }
    text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < text.size()) {
        // read may return fewer bytes than asked for, so the loop goes on from got. A signal is
        // retried, and a file that has shrunk since fstat ends the loop early.
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    text.resize(got); // shrinking keeps the block
    return true;
}

} // namespace

void ParseSnmpConf(std::string_view text, const std::string& name, SnmpConfDefaults& into) {
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        line = Trim(line);
        // The prefix may stand directly against the directive or have blanks after it. A line with
        // nothing else becomes empty and is skipped below.
        if (line.size() >= 6 && SameName(line.substr(0, 6), "[snmp]")) {
            line = Trim(line.substr(6));
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::size_t split = 0;
        while (split < line.size() && !IsBlank(line[split])) {
            ++split;
        }
        const std::string_view directive = line.substr(0, split);
        // A directive without a value gives an empty rest, so a bare defSecurityName sets the user
        // to an empty string rather than leaving it unset.
        const std::string_view rest = Trim(line.substr(split));
        const std::string where = name + ":" + std::to_string(lineNumber);
        // Passphrases are picked out before the other directives, so that their values never reach
        // a problem text and the temporary copy can be wiped.
        std::optional<SnmpSecret>* secret =
            SameName(directive, "defAuthPassphrase")   ? &into.authPassphrase
            : SameName(directive, "defPrivPassphrase") ? &into.privPassphrase
            : SameName(directive, "defPassphrase")     ? &into.passphrase
                                                       : nullptr;
        if (secret != nullptr) {
            std::string value = Unquote(rest);
            *secret = SnmpSecret(value);
            Wipe(value);
            continue;
        }
        const std::string value = Unquote(rest);
        if (SameName(directive, "defSecurityName")) {
            into.user = value;
        } else if (SameName(directive, "defContext")) {
            into.context = value;
        } else if (SameName(directive, "defSecurityLevel")) {
            Named(into.level, directive, value, SnmpParseSecurityLevel,
                  "noAuthNoPriv, authNoPriv, authPriv", where, into.problems);
        } else if (SameName(directive, "defAuthType")) {
            Named(into.auth, directive, value, SnmpParseAuthProtocol,
                  "MD5, SHA, SHA-224, SHA-256, SHA-384, SHA-512", where, into.problems);
        } else if (SameName(directive, "defPrivType")) {
            Named(into.priv, directive, value, SnmpParsePrivProtocol, "DES, AES, AES-192, AES-256",
                  where, into.problems);
        }
        // Everything else is for net-snmp's other settings, not ours.
    }
}

// For "/a::/b" the result is the two files of /a, then the two of /b, as empty parts are skipped.
// A search path that is set but empty gives no files, and the home folder is not tried.
std::vector<std::string> SnmpConfFiles(const char* snmpConfPath, const char* home) {
    std::vector<std::string> files;
    if (snmpConfPath != nullptr) {
        std::string_view folders = snmpConfPath;
        while (true) {
            const std::size_t end = folders.find(':');
            const std::string_view folder = folders.substr(0, end);
            if (!folder.empty()) {
                files.push_back(std::string(folder) + "/snmp.conf");
                files.push_back(std::string(folder) + "/snmp.local.conf");
            }
            // This test must come before the removal: npos + 1 wraps to 0, so nothing would be
            // removed and the loop would never end.
            if (end == std::string_view::npos) {
                break;
            }
            folders.remove_prefix(end + 1);
        }
    } else if (home != nullptr && *home != '\0') {
        files.push_back(std::string(home) + "/.snmp/snmp.conf");
    }
    return files;
}

SnmpConfRead ReadSnmpConf(const std::vector<std::string>& files) {
    SnmpConfRead read;
    for (const std::string& path : files) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            continue;
        }
        struct stat st {};
        std::string text;
        // fstat asks about the open descriptor, so size and mode belong to the file being read
        // even if the path is replaced meanwhile.
        const bool whole = ::fstat(fd, &st) == 0 && ReadWhole(fd, st, text);
        ::close(fd);
        if (!whole) {
            continue;
        }
        // A fresh set for each file lets a refused one be dropped whole, with its harmless
        // settings and its problems.
        SnmpConfDefaults file;
        ParseSnmpConf(text, path, file);
        Wipe(text);
        const bool secret = file.authPassphrase || file.privPassphrase || file.passphrase;
        // With a passphrase inside, mode 0640 is refused and 0600 accepted; without one, 0644 is
        // fine too. An empty passphrase still counts as one.
        if (secret && (st.st_mode & (S_IRGRP | S_IROTH)) != 0) {
            read.refused.push_back(
                path + " holds SNMPv3 passphrases but can be read by other users (mode " +
                ModeText(st.st_mode) + "), so agentmon does not use it.\nMake it private with:\n" +
                "chmod 600 " + path);
            continue;
        }
        Merge(read.defaults, file);
    }
    return read;
}

SnmpConfRead ReadUserSnmpConf() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        // The password entry lies in static storage that a later lookup may overwrite;
        // SnmpConfFiles copies the path into its own strings straight away.
        if (const passwd* entry = ::getpwuid(::getuid())) {
            home = entry->pw_dir;
        }
    }
    return ReadSnmpConf(SnmpConfFiles(std::getenv("SNMPCONFPATH"), home));
}
