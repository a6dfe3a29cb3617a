// Writes the application's icon at the theme's sizes from its emblem: IconWriter OUTPUT_FOLDER writes
// OUTPUT_FOLDER/<n>x<n>/apps/com.vexora.vexotresk.png.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <cstdio>

#include "VexoKitUI/Design/Emblems/VexoEmblemRenderer.h"
#include "VexoKitUI/Design/HuevaneTheme.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    QGuiApplication application(argc, argv);
    const QString output = QString::fromLocal8Bit(argv[1]);
    for (const int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        // The emblem in the product's own blue on a light ground reads on any background.
        const VexoEmblemTone tone = VexoEmblemTone::flatLight(
            VexoProductPalettes::accentColor(VexoProductPalette::deepCobalt), QColor(255, 159, 10));
        const QImage image = VexoEmblemRenderer::makeBitmap(VexoAppIdentity::vexoTresk, size, tone);
        const QString folder = output + QStringLiteral("/%1x%1/apps").arg(size);
        if (image.isNull() || !QDir().mkpath(folder)
            || !image.save(folder + QStringLiteral("/com.vexora.vexotresk.png"), "PNG")) {
            std::fprintf(stderr, "cannot write the %dpx icon\n", size);
            return 1;
        }
    }
    return 0;
}
