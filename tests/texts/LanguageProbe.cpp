// Prints "<language id in hex> <GetText("TEXT_ERROR_CAPTION") in UTF-8>" for the environment the
// process was started with.
#include <cstdio>

#include "updater/texts/TextCatalogue.h"

int main() {
    const QByteArray line = QString::number(UserLanguageId(), 16).toUtf8() + ' ' +
                            GetText(QStringLiteral("TEXT_ERROR_CAPTION")).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    return 0;
}
