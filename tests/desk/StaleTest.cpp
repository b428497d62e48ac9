// Stale Data rows in the real dialog: dimmed after Load and Connect until
// answered, dimmed again after two silent rounds, back with the next answer,
// in the palette's own disabled colour; the cell texts never change.
#include "tests/desk/DataListRig.h"

#include <QAccessible>
#include <QtTest>

namespace {

constexpr const char* kMib = "GET,1.3.6.1.2.1.1.5.0,Name,,\n"
                             "GET,1.3.6.1.2.1.1.3.0,Up,100,s\n"
                             "GET,1.3.6.1.2.1.2.2.1.10.1,In,1,bytes\n";
constexpr const char* kOids[] = {"1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1.3.0",
                                 "1.3.6.1.2.1.2.2.1.10.1"};

fake::Value ValueOf(int row) {
    switch (row) {
    case 0:
        return fake::Octets("agent");
    case 1:
        return fake::TimeTicks(4250);
    default:
        return fake::Counter32(99);
    }
}

// Answers row `row` in the next tick.
void AnswerInNextTick(AgentMonitorDlgTestAccess& d, int row) {
    fake::Queue(Answer(kOids[row], ValueOf(row)));
    d.Tick();
}

const std::vector<std::string> kAnswered = {"agent", "42.5", "99"};

// Loaded, connected to 127.0.0.1, every row answered once.
void LoadConnectAndAnswerEveryRow(AgentMonitorDlgTestAccess& d, DataListRig& r) {
    d.Load(r.f.Mib(kMib));
    d.SetTarget(127, 0, 0, 1);
    d.Connect();
    d.Tick();
    for (int row = 0; row < 3; ++row) {
        AnswerInNextTick(d, row);
    }
}

} // namespace

class StaleTest : public QObject {
    Q_OBJECT

private slots:
    void loadAndConnectDimUntilAnswered();
    void twoSilentRoundsDimAndTheNextAnswerBrightens();
    void connectToAMuteAddressDimsTheOldValues();
    void darkPalettesGetTheirOwnDisabledColour();
    void staleShowsWhenSelectedAndAfterSelectAll();
};

void StaleTest::loadAndConnectDimUntilAnswered() {
    DataListRig r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        d.Load(r.f.Mib(kMib));
        QCOMPARE(Drawn(r.Data()), QStringLiteral("ddd")); // Load's "0" is no value of the agent's
        QCOMPARE(d.Values(), (std::vector<std::string>{"0", "0", "0"}));
        d.SetTarget(127, 0, 0, 1);
        d.Connect();
        d.Tick(); // asks for row 0
        QCOMPARE(Drawn(r.Data()), QStringLiteral("ddd"));
        AnswerInNextTick(d, 0);
        QCOMPARE(Drawn(r.Data()), QStringLiteral("ndd"));
        AnswerInNextTick(d, 1);
        AnswerInNextTick(d, 2);
        QCOMPARE(Drawn(r.Data()), QStringLiteral("nnn"));
        QCOMPARE(d.Values(), kAnswered);
        // Loading again: every row back to "0", and stale.
        d.Load(r.f.Mib(kMib));
        QCOMPARE(Drawn(r.Data()), QStringLiteral("ddd"));
    });
}

void StaleTest::twoSilentRoundsDimAndTheNextAnswerBrightens() {
    DataListRig r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        LoadConnectAndAnswerEveryRow(d, r);
        QCOMPARE(Drawn(r.Data()), QStringLiteral("nnn"));
        // The agent goes mute. With three rows a round is three ticks: a row
        // dims six ticks after the one that brought its answer, when the
        // second answer it was asked for has not come either.
        const QStringList expected = {"nnn", "nnn", "nnn", "dnn", "ddn", "ddd", "ddd"};
        for (int tick = 0; tick < expected.size(); ++tick) {
            d.Tick();
            QCOMPARE(Drawn(r.Data()), expected[tick]);
        }
        QCOMPARE(d.Values(), kAnswered); // the texts stay what the dialog wrote
        QCOMPARE(d.Status(), std::string("Disconnect"));

        // The agent is back: each answer brightens its row.
        AnswerInNextTick(d, 1);
        QCOMPARE(Drawn(r.Data()), QStringLiteral("dnd"));
        AnswerInNextTick(d, 0);
        QCOMPARE(Drawn(r.Data()), QStringLiteral("nnd"));
    });
}

