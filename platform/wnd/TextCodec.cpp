/*
 * Converts between the program's byte texts and Qt's UTF-16 strings, and counts code points on the
 * UTF-16 side.
 */
#include "platform/wnd/TextCodec.h"

#include <QStringDecoder>

QString AfxFromBytes(const char* bytes) {
    // Null gives a null QString; otherwise the text ends at the first zero byte, unlike the
    // std::string overload, which decodes zero bytes too.
    return bytes ? AfxFromBytes(std::string(bytes)) : QString();
}

QString AfxFromBytes(const std::string& bytes) {
    // The decoder's default keeps going past bad input, writing U+FFFD in its place.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text =
        decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return text;
}

std::string AfxToBytes(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

// Counts each UTF-16 unit except a low surrogate that follows a high one: "A" plus an emoji is
// three units but counts 2.
int AfxCountCharacters(const QString& text) {
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is one character.
        if (!text.at(i).isLowSurrogate() || i == 0 || !text.at(i - 1).isHighSurrogate()) {
            ++count;
        }
    }
    return count;
}

int AfxCountCharacters(const char* bytes) {
    return AfxCountCharacters(AfxFromBytes(bytes));
}
