// agentmon_icon_png DIR: writes the program's own icon images (icon 128, the
// same XPM data the dialog shows) as DIR/agentmon-32.png and agentmon-16.png,
// the forms a desktop's icon theme looks for. Run by the build.
#include "res/Icon.h"

#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: agentmon_icon_png DIR\n", stderr);
        return 2;
    }
    for (const IconImage& image : AgentmonMainIconImages()) {
        const QImage loaded(image.xpm);
        const QString path =
            QString::fromLocal8Bit(argv[1]) + QStringLiteral("/agentmon-%1.png").arg(image.width);
        if (loaded.width() != image.width || loaded.height() != image.height ||
            !loaded.save(path, "PNG")) {
            std::fprintf(stderr, "agentmon_icon_png: cannot write %s\n",
                         path.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
