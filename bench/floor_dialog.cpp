// The floor of the whole-program benchmarks: a bare Qt dialog with the
// program's controls (an address field of four boxes, the community box,
// two buttons, the labels and fields, the two lists with their columns), laid
// out in the same dialog units with the same font size, and nothing behind
// it: no SNMP, no MIB reader, no timer.
//   floor_dialog [MIB]   with MIB, one Data row per GET line of the file
// The program's benchmark hook (ShownHook.cpp, AGENTMON_BENCH_SHOWN) is
// linked in here too.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <initializer_list>
#include <utility>

namespace {

struct Units {
    int cx;
    int cy;
};

QRect Place(Units u, int x, int y, int w, int h) {
    return {x * u.cx / 4, y * u.cy / 8, w * u.cx / 4, h * u.cy / 8};
}

template <typename W> W* Put(QDialog& dialog, QRect box, W* widget) {
    widget->setParent(&dialog);
    widget->setGeometry(box);
    return widget;
}

// A list as the program's: report view, left-aligned headers, one text line a row.
QTableWidget* List(QDialog& dialog, QRect box,
                   std::initializer_list<std::pair<const char*, int>> columns) {
    auto* list = Put(dialog, box, new QTableWidget(0, static_cast<int>(columns.size())));
    int n = 0;
    for (const auto& [title, width] : columns) {
        list->setHorizontalHeaderItem(n, new QTableWidgetItem(QString::fromLatin1(title)));
        list->setColumnWidth(n++, width);
    }
    list->verticalHeader()->hide();
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setWordWrap(false);
    return list;
}

void Fill(QTableWidget* list, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().trimmed().split(',');
        if (fields.size() != 5 || fields[0] != "GET") {
            continue;
        }
        const int row = list->rowCount();
        list->insertRow(row);
        const QByteArray cells[] = {fields[1], fields[2], "0", fields[4]};
        for (int column = 0; column < 4; ++column) {
            list->setItem(row, column, new QTableWidgetItem(QString::fromLatin1(cells[column])));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialog(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                Qt::WindowMinimizeButtonHint);
    dialog.setWindowTitle(QStringLiteral("Tarvik VELMAR SNMP Protocol test "));
    QFont font = dialog.font();
    font.setPointSize(10);
    dialog.setFont(font);
    const QFontMetrics metrics(font);
    const int alphabet = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const Units u{(alphabet / 26 + 1) / 2, metrics.height()};
    dialog.setFixedSize(Place(u, 0, 0, 314, 219).size());

    auto* address = Put(dialog, Place(u, 39, 7, 95, 12), new QWidget);
    auto* row = new QHBoxLayout(address);
    row->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        auto* field = new QLineEdit;
        field->setMaxLength(3);
        row->addWidget(field);
        if (i < 3) {
            row->addWidget(new QLabel(QStringLiteral(".")));
        }
    }
    Put(dialog, Place(u, 7, 9, 31, 8), new QLabel(QStringLiteral("Target IP")));
    Put(dialog, Place(u, 136, 8, 38, 8), new QLabel(QStringLiteral("Community")));
    Put(dialog, Place(u, 268, 7, 39, 12), new QPushButton(QStringLiteral("Connect")));
    auto* community = Put(dialog, Place(u, 174, 7, 87, 12), new QLineEdit);
    community->setEchoMode(QLineEdit::Password);
    community->setMaxLength(32);
    Put(dialog, Place(u, 7, 32, 26, 8), new QLabel(QStringLiteral("MIB file")));
    Put(dialog, Place(u, 39, 32, 222, 8), new QLabel(QStringLiteral("Not selected")))
        ->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    Put(dialog, Place(u, 268, 21, 39, 12), new QPushButton(QStringLiteral("Load")));
    auto* data = List(dialog, Place(u, 7, 51, 300, 90),
                      {{"OID", 100}, {"Name", 150}, {"Value", 200}, {"Unit", 50}});
    List(dialog, Place(u, 7, 151, 300, 61), {{"OID", 250}, {"Name", 200}});
    Put(dialog, Place(u, 7, 42, 16, 8), new QLabel(QStringLiteral("Data")));
    Put(dialog, Place(u, 7, 142, 24, 8), new QLabel(QStringLiteral("Events")));
    Put(dialog, Place(u, 7, 22, 26, 8), new QLabel(QStringLiteral("Status")));
    Put(dialog, Place(u, 39, 22, 222, 8), new QLabel(QStringLiteral("Not connect")))
        ->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    if (argc > 1) {
        Fill(data, QString::fromLocal8Bit(argv[1]));
    }
    dialog.exec();
    return 0;
}
