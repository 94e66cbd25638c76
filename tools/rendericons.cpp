// Draws dist/icons/org.kelo.Client.svg's picture into the hicolor PNG sizes (Qt here has no SVG renderer):
//   cmake --build build --target kelo-render-icons && build/bin/kelo-render-icons dist/icons
// Keep the geometry the SVG's: a disc of radius 30 and a "K" of 7-unit strokes on a 64-unit square.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelo-render-icons DIST_ICONS_FOLDER\n");
        return 2;
    }
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 64.0, size / 64.0);
        painter.setBrush(QColor(0x1e, 0x6f, 0xd9));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(32, 32), 30, 30);
        painter.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(QPointF(23, 16), QPointF(23, 48));
        painter.drawPolyline(QPolygonF{QPointF(43, 16), QPointF(25, 33), QPointF(43, 48)});
        painter.end();
        const QString path = QStringLiteral("%1/%2x%2.png").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        if (!image.save(path, "PNG", 9)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
