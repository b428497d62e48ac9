// Readable QCOMPARE failures for the texts the dialog tests compare.
#pragma once

#include <QtTest>

#include <string>
#include <vector>

namespace QTest {
template <> inline char* toString(const std::string& text) {
    return QTest::toString(QString::fromStdString(text));
}
template <> inline char* toString(const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts) {
        list << QString::fromStdString(text);
    }
    return QTest::toString(list.join(QStringLiteral(" | ")));
}
} // namespace QTest
