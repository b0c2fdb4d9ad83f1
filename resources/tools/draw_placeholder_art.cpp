// Draws the app's placeholder icons and writes its two short sounds.
// Build and run from the resources folder:
//   g++ -std=c++20 -fPIC tools/draw_placeholder_art.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/art && /tmp/art .
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace {
QString g_root;

// Draws at scale 2 and saves "<name>@2x.png".
void icon(const QString &name, int w, int h, const std::function<void(QPainter &)> &draw)
{
    QImage img(w * 2, h * 2, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    draw(p);
    p.end();
    const QString path = g_root + "/" + name + "@2x.png";
    QDir().mkpath(QFileInfo(path).absolutePath());
    img.save(path);
}

void plus(QPainter &p, QPointF c, double r, const QColor &colour, double width)
{
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c - QPointF(r, 0), c + QPointF(r, 0));
    p.drawLine(c - QPointF(0, r), c + QPointF(0, r));
}

void tabIcon(const QString &name, int kind, const QColor &colour)
{
    icon(name, 25, 25, [&](QPainter &p) {
        p.setPen(QPen(colour, 1.8));
        p.setBrush(Qt::NoBrush);
        switch (kind) {
        case 1: // magnifier
            p.drawEllipse(QRectF(3, 3, 14, 14));
            p.drawLine(QPointF(15, 15), QPointF(22, 22));
            break;
        case 2: // address book
            p.drawRoundedRect(QRectF(4, 2, 17, 21), 2, 2);
            p.drawEllipse(QRectF(9, 6, 7, 7));
            p.drawLine(QPointF(8, 18), QPointF(17, 18));
            break;
        case 3: // speech bubble
            p.drawRoundedRect(QRectF(2, 3, 21, 15), 5, 5);
            p.drawLine(QPointF(8, 18), QPointF(6, 23));
            p.drawLine(QPointF(6, 23), QPointF(12, 18));
            break;
        default: // person
            p.drawEllipse(QRectF(8, 2, 9, 9));
            p.drawArc(QRectF(3, 13, 19, 18), 0, 180 * 16);
            break;
        }
    });
}

void popIcon(const QString &name, const QColor &colour, const QString &glyph)
{
    icon(name, 71, 71, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QRectF(0.5, 0.5, 70, 70));
        QFont f;
        f.setPixelSize(30);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, 71, 71), Qt::AlignCenter, glyph);
    });
}

