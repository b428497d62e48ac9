// The dialog's fuzz targets in the ordinary build: every seed and every
// finding of tests/fuzz/receive and tests/fuzz/showerror through the same
// harness and checks, and every PROTOS trap packet through the receive path
// with the suites' own community, so that the ones the layer delivers reach
// the trap interpretation.
#include "res/ResourceModule.h"
#include "tests/robust/ReceivePath.h"
#include "tests/robust/ShowErrorCheck.h"
#include "tests/support/Files.h"
#include "tests/winsnmp/Protos.h"

#include <QtTest>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The files of corpus/ and regressions/ of one fuzz target, in name order.
std::vector<fs::path> Cases(const char* target) {
    std::vector<fs::path> files;
    for (const char* folder : {"corpus", "regressions"}) {
        const std::vector<fs::path> found =
            kit::FilesIn(fs::path(AGENTMON_FUZZ_DIR) / target / folder);
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

const std::uint8_t* Data(const std::string& bytes) {
    return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

QByteArray Name(const fs::path& file) {
    return QByteArray::fromStdString(file.parent_path().filename().string() + "/" +
                                     file.filename().string());
}

} // namespace

class DialogFuzzReplayTest : public QObject {
    Q_OBJECT

private slots:
    void receivePathSeedsAndFindings();
    void receivePathProtosSuites();
    void showErrorSeedsAndFindings();
};

void DialogFuzzReplayTest::receivePathSeedsAndFindings() {
    const std::vector<fs::path> files = Cases("receive");
    QVERIFY2(files.size() >= 5, "the receive path's seeds are missing");
    int fed = 0;
    const bool ran =
        receive::ReceivePath::Run(receive::kCommunity, [&](receive::ReceivePath& path) {
            for (const fs::path& file : files) {
                const std::string bytes = kit::ReadFile(file);
                const std::string broken = path.Feed(Data(bytes), bytes.size());
                QVERIFY2(broken.empty(),
                         (Name(file) + ": " + QByteArray::fromStdString(broken)).constData());
                ++fed;
            }
        });
    QVERIFY2(ran, "the dialog could not be connected on loopback");
    QCOMPARE(fed, static_cast<int>(files.size()));
}

void DialogFuzzReplayTest::receivePathProtosSuites() {
    if (const std::string absent = winsnmp::test::protosAbsence(); !absent.empty()) {
        QSKIP(absent.c_str());
    }
    std::string error;
    const std::vector<winsnmp::Octets> packets = winsnmp::test::allProtosPayloads(error);
    QVERIFY2(error.empty(), error.c_str());
    std::size_t fed = 0;
    const bool ran = receive::ReceivePath::Run("public", [&](receive::ReceivePath& path) {
        for (const winsnmp::Octets& packet : packets) {
            std::string frame(1, '\0'); // to the trap port, from the agent
            frame.append(packet.begin(), packet.end());
            const std::string broken = path.Feed(Data(frame), frame.size());
            QVERIFY2(broken.empty(), ("packet " + std::to_string(fed) + ": " + broken).c_str());
            ++fed;
        }
    });
    QVERIFY2(ran, "the dialog could not be connected on loopback");
    QCOMPARE(fed, packets.size());
}

void DialogFuzzReplayTest::showErrorSeedsAndFindings() {
    const std::vector<fs::path> files = Cases("showerror");
    QVERIFY2(files.size() >= 5, "the error box's seeds are missing");
    CWinApp app; // untitled: the title comes from the string table
    AfxSetResourceModule(&AgentmonResourceModule());
    CAgentMonitorDlg dialog;
    AgentMonitorDlgTestAccess access(dialog);
    BoxRecorder boxes;
    for (const fs::path& file : files) {
        const std::string bytes = kit::ReadFile(file);
        const std::string broken = showerror::Check(access, boxes, Data(bytes), bytes.size());
        QVERIFY2(broken.empty(),
                 (Name(file) + ": " + QByteArray::fromStdString(broken)).constData());
    }
}

QTEST_MAIN(DialogFuzzReplayTest)
#include "DialogFuzzReplayTest.moc"