void StaleTest::connectToAMuteAddressDimsTheOldValues() {
    DataListRig r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        LoadConnectAndAnswerEveryRow(d, r);
        QCOMPARE(Drawn(r.Data()), QStringLiteral("nnn"));

        // Another address, where nothing answers: the old agent's values stay
        // in the cells, drawn stale from the Connect on.
        d.SetTarget(127, 0, 0, 3);
        d.Connect();
        QCOMPARE(Drawn(r.Data()), QStringLiteral("ddd"));
        d.Ticks(20);
        QCOMPARE(Drawn(r.Data()), QStringLiteral("ddd"));
        QCOMPARE(d.Values(), kAnswered);
        QCOMPARE(fake::Sent().back().destination, std::string("127.0.0.3"));
    });
}

void StaleTest::darkPalettesGetTheirOwnDisabledColour() {
    DataListRig r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        QPalette dark;
        dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
        dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x70, 0x70, 0x78));
        r.Data()->setPalette(dark);
        d.Load(r.f.Mib(kMib));
        d.SetTarget(127, 0, 0, 1);
        d.Connect();
        d.Tick();
        AnswerInNextTick(d, 0);
        QCOMPARE(Drawn(r.Data()), QStringLiteral("ndd"));
        auto* delegate = dynamic_cast<desk::StaleDelegate*>(r.Data()->itemDelegate());
        const QModelIndex stale = r.Data()->model()->index(1, 2);
        const QModelIndex live = r.Data()->model()->index(0, 2);
        QCOMPARE(delegate->OptionFor(*r.Data(), stale).palette.color(QPalette::Text),
                 QColor(0x70, 0x70, 0x78));
        QCOMPARE(delegate->OptionFor(*r.Data(), live).palette.color(QPalette::Text),
                 QColor(0xEE, 0xEE, 0xEE));

        // What is painted: the stale row's text pixels carry the dimmed colour
        // and none of the live one.
        const QImage image = r.Data()->viewport()->grab().toImage();
        const auto has = [&](int row, const QColor& colour) {
            const QRect cell = r.Data()->visualRect(r.Data()->model()->index(row, 1));
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    if (image.pixelColor(x, y) == colour) {
                        return true;
                    }
                }
            }
            return false;
        };
        QVERIFY(has(1, QColor(0x70, 0x70, 0x78)));
        QVERIFY(!has(1, QColor(0xEE, 0xEE, 0xEE)));
        QVERIFY(has(0, QColor(0xEE, 0xEE, 0xEE)));
    });
}

