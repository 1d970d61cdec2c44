#include "common/core/Cp1251.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringEncoder>

namespace ag {

std::string Cp1251ToUtf8(std::string_view bytes) {
    // Building a decoder costs more than decoding a title, and names are made by the thousand.
    thread_local QStringDecoder decoder("windows-1251");
    decoder.resetState();
    const QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return text.toStdString();
}

std::string Utf8ToCp1251(std::string_view utf8) {
    QStringEncoder encoder("windows-1251");
    const QByteArray bytes = encoder.encode(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    return bytes.toStdString();
}

} // namespace ag
