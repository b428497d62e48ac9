// The worked example of the README and the manual page, as a reader would try
// it: examples/worked.csv is the file both show, and the snmptrap commands the
// README gives really switch its first event on and off in the real dialog
// (offscreen, real layer, real snmpd), sent to this test's trap port.
#include "tests/e2e/DialogPeers.h"
#include "tests/support/Files.h"

#include <QtTest>

#include <sstream>

namespace {

using e2e::kWaitMs;

// The file's records, without their CR LF.
std::vector<std::string> Records(const std::string& file) {
    std::vector<std::string> records;
    std::istringstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.rfind("GET,", 0) == 0 || line.rfind("TRAP,", 0) == 0) {
            records.push_back(line);
        }
    }
    return records;
}

// The README's snmptrap commands, continuation lines joined, as words (''
// being the empty word), in the order they are given.
std::vector<std::vector<std::string>> SnmptrapCommands(const std::string& readme) {
    std::vector<std::vector<std::string>> commands;
    std::istringstream in(readme);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("    snmptrap ", 0) != 0) {
            continue;
        }
        std::string joined = line;
        while (!joined.empty() && joined.back() == '\\' && std::getline(in, line)) {
            joined.pop_back();
            joined += line;
        }
        std::istringstream words(joined);
        std::vector<std::string> argv;
        for (std::string word; words >> word;) {
            argv.push_back(word == "''" ? std::string() : word);
        }
        commands.push_back(argv);
    }
    return commands;
}

// The Data rows the README shows after Connect: OID, name, value and unit,
// columns two blanks or more apart.
std::vector<std::vector<std::string>> ReadmeDataRows(const std::string& readme) {
    std::vector<std::vector<std::string>> rows;
    const std::size_t table = readme.find("After Connect the Data list reads");
    if (table == std::string::npos) {
        return rows;
    }
    std::istringstream in(readme.substr(table));
    std::string line;
    std::getline(in, line); // the sentence
    std::getline(in, line); // the blank line before the table
    while (std::getline(in, line) && line.rfind("    ", 0) == 0) {
        std::vector<std::string> cells;
        std::size_t at = line.find_first_not_of(' ');
        while (at != std::string::npos) {
            std::size_t end = line.find("  ", at);
            cells.push_back(line.substr(at, end == std::string::npos ? end : end - at));
            at = end == std::string::npos ? end : line.find_first_not_of(' ', end);
        }
        if (cells.size() < 3 || cells[0] == "OID") {
            continue; // the heading
        }
        cells.resize(4);
        rows.push_back(cells);
    }
    return rows;
}

// A value with every run of digits as one 9: "8.8" and "12.3" are both "9.9".
std::string Shape(const std::string& value) {
    std::string shape;
    for (const char c : value) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit || shape.empty() || shape.back() != '9') {
            shape += digit ? '9' : c;
        }
    }
    return shape;
}

} // namespace

class WorkedExampleTest : public QObject {
    Q_OBJECT

private slots:
    void readmeAndManualShowTheFile();
    void readmesTrapsSwitchItsEvent();
};

void WorkedExampleTest::readmeAndManualShowTheFile() {
    const std::vector<std::string> records =
        Records(kit::ReadFile(AGENTMON_SOURCE_DIR "/examples/worked.csv"));
    QCOMPARE(records.size(), std::size_t(5));
    const std::string readme = kit::ReadFile(AGENTMON_SOURCE_DIR "/README.md");
    const std::string manual = kit::ReadFile(AGENTMON_SOURCE_DIR "/docs/agentmon.1");
    for (const std::string& record : records) {
        QVERIFY2(readme.find("    " + record + "\n") != std::string::npos, record.c_str());
        QVERIFY2(manual.find("\n" + record + "\n") != std::string::npos, record.c_str());
    }
}

void WorkedExampleTest::readmesTrapsSwitchItsEvent() {
    const std::vector<std::vector<std::string>> commands =
        SnmptrapCommands(kit::ReadFile(AGENTMON_SOURCE_DIR "/README.md"));
    QCOMPARE(commands.size(), std::size_t(2)); // set, then clear
    e2e::DialogPeers p;
    QVERIFY2(p.agentUp, p.agent.Log().c_str());
    const std::string file = kit::ReadFile(AGENTMON_SOURCE_DIR "/examples/worked.csv");
    CAgentMonitorDlg dialog;
    RunDialog(dialog, PollClock::Running, [&](AgentMonitorDlgTestAccess& d) {
        e2e::LoadByButton(d, p, file, "worked.csv");
        e2e::ConnectByButton(d);
        QTRY_COMPARE_WITH_TIMEOUT(d.Value(1), std::string(e2e::kSystemName), kWaitMs);
        // The rows the README shows are the dialog's: the same cells, values
        // of the same form (the uptime with one decimal, a whole count).
        QTRY_VERIFY_WITH_TIMEOUT(d.Value(0) != "0" && d.Value(2) != "0", kWaitMs);
        const auto shown = ReadmeDataRows(kit::ReadFile(AGENTMON_SOURCE_DIR "/README.md"));
        QCOMPARE(static_cast<int>(shown.size()), d.DataRows());
        for (std::size_t row = 0; row < shown.size(); ++row) {
            const int r = static_cast<int>(row);
            QCOMPARE(d.DataList().GetItemText(r, 0).str(), shown[row][0]);
            QCOMPARE(d.DataList().GetItemText(r, 1).str(), shown[row][1]);
            QCOMPARE(Shape(d.Value(r)), Shape(shown[row][2]));
            QCOMPARE(d.DataList().GetItemText(r, 3).str(), shown[row][3]);
        }
        const std::vector<std::vector<std::string>> expected = {
            {"1.3.6.1.4.1.476.1.42.3.4.1.1 / Temperature high"}, {}};
        for (std::size_t i = 0; i < commands.size(); ++i) {
            std::vector<std::string> argv = commands[i];
            for (std::string& word : argv) {
                if (word == "127.0.0.1:16200") {
                    word = "127.0.0.1:" + std::to_string(p.trapPort);
                }
            }
            QCOMPARE(kit::RunSnmpTool(argv).status, 0);
            QTRY_COMPARE_WITH_TIMEOUT(d.Events(), expected[i], kWaitMs);
        }
    });
    QVERIFY(p.boxes.Texts().empty());
}

QTEST_MAIN(WorkedExampleTest)
#include "WorkedExampleTest.moc"