void wav(const QString &name, double startHz, double endHz, int ms)
{
    const int rate = 22050, n = rate * ms / 1000;
    QByteArray pcm;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / rate, f = startHz + (endHz - startHz) * i / n;
        const double env = std::sin(M_PI * i / n);
        const qint16 s = qint16(9000 * env * std::sin(2 * M_PI * f * t));
        pcm.append(char(s & 0xff)).append(char((s >> 8) & 0xff));
    }
    auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
    auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); };
    QByteArray out = "RIFF" + le32(36 + pcm.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(rate)
                     + le32(rate * 2) + le16(2) + le16(16) + "data" + le32(pcm.size()) + pcm;
    const QString path = g_root + "/" + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(out);
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    g_root = argc > 1 ? argv[1] : ".";
    const QColor orange(234, 103, 7), grey(117, 117, 117);

    icon("icon_main_add", 48, 39, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(254, 88, 43));
        p.drawRoundedRect(QRectF(2, 2, 44, 35), 8, 8);
        plus(p, QPointF(24, 19.5), 9, Qt::white, 3);
    });
    icon("main_badge", 18, 18, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 40, 40));
        p.drawEllipse(QRectF(0.5, 0.5, 17, 17));
    });
    icon("icon_checked", 20, 20, [](QPainter &p) {
        p.setPen(QPen(QColor(254, 88, 43), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(3, 10), QPointF(8, 15), QPointF(17, 5)}));
    });
    icon("icon_navbar_background", 32, 64, [](QPainter &p) { p.fillRect(QRectF(0, 0, 32, 64), QColor(254, 88, 43)); });
    const char *tabs[] = {"01", "02", "03", "04"};
    const int kinds[] = {1, 2, 3, 4};
    for (int i = 0; i < 4; ++i) {
        tabIcon(QString("icon_tabbar_%1").arg(tabs[i]), kinds[i], grey);
        tabIcon(QString("icon_tabbar_hl_%1").arg(tabs[i]), kinds[i], orange);
    }
    icon("icon_root_search", 16, 16, [](QPainter &p) {
        p.setPen(QPen(QColor(150, 150, 150), 1.5));
        p.drawEllipse(QRectF(2, 2, 9, 9));
        p.drawLine(QPointF(10, 10), QPointF(14, 14));
    });
    icon("icon_qrcode_scan_white", 22, 22, [](QPainter &p) {
        p.setPen(QPen(Qt::white, 2));
        for (QPointF o : {QPointF(2, 2), QPointF(12, 2), QPointF(2, 12)})
            p.drawRect(QRectF(o, QSizeF(8, 8)));
        p.fillRect(QRectF(14, 14, 6, 6), Qt::white);
    });
    popIcon("icon_main_popview_01", QColor(66, 160, 240), QString::fromUtf8("换"));
    popIcon("icon_main_popview_02", QColor(250, 160, 40), QString::fromUtf8("讯"));
    popIcon("icon_main_popview_03", QColor(90, 190, 110), QString::fromUtf8("坛"));
    icon("icon_main_close", 24, 24, [](QPainter &p) {
        p.translate(12, 12);
        p.rotate(45);
        plus(p, QPointF(0, 0), 9, QColor(110, 110, 110), 2.5);
    });
    icon("images.bundle/tabbar_compose_below_background", 20, 50, [](QPainter &p) {
        p.fillRect(QRectF(0, 0, 20, 50), QColor(255, 255, 255, 235));
        p.setPen(QColor(210, 210, 210));
        p.drawLine(QPointF(0, 0.5), QPointF(20, 0.5));
    });
    icon("images.bundle/tabbar_compose_background_icon_add", 30, 30,
         [](QPainter &p) { plus(p, QPointF(15, 15), 11, QColor(110, 110, 110), 2.5); });
    icon("images.bundle/tabbar_compose_background_icon_return", 30, 30, [](QPainter &p) {
        p.setPen(QPen(QColor(110, 110, 110), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(19, 6), QPointF(10, 15), QPointF(19, 24)}));
    });
    for (const char *side : {"left", "right"})
        icon(QString("images.bundle/tabbar_compose_%1_button").arg(side), 20, 50, [&](QPainter &p) {
            p.fillRect(QRectF(0, 0, 20, 50), QColor(250, 250, 250));
            p.setPen(QColor(215, 215, 215));
            p.drawLine(QPointF(0, 0.5), QPointF(20, 0.5));
            if (QString(side) == "left")
                p.drawLine(QPointF(19.5, 0), QPointF(19.5, 50));
        });
    icon("success", 37, 37, [](QPainter &p) {
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawEllipse(QRectF(2, 2, 33, 33));
        p.drawPolyline(QPolygonF({QPointF(10, 19), QPointF(16, 25), QPointF(27, 12)}));
    });
    icon("error", 37, 37, [](QPainter &p) {
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(QRectF(2, 2, 33, 33));
        p.drawLine(QPointF(12, 12), QPointF(25, 25));
        p.drawLine(QPointF(25, 12), QPointF(12, 25));
    });
    icon("placeholder_image", 60, 60, [](QPainter &p) {
        p.fillRect(QRectF(0, 0, 60, 60), QColor(230, 230, 230));
        p.setPen(QPen(QColor(180, 180, 180), 2));
        p.drawRect(QRectF(14, 18, 32, 24));
        p.drawEllipse(QRectF(20, 23, 6, 6));
        p.drawPolyline(QPolygonF({QPointF(16, 40), QPointF(27, 30), QPointF(34, 36), QPointF(38, 33), QPointF(44, 40)}));
    });
    icon("icon_image_default", 60, 60, [](QPainter &p) {
        p.fillRect(QRectF(0, 0, 60, 60), QColor(238, 238, 238));
        p.setPen(QPen(QColor(190, 190, 190), 2));
        p.drawRect(QRectF(16, 20, 28, 20));
        p.drawEllipse(QRectF(21, 24, 5, 5));
    });
    // The logged-out faces' picture: two speech bubbles.
    icon("icon_message_default", 150, 120, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(225, 225, 225));
        p.drawRoundedRect(QRectF(10, 14, 92, 60), 14, 14);
        p.drawPolygon(QPolygonF({QPointF(30, 70), QPointF(26, 92), QPointF(50, 72)}));
        p.setBrush(QColor(254, 88, 43, 170));
        p.drawRoundedRect(QRectF(58, 44, 82, 52), 12, 12);
        p.drawPolygon(QPolygonF({QPointF(118, 92), QPointF(126, 112), QPointF(104, 94)}));
        p.setBrush(Qt::white);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(80 + i * 19, 70), 5, 5);
    });
    const QColor saveColours[] = {Qt::white, QColor(254, 88, 43), QColor(120, 120, 120)};
    const char *saveNames[] = {"preview_save_icon", "preview_save_icon_highlighted", "preview_save_icon_disable"};
    for (int i = 0; i < 3; ++i)
        icon(QString("PB.bundle/%1").arg(saveNames[i]), 26, 26, [&](QPainter &p) {
            p.setPen(QPen(saveColours[i], 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(QPointF(13, 3), QPointF(13, 17));
            p.drawPolyline(QPolygonF({QPointF(7, 11), QPointF(13, 17), QPointF(19, 11)}));
            p.drawPolyline(QPolygonF({QPointF(3, 16), QPointF(3, 23), QPointF(23, 23), QPointF(23, 16)}));
        });
    // Ticket pictures: a rounded ticket with notches, an orange (valid) or grey (expired)
    // stub on the left for the list, a plain card for the detail.
    for (const bool able : {true, false}) {
        const QColor stub = able ? QColor(254, 88, 43) : QColor(204, 204, 204);
        const QString suffix = able ? "able" : "disable";
        icon("icon_ticket_" + suffix, 308, 120, [&](QPainter &p) {
            QPainterPath ticket;
            ticket.addRoundedRect(QRectF(0, 4, 308, 112), 8, 8);
            QPainterPath notches;
            notches.addEllipse(QPointF(100, 4), 8, 8);
            notches.addEllipse(QPointF(100, 116), 8, 8);
            ticket = ticket.subtracted(notches);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawPath(ticket);
            p.setClipPath(ticket);
            p.setBrush(stub);
            p.drawRect(QRectF(0, 0, 100, 120));
            p.setClipping(false);
            p.setPen(QPen(QColor(220, 220, 220), 1, Qt::DashLine));
            p.drawLine(QPointF(100, 14), QPointF(100, 106));
            p.setPen(QPen(Qt::white, 3));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(30, 40, 40, 40), 4, 4);
            p.drawLine(QPointF(38, 60), QPointF(62, 60));
        });
        icon("icon_ticket_detail_" + suffix, 296, able ? 270 : 72, [&](QPainter &p) {
            const double h = able ? 270 : 72;
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(0, 0, 296, h), 10, 10);
            p.setBrush(stub);
            p.drawRect(QRectF(0, h - 6, 296, 6));
            p.setBrush(QColor(247, 247, 247));
            p.drawEllipse(QPointF(0, 64), 8, 8);
            p.drawEllipse(QPointF(296, 64), 8, 8);
        });
    }
    icon("icon_no_ticket", 120, 120, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(225, 225, 225));
        p.drawRoundedRect(QRectF(10, 34, 100, 52), 8, 8);
        p.setBrush(QColor(247, 247, 247));
        p.drawEllipse(QPointF(10, 60), 8, 8);
        p.drawEllipse(QPointF(110, 60), 8, 8);
        p.setPen(QPen(Qt::white, 2, Qt::DashLine));
        p.drawLine(QPointF(42, 38), QPointF(42, 82));
    });
    icon("icon_my_tickets", 24, 24, [](QPainter &p) {
        p.setPen(QPen(QColor(254, 88, 43), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(3, 6, 18, 12), 2, 2);
        p.drawLine(QPointF(9, 6), QPointF(9, 18));
    });
    wav("music.bundle/composer_open.wav", 660, 990, 120);
    wav("music.bundle/composer_close.wav", 880, 550, 120);
    return 0;
}
