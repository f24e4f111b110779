#include "updater/ui/window/WindowTheme.h"

#include <QFile>

#include "updater/texts/TextCatalogue.h"

// Q_INIT_RESOURCE must be used outside any namespace; the static library's resource object is
// only linked in when something refers to it.
static void RegisterUpdaterResources() {
    Q_INIT_RESOURCE(updater);
}

void LoadWindowTheme() {
    static const bool registered = [] {
        RegisterUpdaterResources();
        return true;
    }();
    (void)registered;
}

QString WindowStyleSheet() {
    QFile file(QStringLiteral(":/quorvix/theme/global.qss"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

QIcon ApplicationIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/quorvix/images/QuorvixUpdater-%1.png").arg(size),
                     QSize(size, size));
    }
    return icon;
}

QFont WindowFont() {
    // The Han glyph shapes differ by region; pick the Noto CJK cut that matches the language the
    // texts are shown in, with common sans families behind it.
    QString cjk = QStringLiteral("Noto Sans CJK SC");
    const uint16_t language = UserLanguageId();
    if ((language & 0x03FF) == 0x11) {
        cjk = QStringLiteral("Noto Sans CJK JP");
    } else if ((language & 0x03FF) == 0x04 && language != 0x0804) {
        cjk = QStringLiteral("Noto Sans CJK TC");
    }
    QFont font;
    font.setFamilies({cjk, QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    font.setPixelSize(12);
    return font;
}