void StaleTest::staleShowsWhenSelectedAndAfterSelectAll() {
    DataListRig r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        QTableWidget* list = r.Data();
        QPalette palette = list->palette();
        const QColor selectionText(0xFF, 0xFF, 0xFF);
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Highlight, QColor(0x20, 0x50, 0xB0));
            palette.setColor(group, QPalette::HighlightedText, selectionText);
            // A background that is neither of the selection's colours.
            palette.setColor(group, QPalette::Base, QColor(0xE8, 0xE8, 0xE0));
            palette.setColor(group, QPalette::AlternateBase, QColor(0xE8, 0xE8, 0xE0));
        }
        list->setPalette(palette);
        const QColor dimmedSelection = desk::DimmedSelectionText(palette, QPalette::Active);
        QVERIFY(dimmedSelection != selectionText);
        d.Load(r.f.Mib(kMib));
        d.SetTarget(127, 0, 0, 1);
        d.Connect();
        d.Tick();
        AnswerInNextTick(d, 0);
        QCOMPARE(Drawn(list), QStringLiteral("ndd"));

        // How each row's OID is painted: "-" not on the selection's
        // background, else "w" or "d" as its text's strongest pixel is
        // nearer the selection's text colour or the dimmed one (the glyphs'
        // edges are blended, italic ones more so).
        const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
        const auto distance = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue());
        };
        const auto painted = [&] {
            const QImage image = list->viewport()->grab().toImage();
            QString rows;
            for (int row = 0; row < list->rowCount(); ++row) {
                const QRect cell = list->visualRect(list->model()->index(row, 0));
                // The style shades the selection a little.
                const QColor back = image.pixelColor(cell.left() + 1, cell.top() + 1);
                if (distance(back, highlight) > 40) {
                    rows += QLatin1Char('-');
                    continue;
                }
                QColor strongest = back;
                for (int y = cell.top(); y <= cell.bottom(); ++y) {
                    for (int x = cell.left(); x <= cell.right(); ++x) {
                        const QColor pixel = image.pixelColor(x, y);
                        if (distance(pixel, back) > distance(strongest, back)) {
                            strongest = pixel;
                        }
                    }
                }
                rows += QLatin1Char(distance(strongest, selectionText) <
                                            distance(strongest, dimmedSelection)
                                        ? 'w'
                                        : 'd');
            }
            return rows;
        };
        const auto selected = [&] {
            QString rows;
            for (int row = 0; row < list->rowCount(); ++row) {
                rows += QLatin1Char(list->selectionModel()->isRowSelected(row) ? 's' : '-');
            }
            return rows;
        };

        // A click on the stale row 1, then on the live row 0.
        const struct {
            int row;
            QString selected;
            QString painted;
        } clicks[] = {{1, "-s-", "-d-"}, {0, "s--", "w--"}};
        for (const auto& click : clicks) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->model()->index(click.row, 0)).center());
            QCOMPARE(selected(), click.selected);
            QCOMPARE(painted(), click.painted);
        }
        // Ctrl+A: the live row in the selection's text colour, the stale ones dimmed.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(selected(), QStringLiteral("sss"));
        QCOMPARE(painted(), QStringLiteral("wdd"));

        // Without the focus too, and in italics whatever the colours.
        auto* delegate = dynamic_cast<desk::StaleDelegate*>(list->itemDelegate());
        const auto option = [&](int row) {
            return delegate->OptionFor(*list, list->model()->index(row, 0));
        };
        QCOMPARE(option(1).palette.color(QPalette::Inactive, QPalette::HighlightedText),
                 desk::DimmedSelectionText(palette, QPalette::Inactive));
        QCOMPARE(option(0).palette.color(QPalette::Inactive, QPalette::HighlightedText),
                 selectionText);
        QCOMPARE((QList<bool>{option(0).font.italic(), option(1).font.italic(),
                              option(2).font.italic()}),
                 (QList<bool>{false, true, true}));

        // What a screen reader reads of each cell: "(stale)" and why.
        QAccessibleTableInterface* table =
            QAccessible::queryAccessibleInterface(list)->tableInterface();
        QVERIFY(table != nullptr);
        const auto heard = [&](int row, int column) {
            QAccessibleInterface* cell = table->cellAt(row, column);
            return cell->text(QAccessible::Name) + " / " + cell->text(QAccessible::Description);
        };
        const QString why = QString::fromLatin1(desk::kStaleDescription);
        QCOMPARE(heard(0, 2), QStringLiteral("agent / "));
        QCOMPARE(heard(1, 2), QStringLiteral("0 (stale) / ") + why);
        QCOMPARE(heard(2, 0), QStringLiteral("1.3.6.1.2.1.2.2.1.10.1 (stale) / ") + why);
        AnswerInNextTick(d, 1);
        QCOMPARE(heard(1, 2), QStringLiteral("42.5 / "));
        QCOMPARE(painted(), QStringLiteral("wwd"));
        QCOMPARE(d.Values(), (std::vector<std::string>{"agent", "42.5", "0"}));
    });
}

QTEST_MAIN(StaleTest)
#include "StaleTest.moc"
