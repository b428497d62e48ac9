// The resources: the icon's two images, the title, the version record as
// the desktop entry carries them, and where the minimised dialog puts its icon.
#include "platform/wnd/Icon.h"
#include "platform/wnd/WinApp.h"
#include "res/ResourceModule.h"
#include "res/VersionInfo.h"
#include "ui/IconPlacement.h"

#include <QFile>
#include <QImage>
#include <QSettings>
#include <QtTest>

#include <set>

namespace {

// The colours of the standard 16-colour palette.
const std::set<QRgb> kPalette = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

// A coarse colour class: dark and bright shades of one colour count as the same hue, and Other
// takes whatever the tests do not tell apart.
enum Hue { Transparent, Red, Yellow, Green, Blue, Magenta, Other };

// Alpha is looked at first, so the colour stored under a clear pixel does not matter. After that
// only zero or non-zero channels count: (128, 128, 0) and (255, 255, 0) are both Yellow.
Hue HueOf(QRgb pixel) {
    if (qAlpha(pixel) == 0) {
        return Transparent;
    }
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    if (r > 0 && g == 0 && b == 0)
        return Red;
    if (r > 0 && g > 0 && b == 0)
        return Yellow;
    if (r == 0 && g > 0 && b == 0)
        return Green;
    if (r == 0 && g == 0 && b > 0)
        return Blue;
    if (r > 0 && g == 0 && b > 0)
        return Magenta;
    // Black, the greys, white and cyan end here.
    return Other;
}

// The hues of the rows whose pixels all have one opaque hue, top to bottom.
std::vector<Hue> Bands(const QImage& image) {
    // Gives one entry per matching row, not per run of rows, so two green rows in succession yield
    // Green twice. The expected lists rely on this.
    std::vector<Hue> bands;
    for (int y = 0; y < image.height(); ++y) {
        const Hue first = HueOf(image.pixel(0, y));
        // A row that starts with a clear pixel can't be a band, and the inner loop is then
        // skipped.
        bool same = first != Transparent;
        for (int x = 1; x < image.width() && same; ++x) {
            same = HueOf(image.pixel(x, y)) == first;
        }
        if (same) {
            bands.push_back(first);
        }
    }
    return bands;
}

// The opaque hues above the bands, in order from left to right.
std::vector<Hue> Letters(const QImage& image) {
    // Looks down each column for its first opaque pixel outside a band and notes that hue when it
    // differs from the last one noted. Clear columns add nothing, so neighbouring letters of one
    // hue would merge into one entry.
    std::vector<Hue> letters;
    for (int x = 0; x < image.width(); ++x) {
        // The scan stops a little below the middle: 18 rows of a 32-pixel image, 10 of a 16-pixel
        // one.
        for (int y = 0; y < image.height() / 2 + 2; ++y) {
            const Hue hue = HueOf(image.pixel(x, y));
            // A one-row copy lets Bands() answer whether this row is a band.
            if (hue != Transparent && Bands(image.copy(0, y, image.width(), 1)).empty()) {
                if (letters.empty() || letters.back() != hue) {
                    letters.push_back(hue);
                }
                break;
            }
        }
    }
    return letters;
}

// Returns the value of the first line that starts with the key and "=", whatever group it is in.
// On failure it returns a text in parentheses, so the comparison fails and prints the reason.
QString DesktopValue(const QString& key) {
    QFile file(QStringLiteral(AGENTMON_DESKTOP_FILE));
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("(no desktop file)");
    }
    // The "=" belongs to the prefix so that "Name" does not match a line for "Name[zh_CN]".
    const QString prefix = key + QLatin1Char('=');
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix)) {
            QString value = line.mid(prefix.size());
            // Desktop entries write a space as \s where a plain one could be lost; the title ends
            // in a space.
            value.replace(QStringLiteral("\\s"), QStringLiteral(" "));
            return value;
        }
    }
    return QStringLiteral("(no %1)").arg(key);
}

} // namespace

class ResourcesTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before the other slots, which read the icon, strings and dialog template from this
    // module.
    void initTestCase() { AfxSetResourceModule(&AgentmonResourceModule()); }

    void iconHasTwoSixteenColourImages() {
        HICON icon = AfxLoadIconResource(IDI_MAIN_ICON);
        QVERIFY(icon);
        QCOMPARE(AfxLoadIconResource(IDI_MAIN_ICON), icon); // loaded once, shared
        QCOMPARE(icon->images.size(), std::size_t(2));
        // Expected bands in the order of the sizes below: the 32-pixel image first, then the
        // 16-pixel one.
        const std::vector<std::vector<Hue>> bands = {
            {Green, Blue, Blue, Magenta, Green, Green, Red}, {Green, Blue, Green, Red}};
        const int sizes[] = {32, 16};
        for (std::size_t i = 0; i < 2; ++i) {
            const QImage image =
                AfxIconImage(icon, sizes[i]).convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(image.size(), QSize(sizes[i], sizes[i]));
            std::set<QRgb> colours;
            bool transparent = false;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb pixel = image.pixel(x, y);
                    transparent = transparent || qAlpha(pixel) == 0;
                    if (qAlpha(pixel) != 0) {
                        // Pixels are either fully clear or fully opaque; a half-transparent edge
                        // fails here.
                        QCOMPARE(qAlpha(pixel), 255);
                        // The palette entries come from qRgb(), which sets alpha to 255, so the
                        // key needs full alpha to be found.
                        colours.insert(pixel | 0xFF000000u);
                    }
                }
            }
            QVERIFY(transparent);
            for (QRgb colour : colours) {
                QVERIFY2(kPalette.count(colour), qPrintable(QString::number(colour, 16)));
            }
            QCOMPARE(Bands(image), bands[i]);
            QCOMPARE(Letters(image), (std::vector<Hue>{Red, Yellow, Green, Magenta}));
        }
    }

    void titleIsTheCaptionAndTheStringTable() {
        QCOMPARE(QString::fromUtf8(AfxLoadString(AFX_IDS_APP_TITLE)),
                 QStringLiteral("Tarvik VELMAR SNMP Protocol test "));
        QCOMPARE(QString::fromUtf8(AgentmonDialogTemplate().caption),
                 QString::fromUtf8(AfxLoadString(AFX_IDS_APP_TITLE)));
        // An application object made without a name must take its title from the string table,
        // trailing space included.
        CWinApp untitled;
        QCOMPARE(QString::fromUtf8(AfxGetAppName()),
                 QStringLiteral("Tarvik VELMAR SNMP Protocol test "));
    }

    void desktopEntryCarriesTitleAndVersionTexts() {
        const VersionRecord& version = AgentmonVersionRecord();
        // The title as a menu shows it: without the caption's trailing blank.
        QCOMPARE(DesktopValue(QStringLiteral("Name")),
                 QString::fromUtf8(AgentmonAppTitle()).trimmed());
        QCOMPARE(DesktopValue(QStringLiteral("Name[zh_CN]")),
                 QString::fromUtf8(version.productName));
        QCOMPARE(DesktopValue(QStringLiteral("Comment[zh_CN]")),
                 QString::fromUtf8(version.fileDescription));
        QCOMPARE(DesktopValue(QStringLiteral("Icon")), QStringLiteral("agentmon"));
        QCOMPARE(DesktopValue(QStringLiteral("Exec")), QStringLiteral("agentmon"));
        // The project's version, in each of the record's forms.
        const QString project = QStringLiteral(AGENTMON_VERSION);
        QCOMPARE(QString::fromUtf8(AgentmonVersionNumber()), project);
        QString commas = project;
        commas.replace(QLatin1Char('.'), QStringLiteral(", "));
        QCOMPARE(QString::fromUtf8(version.fileVersionText), commas);
        QCOMPARE(QString::fromUtf8(version.productVersionText), commas);
        const QStringList parts = project.split(QLatin1Char('.'));
        QCOMPARE(parts.size(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(static_cast<int>(version.fileVersion[i]), parts[i].toInt());
            QCOMPARE(static_cast<int>(version.productVersion[i]), parts[i].toInt());
        }
    }

    // The rows follow (client - icon + 1) / 2: a width of 33 gives 2 / 2 = 1, and 34 gives 3 / 2 =
    // 1. For 0 it is -31 / 2 = -15, where rounding down would give -16.
    void minimisedIconIsCentred_data() {
        QTest::addColumn<int>("client");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("origin");
        QTest::newRow("33 wide, 32 icon") << 33 << 32 << 1;
        QTest::newRow("32 wide") << 32 << 32 << 0;
        QTest::newRow("34 wide") << 34 << 32 << 1;
        QTest::newRow("35 wide") << 35 << 32 << 2;
        QTest::newRow("160 wide") << 160 << 32 << 64;
        // Narrower than the icon: the division truncates toward zero.
        QTest::newRow("30 wide") << 30 << 32 << 0;
        QTest::newRow("29 wide") << 29 << 32 << -1;
        QTest::newRow("0 wide") << 0 << 32 << -15;
    }

    void minimisedIconIsCentred() {
        QFETCH(int, client);
        QFETCH(int, icon);
        QFETCH(int, origin);
        // Each row is tried on both axes. The other axis stays at 100 and 32, which gives 69 / 2 =
        // 34, so swapped axes show up.
        const CPoint across = CenteredIconOrigin(client, 100, icon, 32);
        const CPoint down = CenteredIconOrigin(100, client, 32, icon);
        QCOMPARE(across.x, origin);
        QCOMPARE(down.y, origin);
        QCOMPARE(across.y, 34);
        QCOMPARE(down.x, 34);
    }
};

// The class is defined in this source file, so the moc output has to be included after it.
QTEST_MAIN(ResourcesTest)
#include "ResourcesTest.moc"
