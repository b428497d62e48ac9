/*
 * Keeps a user's two passphrases as one keyring entry, through QtKeychain jobs. Store packs them
 * into a single value and Fetch unpacks it again, both under the same service and key. Each call
 * starts a job of its own and returns at once; the result reaches `done` when the job finishes.
 */
#include "desk/Keyring.h"

#include <qt6keychain/keychain.h>

#include <QString>

namespace desk {

namespace {

// Part of where an entry is found, like the text in Key: changing either leaves stored entries out
// of reach.
const QString kService = QStringLiteral("agentmon");

// One entry per user; the two passphrases, each with its length in front,
// as one binary value, so neither can be mistaken for the other.
QByteArray Pack(const KeyringPhrases& phrases) {
    QByteArray data;
    for (const SnmpSecret* secret : {&phrases.auth, &phrases.priv}) {
        const auto size = static_cast<quint32>(secret->Size());
        // Highest byte first, whatever the machine's own order: a length of 10 is written as 0, 0,
        // 0, 10.
        for (int shift = 24; shift >= 0; shift -= 8) {
            data.append(static_cast<char>((size >> shift) & 0xff));
        }
        data.append(reinterpret_cast<const char*>(secret->Data()),
                    static_cast<qsizetype>(secret->Size()));
    }
    return data;
}

// Reads what Pack wrote and checks each length against the bytes left before using it. On false
// the first passphrase may already be set, so only the result tells whether both are good.
bool Unpack(const QByteArray& data, KeyringPhrases& phrases) {
    qsizetype at = 0;
    for (SnmpSecret* secret : {&phrases.auth, &phrases.priv}) {
        if (data.size() - at < 4) {
            return false;
        }
        quint32 size = 0;
        for (int i = 0; i < 4; ++i) {
            size = (size << 8) | static_cast<quint8>(data[at + i]);
        }
        at += 4;
        if (static_cast<quint64>(data.size() - at) < size) {
            return false;
        }
        *secret = SnmpSecret(reinterpret_cast<const std::uint8_t*>(data.constData() + at), size);
        at += size;
    }
    // Bytes left over mean that Pack did not write this entry.
    return at == data.size();
}

void Wipe(QByteArray& data) {
    data.fill('\0');
    data.clear();
}

QString Key(const std::string& user) {
    return QStringLiteral("snmpv3 user ") + QString::fromStdString(user);
}

class DesktopKeyring final : public Keyring {
public:
    void Store(const std::string& user, const KeyringPhrases& phrases,
               std::function<void(const std::string&)> done) override {
        auto* job = new QKeychain::WritePasswordJob(kService);
        // The job deletes itself after finishing, which is why nothing here keeps or deletes it.
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(Key(user));
        QByteArray data = Pack(phrases);
        job->setBinaryData(data);
        Wipe(data);
        // Connected before start, so the end cannot be missed; `done` is copied, as this call has
        // returned by then.
        QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* finished) {
            done(finished->error() == QKeychain::NoError ? std::string()
                                                         : finished->errorString().toStdString());
        });
        job->start();
    }

    void Fetch(const std::string& user,
               std::function<void(KeyringPhrases, const std::string&)> done) override {
        auto* job = new QKeychain::ReadPasswordJob(kService);
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(Key(user));
        QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* finished) {
            KeyringPhrases phrases;
            if (finished->error() != QKeychain::NoError) {
                // On an error the passphrases are handed over empty.
                done(std::move(phrases), finished->errorString().toStdString());
                return;
            }
            QByteArray data = static_cast<QKeychain::ReadPasswordJob*>(finished)->binaryData();
            const bool ok = Unpack(data, phrases);
            Wipe(data);
            done(std::move(phrases), ok ? std::string() : std::string("the entry is damaged"));
        });
        job->start();
    }
};

} // namespace

std::unique_ptr<Keyring> MakeDesktopKeyring() {
    return std::make_unique<DesktopKeyring>();
}

} // namespace desk
