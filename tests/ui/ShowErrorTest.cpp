// The error box text: line feeds to CR LF, a break right after column 80,
// the column carried from one call to the next, 511 characters at most.
#include "tests/support/BoxRecorder.h"
#include "tests/ui/DialogTest.h"

#include <QtTest>

namespace {

// The count is of pieces, not bytes: 41 two-byte characters make 82 bytes.
QByteArray Times(const char* piece, int count) {
    return QByteArray(piece).repeated(count);
}

} // namespace

// Each row gives the column before the call, the text, the expected box text and the column left
// behind.
void DialogTest::showErrorWrapsAndBreaksLines_data() {
    QTest::addColumn<uint>("startColumn");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("box");
    QTest::addColumn<uint>("endColumn");

    // A line feed puts the column back to 0.
    QTest::newRow("line feed") << 0u << QByteArray("No host name!\n")
                               << QByteArray("No host name!\r\n") << 0u;
    QTest::newRow("100 letters") << 0u << Times("a", 100)
                                 << Times("a", 80) + "\r\n" + Times("a", 20) << 20u;
    // The 80th letter already causes a break, and the text's own line feed then adds a second one.
    // With 79 letters, in the next row, there is only one.
    QTest::newRow("80 letters and a line feed") << 0u << Times("b", 80) + "\n"
                                                << Times("b", 80) + "\r\n\r\n"
                                                << 0u;
    QTest::newRow("79 letters and a line feed") << 0u << Times("b", 79) + "\n"
                                                << Times("b", 79) + "\r\n"
                                                << 0u;
    // The carriage return passes through unchanged and the line feed still gets its own, hence two
    // in a row.
    QTest::newRow("carriage return counts one column")
        << 0u << QByteArray("abc\r\n") << QByteArray("abc\r\r\n") << 0u;
    // From column 78 the tab makes 79 and the x makes 80, so the break follows at once.
    QTest::newRow("tab counts one column")
        << 78u << QByteArray("\tx") << QByteArray("\tx\r\n") << 0u;
    // An empty text still opens a box and leaves the column where it was.
    QTest::newRow("empty text") << 33u << QByteArray("") << QByteArray("") << 33u;
    // 20 columns are already used, so 60 letters fit before the break and 10 follow it.
    QTest::newRow("carried column breaks early")
        << 20u << Times("c", 70) << Times("c", 60) + "\r\n" + Times("c", 10) << 10u;
    // Each byte of a multi-byte character is a column.
    QTest::newRow("two-byte characters")
        << 0u << Times("\xC3\xA9", 41) << Times("\xC3\xA9", 40) + "\r\n" + "\xC3\xA9" << 2u;
    // 511 is 6 * 80 + 31. The inserted CR LF pairs do not count towards the limit.
    QTest::newRow("longer text is cut at 511")
        << 0u << Times("x", 600) << Times(Times("x", 80) + "\r\n", 6) + Times("x", 31) << 31u;
    // The largest box text there is: 1023 bytes.
    QTest::newRow("longest box text") << 79u << QByteArray("y") + Times("\n", 510)
                                      << QByteArray("y\r\n") + Times("\r\n", 510) << 0u;
}

void DialogTest::showErrorWrapsAndBreaksLines() {
    QFETCH(uint, startColumn);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, box);
    QFETCH(uint, endColumn);
    BoxRecorder boxes;
    CAgentMonitorDlg dlg;
    AgentMonitorDlgTestAccess d(dlg);
    d.SetErrorColumn(startColumn);
    // The text goes in as an argument, not as the format, so a percent sign in a row would stay
    // plain text.
    d.ShowError("%s", message.constData());
    QCOMPARE(boxes.Boxes().size(), std::size_t(1));
    QCOMPARE(QByteArray::fromStdString(boxes.Boxes()[0].text), box);
    QCOMPARE(boxes.Boxes()[0].type, MB_ICONERROR);
    QCOMPARE(d.ErrorColumn(), endColumn);
}

// One dialog serves all four calls because the column lives on between them. The columns run 0,
// 20, 10, 0: 100 letters leave 20, the next 70 break after 60 and leave 10, and the line feed
// clears it.
void DialogTest::showErrorCarriesTheColumnAcrossCalls() {
    BoxRecorder boxes;
    CAgentMonitorDlg dlg;
    AgentMonitorDlgTestAccess d(dlg);
    const std::string hundred(100, 'a');
    const std::string seventy(70, 'b');
    d.ShowError("%s", hundred.c_str());
    d.ShowError("%s", seventy.c_str());
    d.ShowError("No valid Session!\n");
    // Nothing is printed, so the column must stay at the 0 left by the line feed.
    d.ShowError("%s", "");
    QCOMPARE(boxes.Texts(), (std::vector<std::string>{
                                std::string(80, 'a') + "\r\n" + std::string(20, 'a'),
                                std::string(60, 'b') + "\r\n" + std::string(10, 'b'),
                                "No valid Session!\r\n",
                                "",
                            }));
    QCOMPARE(d.ErrorColumn(), 0u);
}

void DialogTest::showErrorFormatsLikePrintf() {
    BoxRecorder boxes;
    CAgentMonitorDlg dlg;
    AgentMonitorDlgTestAccess d(dlg);
    d.ShowError("gethostname failed, Error code: %s\n", "10093");
    // The "%s" inside the argument must come out as it is, which shows that the finished text is
    // not formatted a second time.
    d.ShowError("%d%% of %s\n", 50, "100%s");
    QCOMPARE(boxes.Texts(), (std::vector<std::string>{"gethostname failed, Error code: 10093\r\n",
                                                      "50% of 100%s\r\n"}));
}
