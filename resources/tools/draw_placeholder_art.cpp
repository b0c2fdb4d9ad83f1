// Draws the app's placeholder icons and writes its two short sounds.
// Build and run from the resources folder:
//   g++ -std=c++20 -fPIC tools/draw_placeholder_art.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/art && /tmp/art .
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {
// The output folder. main() sets it before the first picture is drawn, and the helpers put it in
// front of each file name.
QString g_root;

// Draws at scale 2 and saves "<name>@2x.png".
void icon(const QString &name, int w, int h, const std::function<void(QPainter &)> &draw)
{
    // Callers work in points; the image has twice as many pixels each way. A 25 x 25 icon is a
    // file of 50 x 50 pixels.
    QImage img(w * 2, h * 2, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before antialiased edges are
    // blended onto it.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    // Runs before icon() returns, so the drawing lambdas may capture the caller's locals by
    // reference.
    draw(p);
    // The painter has to be finished before the image it paints on is saved.
    p.end();
    const QString path = g_root + "/" + name + "@2x.png";
    // Names may contain a folder, as "images.bundle/..." does, so the folder is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    img.save(path);
}

// Draws a plus around c with arms of length r. The round caps add half the pen width at each end,
// so r 9 and width 3 span 21 points. The pen stays set on the painter afterwards.
void plus(QPainter &p, QPointF c, double r, const QColor &colour, double width)
{
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c - QPointF(r, 0), c + QPointF(r, 0));
    p.drawLine(c - QPointF(0, r), c + QPointF(0, r));
}

// Draws one tab bar glyph as an outline in the given colour; main() calls it twice per tab, in
// grey and in orange. Kinds 1 to 3 have their own case and any other value draws the person, which
// is how kind 4 gets its picture.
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
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so
            // 0 and 180 * 16 give the upper half. The rectangle reaches to y 31, below the 25
            // point icon, but only its part from 13 to 22 is drawn.
            p.drawArc(QRectF(3, 13, 19, 18), 0, 180 * 16);
            break;
        }
    });
}

// Draws a filled disc with one character in white at its centre. The disc is inset by half a
// point, so its smooth edge is not cut off at the border.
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
        // Text is drawn with the pen, which was switched off for the disc, so it has to be set
        // again here.
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, 71, 71), Qt::AlignCenter, glyph);
    });
}

// Writes 16-bit mono PCM as a WAV file.
void writeWav(const QString &name, const QByteArray &pcm, int rate)
{
    // Both helpers copy the number's bytes as they lie in memory, while WAV wants the low byte
    // first. They therefore need a little-endian machine.
    auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
    auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); };
    // The header is 44 bytes, and the RIFF size leaves out the first 8, hence 36 plus the data.
    // The fields after "WAVEfmt " are the chunk size, PCM, one channel, the sample rate, bytes per
    // second, bytes per sample and bits per sample. For 3528 samples the data is 7056 bytes and
    // the RIFF size 7092.
    QByteArray out = "RIFF" + le32(36 + pcm.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(rate)
                     + le32(rate * 2) + le16(2) + le16(16) + "data" + le32(pcm.size()) + pcm;
    const QString path = g_root + "/" + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(out);
}

// Makes a short tone as 16-bit samples and hands it to writeWav(). The number of samples follows
// from the length: 160 ms at 22050 per second are 3528, and 120 ms are 2646. The product is
// computed as int, so ms has to stay below about 97000.
void wav(const QString &name, double startHz, double endHz, int ms)
{
    const int rate = 22050, n = rate * ms / 1000;
    QByteArray pcm;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / rate, f = startHz + (endHz - startHz) * i / n;
        // Half a sine wave as loudness: 0 at the start, full in the middle and almost 0 at the
        // end, so the sound neither starts nor stops with a click.
        const double env = std::sin(M_PI * i / n);
        // The peak of 9000 is well inside the 16-bit limit of 32767, so the conversion cannot
        // overflow.
        const qint16 s = qint16(9000 * env * std::sin(2 * M_PI * f * t));
        // Low byte first, then the high one, whatever the machine's own order. A sample of -2 is
        // fffe in hex and is stored as fe ff.
        pcm.append(char(s & 0xff)).append(char((s >> 8) & 0xff));
    }
    writeWav(name, pcm, rate);
}

// The chat's pictures: avatars, bubbles, the voice loudspeaker frames and the markers.
void chatArt()
{
    auto avatar = [](const QString &name, int side, const QColor &colour, int kind) {
        icon(name, side, side, [=](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawRoundedRect(QRectF(0, 0, side, side), 4, 4);
            p.setBrush(QColor(255, 255, 255, 230));
            // The figures are laid out on a grid of 45, and u scales them to the wanted side; at
            // side 45 it is 1. The tile's corner radius of 4 is not scaled.
            const double u = side / 45.0;
            if (kind == 0) { // one person
                p.drawEllipse(QRectF(15 * u, 8 * u, 15 * u, 15 * u));
                // A chord closes the arc with a straight line, so half a turn gives a filled half
                // disc for the shoulders, from y 25 to 39 on the grid. The lower half of the
                // rectangle is not drawn.
                p.drawChord(QRectF(8 * u, 25 * u, 29 * u, 28 * u), 0, 180 * 16);
            } else if (kind == 1) { // two people
                p.drawEllipse(QRectF(8 * u, 11 * u, 12 * u, 12 * u));
                p.drawChord(QRectF(3 * u, 25 * u, 22 * u, 24 * u), 0, 180 * 16);
                p.drawEllipse(QRectF(25 * u, 11 * u, 12 * u, 12 * u));
                p.drawChord(QRectF(20 * u, 25 * u, 22 * u, 24 * u), 0, 180 * 16);
            } else { // headset
                // The band is an open arc and needs a pen without a fill; the two ear pads below
                // it need a fill without a pen, so both are switched over in between.
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(QColor(255, 255, 255, 235), 3 * u));
                p.drawArc(QRectF(10 * u, 9 * u, 25 * u, 26 * u), 0, 180 * 16);
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::white);
                p.drawRoundedRect(QRectF(8 * u, 21 * u, 7 * u, 11 * u), 2, 2);
                p.drawRoundedRect(QRectF(30 * u, 21 * u, 7 * u, 11 * u), 2, 2);
            }
        });
    };
    avatar("icon_online_service", 45, QColor(254, 88, 43), 2);
    avatar("icon_contacts_group", 45, QColor(80, 150, 230), 1);
    avatar("groupPublicHeader", 45, QColor(90, 190, 110), 1);
    // The contacts tab's card-holder row: a business card on orange.
    icon("icon_enterprise_card", 45, 45, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 140, 60));
        p.drawRoundedRect(QRectF(0, 0, 45, 45), 4, 4);
        // The card is painted in white over the orange tile, and its details go on top in the
        // tile's own orange, so they look cut out.
        p.setBrush(QColor(255, 255, 255, 235));
        p.drawRoundedRect(QRectF(7, 12, 31, 21), 2, 2);
        p.setBrush(QColor(255, 140, 60));
        p.drawEllipse(QRectF(11, 16, 8, 8));
        p.drawRect(QRectF(22, 17, 12, 2));
        p.drawRect(QRectF(22, 22, 9, 2));
        p.drawRect(QRectF(11, 27, 23, 2));
    });
    avatar("group_joinpublicgroup", 45, QColor(240, 160, 60), 1);
    // Group tiles: the add slot (50 x 50) and the round delete badge (30 x 30).
    for (bool highlighted : {false, true})
        icon(highlighted ? "group_participant_addHL" : "group_participant_add", 50, 50, [highlighted](QPainter &p) {
            p.setPen(QPen(highlighted ? QColor(150, 150, 150) : QColor(200, 200, 200), 1.5, Qt::DashLine));
            p.setBrush(highlighted ? QColor(235, 235, 235) : Qt::white);
            p.drawRoundedRect(QRectF(1, 1, 48, 48), 5, 5);
            // The plus comes last because plus() replaces the dashed pen that the frame needs.
            plus(p, QPointF(25, 25), 10, highlighted ? QColor(120, 120, 120) : QColor(170, 170, 170), 2.5);
        });
    icon("group_invitee_delete", 30, 30, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 50, 45));
        // The disc is 20 wide in an image of 30, which leaves a transparent margin of 5 on each
        // side.
        p.drawEllipse(QRectF(5, 5, 20, 20));
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10.5, 15), QPointF(19.5, 15));
    });
    icon("messageSendFail", 20, 20, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(235, 60, 50));
        p.drawEllipse(QRectF(1, 1, 18, 18));
        p.setBrush(Qt::white);
        // Bar and dot share the centre line x 10: the bar runs from 9 to 11 and the dot from 8.8
        // to 11.2.
        p.drawRoundedRect(QRectF(9, 4.5, 2, 7.5), 1, 1);
        p.drawEllipse(QRectF(8.8, 13.5, 2.4, 2.4));
    });
    // Bubbles 40 x 50: the arrow sits 13 to 25 points down on the avatar's side.
    for (bool sender : {true, false})
        icon(sender ? "chat_sender_bg" : "chat_receiver_bg", 40, 50, [sender](QPainter &p) {
            QPainterPath path;
            // The two bodies are mirror images in a width of 40: x becomes 40 - x, so 0.5 to 34.5
            // turns into 5.5 to 39.5. The half points keep the 1 point outline inside the image.
            const QRectF body = sender ? QRectF(0.5, 0.5, 34, 49) : QRectF(5.5, 0.5, 34, 49);
            path.addRoundedRect(body, 6, 6);
            QPainterPath arrow;
            if (sender)
                arrow.addPolygon(QPolygonF({QPointF(33, 13), QPointF(39.5, 19), QPointF(33, 25)}));
            else
                arrow.addPolygon(QPolygonF({QPointF(7, 13), QPointF(0.5, 19), QPointF(7, 25)}));
            // The arrow's base at x 33 lies inside the body, which ends at 34.5. Merging the two
            // shapes removes the inner edges; drawn one after the other, the outline would run
            // across the place where they meet.
            path = path.united(arrow);
            p.setPen(QPen(sender ? QColor(120, 190, 70) : QColor(205, 205, 205), 1));
            p.setBrush(sender ? QColor(160, 225, 100) : Qt::white);
            p.drawPath(path);
        });
    // The loudspeaker and its waves; frame i shows i waves, "full" all three.
    auto speaker = [](const QString &name, bool sender, int waves) {
        icon(name, 25, 25, [=](QPainter &p) {
            if (sender) { // waves point left, towards the bubble's text
                // Mirrors the picture: moving by 25 and flipping turns x into 25 - x. A wave whose
                // outermost point is at 20 then lies at 5.
                p.translate(25, 0);
                p.scale(-1, 1);
            }
            const QColor colour = sender ? QColor(40, 90, 20) : QColor(90, 90, 90);
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawEllipse(QRectF(3, 10.5, 4, 4));
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
            // Wave i is an arc of radius 5 * i around the dot's centre (5, 12.5), from -50 to +50
            // degrees, so it opens to the right. The third reaches x 20. With 0 waves the loop
            // does not run and only the dot is left.
            for (int i = 1; i <= waves; ++i)
                p.drawArc(QRectF(5 - 5 * i, 12.5 - 5 * i, 10 * i, 10 * i), -50 * 16, 100 * 16);
        });
    };
    speaker("chat_sender_audio_playing_full", true, 3);
    speaker("chat_receiver_audio_playing_full", false, 3);
    // Frame 3 is the same picture as the "full" one. The two name patterns differ: the sender's
    // frames have an underscore before 00, the receiver's have none.
    for (int i = 0; i < 4; ++i) {
        speaker(QString("chat_sender_audio_playing_00%1").arg(i), true, i);
        speaker(QString("chat_receiver_audio_playing00%1").arg(i), false, i);
    }
    icon("imageDownloadFail", 60, 60, [](QPainter &p) {
        p.fillRect(QRectF(0, 0, 60, 60), QColor(225, 225, 225));
        p.setPen(QPen(QColor(170, 170, 170), 2));
        p.drawRect(QRectF(14, 18, 32, 24));
        // The diagonal runs from the lower left to the upper right corner of the frame, striking
        // the picture through.
        p.drawLine(QPointF(14, 42), QPointF(46, 18));
    });
    icon("chat_video_play", 50, 50, [](QPainter &p) {
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(QColor(0, 0, 0, 110));
        p.drawEllipse(QRectF(2, 2, 46, 46));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // The triangle's centre of gravity is at about x 25.3, close to the disc's centre at 25.
        // Centring it by its outer bounds would make it look shifted to the left.
        p.drawPolygon(QPolygonF({QPointF(20, 15), QPointF(36, 25), QPointF(20, 35)}));
    });
    icon("chat_location_preview", 95, 95, [](QPainter &p) {
        // The ground is filled first, then the white streets, the yellow one over them, and the
        // pin last, since each layer covers the one before.
        p.fillRect(QRectF(0, 0, 95, 95), QColor(232, 228, 218));
        p.setPen(QPen(Qt::white, 6));
        p.drawLine(QPointF(0, 30), QPointF(95, 40));
        p.drawLine(QPointF(35, 0), QPointF(50, 95));
        p.setPen(QPen(QColor(250, 215, 120), 4));
        p.drawLine(QPointF(0, 70), QPointF(95, 60));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(235, 70, 50));
        p.drawEllipse(QRectF(40, 22, 14, 14));
        // The point starts at y 31, inside the disc that ends at 36, so disc and triangle join
        // without a gap. The tip is at (47, 46), below the disc's centre.
        p.drawPolygon(QPolygonF({QPointF(41, 31), QPointF(47, 46), QPointF(53, 31)}));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(44.5, 26.5, 5, 5));
    });
    icon("faceDelete", 36, 36, [](QPainter &p) {
        p.setPen(QPen(QColor(110, 110, 110), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // A key shape pointing to the left; the polygon closes itself from the last point to the
        // first. The two lines below form the cross inside it.
        p.drawPolygon(QPolygonF({QPointF(5, 18), QPointF(12, 10), QPointF(30, 10), QPointF(30, 26), QPointF(12, 26)}));
        p.drawLine(QPointF(16, 14), QPointF(24, 22));
        p.drawLine(QPointF(24, 14), QPointF(16, 22));
    });
}
// The card screens: the hub's row icons and search bar, the send-my-card option, the
// default avatar and the verified flag.
void cardIcons()
{
    const QColor orange(255, 128, 44);
    icon("icon_scan_orange_color", 26, 26, [&](QPainter &p) {
        p.setPen(QPen(orange, 2));
        // Three open squares stand in the corners of a code symbol, and the filled one below takes
        // the fourth corner.
        for (QPointF o : {QPointF(2, 2), QPointF(15, 2), QPointF(2, 15)})
            p.drawRect(QRectF(o, QSizeF(9, 9)));
        p.fillRect(QRectF(17, 17, 7, 7), orange);
    });
    icon("icon_camera_orange_color", 26, 26, [&](QPainter &p) {
        p.setPen(QPen(orange, 2));
        p.drawRoundedRect(QRectF(2, 7, 22, 16), 3, 3);
        p.drawRect(QRectF(8, 3, 10, 4));
        p.drawEllipse(QRectF(8.5, 10, 9, 9));
    });
    for (int join = 0; join < 2; ++join)
        icon(join ? "icon_face_to_face_join" : "icon_face_to_face", 26, 26, [&](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(orange);
            p.drawEllipse(QRectF(2, 4, 8, 8));
            p.drawEllipse(QRectF(16, 4, 8, 8));
            p.drawChord(QRectF(0, 13, 12, 14), 0, 180 * 16);
            p.drawChord(QRectF(14, 13, 12, 14), 0, 180 * 16);
            // Both pictures show the same two people; only the joining one gets the small plus
            // between their heads.
            if (join)
                plus(p, QPointF(13, 5), 3, orange, 2);
        });
    // The whole bar is one picture with its prompt text painted in, so a change of wording means
    // running this program again.
    icon("icon_search_bar", 320, 50, [](QPainter &p) {
        p.fillRect(QRectF(0, 0, 320, 50), QColor(247, 247, 247));
        p.setPen(QPen(QColor(220, 220, 220), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(10, 10, 300, 30), 6, 6);
        p.setPen(QPen(QColor(150, 150, 150), 1.5));
        p.drawEllipse(QRectF(22, 18, 11, 11));
        p.drawLine(QPointF(31, 27), QPointF(36, 32));
        QFont f;
        f.setPixelSize(13);
        p.setFont(f);
        // The text starts at x 44, clear of the magnifier, whose handle ends at 36. The literal is
        // decoded as UTF-8, so this source has to be saved in that encoding.
        p.drawText(QRectF(44, 10, 250, 30), Qt::AlignVCenter, QString::fromUtf8("搜索用户"));
    });
    for (int checked = 0; checked < 2; ++checked)
        icon(checked ? "icon_sendCard_checked" : "icon_sendCard_unchecked", 30, 30, [&](QPainter &p) {
            // One colour choice for both ring and fill: checked gives a solid orange disc,
            // unchecked a white one with a grey ring. The white tick is drawn only on the orange
            // disc, where it can be seen.
            p.setPen(QPen(checked ? QColor(254, 88, 43) : QColor(180, 180, 180), 2));
            p.setBrush(checked ? QColor(254, 88, 43) : Qt::white);
            p.drawEllipse(QRectF(4, 4, 22, 22));
            if (checked) {
                p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p.drawPolyline(QPolygonF({QPointF(9, 15), QPointF(13.5, 19.5), QPointF(21, 11)}));
            }
        });
    icon("icon_user_default", 60, 60, [](QPainter &p) {
        p.fillRect(QRectF(0, 0, 60, 60), QColor(225, 225, 225));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(20, 10, 20, 20));
        // The rectangle reaches to y 78, below the image, but half a turn uses only its part from
        // 34 to 56, so the shoulders end above the lower edge.
        p.drawChord(QRectF(8, 34, 44, 44), 0, 180 * 16);
    });
    icon("icon_verified", 17, 17, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 150, 240));
        p.drawEllipse(QRectF(0.5, 0.5, 16, 16));
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // A polyline stays open, so the three points give a tick; a polygon would join the ends
        // and make a triangle.
        p.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(7.5, 11.5), QPointF(12.5, 5.5)}));
    });
    icon("icon_add_orange", 20, 20, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(254, 88, 43));
        p.drawEllipse(QRectF(0.5, 0.5, 19, 19));
        plus(p, QPointF(10, 10), 5, Qt::white, 2);
    });
}
} // namespace

// The exhibitor pages: toolbar entries, the follow star and the booth's QR mark.
void exhibitorIcons()
{
    const QColor grey(117, 117, 117), orange(254, 88, 43);
    // The two glyphs take their colour as a parameter, so the plain and the highlighted file have
    // the same shape and differ only in grey or orange.
    const auto introduce = [](QPainter &p, const QColor &c) {
        p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(5, 3, 14, 18), 2, 2);
        // Three lines of text, at y 8, 12 and 16, inside the page that runs from 3 to 21.
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(8.5, 8 + i * 4), QPointF(15.5, 8 + i * 4));
    };
    const auto communicate = [](QPainter &p, const QColor &c) {
        p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(2, 4, 14, 10), 3, 3);
        p.drawPolyline(QPolygonF({QPointF(5, 14), QPointF(5, 18), QPointF(9, 14)}));
        // The second bubble is left open where the first one covers it, so no line of it crosses
        // the front bubble.
        p.drawPolyline(QPolygonF({QPointF(18, 8), QPointF(22, 8), QPointF(22, 17), QPointF(19, 17), QPointF(19, 20),
                                  QPointF(16, 17), QPointF(10, 17)}));
    };
    icon("icon_exhibitor_introduce", 24, 24, [&](QPainter &p) { introduce(p, grey); });
    icon("icon_exhibitor_introduce_hl", 24, 24, [&](QPainter &p) { introduce(p, orange); });
    icon("icon_exhibitor_communication", 24, 24, [&](QPainter &p) { communicate(p, grey); });
    icon("icon_exhibitor_communication_hl", 24, 24, [&](QPainter &p) { communicate(p, orange); });
    const auto star = [&](QPainter &p, const QColor &pen, const QBrush &fill) {
        QPolygonF points;
        // Ten corners, 36 degrees apart, alternate between radius 12 and 5.5, starting at the top.
        // Painter y grows downwards, so the sine is subtracted: corner 0 is (15, 4) and corner 1
        // about (11.8, 11.6).
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 5.5 : 12, a = M_PI / 2 + i * M_PI / 5;
            points << QPointF(15 + r * std::cos(a), 16 - r * std::sin(a));
        }
        p.setPen(QPen(pen, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // A brush rather than a colour, so the same code draws the empty star with NoBrush and the
        // followed one filled.
        p.setBrush(fill);
        p.drawPolygon(points);
    };
    icon("icon_follow", 30, 30, [&](QPainter &p) { star(p, grey, Qt::NoBrush); });
    icon("icon_follow_highlighted", 30, 30, [&](QPainter &p) { star(p, orange, orange); });
    icon("icon_qrcode_orange", 20, 20, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(orange);
        // Each corner mark is three squares on top of one another: orange 7 wide, white 4 wide,
        // orange 2 wide. The order matters, as each covers the middle of the one before.
        for (const QPointF corner : {QPointF(1, 1), QPointF(12, 1), QPointF(1, 12)}) {
            p.drawRect(QRectF(corner, QSizeF(7, 7)));
            p.fillRect(QRectF(corner + QPointF(1.5, 1.5), QSizeF(4, 4)), Qt::white);
            p.drawRect(QRectF(corner + QPointF(2.5, 2.5), QSizeF(2, 2)));
        }
        // A few loose squares in the free fourth corner only suggest a code; the picture holds no
        // data to scan.
        for (const QPointF dot : {QPointF(12, 12), QPointF(16, 12), QPointF(14, 15), QPointF(12, 17), QPointF(17, 17)})
            p.drawRect(QRectF(dot, QSizeF(2, 2)));
    });
    // One point wide, which is two pixels in the saved file.
    icon("icon_toolbar_line", 1, 50, [](QPainter &p) { p.fillRect(QRectF(0, 0, 1, 50), QColor(220, 220, 220)); });
}

// The finding pages, the exhibition and pavilion detail and the notices hub.
void pageArt()
{
    // The accent and grey used below are plain locals; the icons capture them by reference, which
    // is enough because icon() draws at once.
    const QColor accent(254, 88, 43), grey(134, 134, 134);
    // The find grid: a large glyph in a coloured ring each.
    const struct
    {
        const char *name;
        QColor colour;
        // Selects the case in the switch below. The value 3 has no case of its own and goes to the
        // default, so a new entry needs a new case as well.
        int glyph;
    } finders[] = {
        {"icon_exh_hall", QColor(66, 160, 240), 0},
        {"icon_exh", accent, 1},
        {"icon_exh_business", QColor(90, 190, 110), 2},
        {"icon_exh_products", QColor(150, 110, 220), 3},
    };
    for (const auto &f : finders)
        icon(f.name, 54, 54, [&](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(f.colour);
            p.drawEllipse(QRectF(1, 1, 52, 52));
            p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            switch (f.glyph) {
            case 0: // a hall with a domed roof
                // The arc is the upper half of its rectangle, from y 14 to 24, and so ends at the
                // top edge of the hall below.
                p.drawArc(QRectF(13, 14, 28, 20), 0, 180 * 16);
                p.drawRect(QRectF(14, 24, 26, 14));
                p.drawLine(QPointF(27, 28), QPointF(27, 38));
                break;
            case 1: // a flag on a stand
                p.drawLine(QPointF(18, 40), QPointF(18, 13));
                // The flag's left edge lies on the pole at x 18, so the two read as one shape.
                p.drawPolygon(QPolygonF({QPointF(18, 14), QPointF(38, 19), QPointF(18, 25)}));
                break;
            case 2: // a shop front with an awning
                p.drawRect(QRectF(15, 26, 24, 13));
                p.drawPolyline(QPolygonF({QPointF(12, 26), QPointF(16, 16), QPointF(38, 16), QPointF(42, 26)}));
                break;
            default: // a parcel
                p.drawRect(QRectF(15, 18, 24, 20));
                p.drawLine(QPointF(27, 18), QPointF(27, 38));
                p.drawLine(QPointF(15, 25), QPointF(39, 25));
                break;
            }
        });
    icon("icon_location", 30, 30, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        QPainterPath pin;
        // The outline starts at the tip (15, 28), rises along the left to the top at (15, 3) and
        // comes back along the right. The control points are mirrored about x 15: 4 and 5 on one
        // side, 26 and 25 on the other.
        pin.moveTo(15, 28);
        pin.cubicTo(4, 16, 5, 3, 15, 3);
        pin.cubicTo(25, 3, 26, 16, 15, 28);
        p.drawPath(pin);
        p.setBrush(Qt::white);
        // This form of drawEllipse takes the centre and the two radii, not a rectangle. The hole
        // is painted white, not cut out of the pin.
        p.drawEllipse(QPointF(15, 12), 4, 4);
    });
    icon("icon_exh_date", 20, 20, [&](QPainter &p) {
        p.setPen(QPen(accent, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(2, 4, 16, 14), 2, 2);
        p.drawLine(QPointF(2, 8.5), QPointF(18, 8.5));
        p.drawLine(QPointF(6, 2), QPointF(6, 6));
        p.drawLine(QPointF(14, 2), QPointF(14, 6));
    });
    icon("icon_exh_pavilion", 20, 20, [&](QPainter &p) {
        p.setPen(QPen(accent, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(2, 8), QPointF(10, 3), QPointF(18, 8)}));
        p.drawRect(QRectF(4, 8, 12, 9));
        p.drawLine(QPointF(10, 11), QPointF(10, 17));
    });
    icon("icon_exhibition_msg", 36, 36, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(QRectF(0, 0, 36, 36));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // The first point is repeated at the end because a polyline does not close itself.
        p.drawPolyline(QPolygonF({QPointF(10, 22), QPointF(10, 14), QPointF(22, 9), QPointF(22, 27), QPointF(10, 22)}));
        p.drawLine(QPointF(25, 15), QPointF(27, 15));
        p.drawLine(QPointF(25, 21), QPointF(27, 21));
    });
    icon("icon_exhibitor_msg", 36, 36, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(66, 160, 240));
        p.drawEllipse(QRectF(0, 0, 36, 36));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(10, 11, 16, 14));
        // An envelope: the flap's two lines start at the upper corners of the body and meet in the
        // middle at y 18.
        p.drawPolyline(QPolygonF({QPointF(10, 11), QPointF(18, 18), QPointF(26, 11)}));
    });
    // The find grid's four built-in pictures: a fair hall under a sky of its own colour.
    const struct
    {
        const char *file;
        QColor sky;
        // Given to save() as it stands, so the encoding does not depend on how the suffix is
        // written.
        const char *format;
    } slides[] = {
        {"01.JPG", QColor(90, 160, 230), "JPG"},
        {"02.jpg", QColor(250, 150, 80), "JPG"},
        {"03.jpg", QColor(110, 190, 140), "JPG"},
        {"04.jpg", QColor(170, 120, 210), "JPG"},
    };
    int number = 1;
    for (const auto &s : slides) {
        // These are real pixels, not points, and the names get no "@2x". RGB32 has no alpha, as
        // JPEG cannot store any.
        QImage photo(640, 365, QImage::Format_RGB32);
        QPainter p(&photo);
        p.setRenderHint(QPainter::Antialiasing);
        // The gradient runs from top to bottom and covers every pixel, which is why this image is
        // not cleared first.
        QLinearGradient sky(0, 0, 0, 365);
        sky.setColorAt(0, s.sky.lighter(140));
        sky.setColorAt(1, s.sky);
        p.fillRect(photo.rect(), sky);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 235));
        p.drawRect(QRectF(120, 190, 400, 120));
        // The roof is the upper half of its rectangle, from y 110 to 195. It overlaps the hall,
        // which begins at 190, so no sky shows between them.
        p.drawChord(QRectF(120, 110, 400, 170), 0, 180 * 16);
        p.setBrush(s.sky.darker(130));
        // Five doors of 36, one every 76, from x 150 to 490. The hall runs from 120 to 520, so 30
        // are left on each side.
        for (int k = 0; k < 5; ++k)
            p.drawRect(QRectF(150 + k * 76, 235, 36, 75));
        p.setPen(QColor(255, 255, 255));
        QFont font;
        font.setPixelSize(56);
        font.setBold(true);
        p.setFont(font);
        // The number goes up with each picture, so the slides can be told apart by 1 to 4.
        p.drawText(QRectF(20, 16, 120, 70), Qt::AlignLeft | Qt::AlignVCenter, QString::number(number++));
        p.end();
        // The folder is there already, since the icon() calls above created it. 88 is the JPEG
        // quality out of 100.
        photo.save(g_root + "/" + s.file, s.format, 88);
    }
}

// The chat input: toolbar buttons, the more panel's buttons, the level pictures of the
// recording overlay, the chat screen's bar buttons and the new-message sound.
void chatInputArt()
{
    const QColor line(120, 120, 120), accent(254, 88, 43);
    // Draws the ring and leaves its pen and empty brush set for the glyph. The glyphs therefore
    // need no colour of their own, and one shape serves both the normal and the selected button.
    auto round = [&](const QString &name, const QColor &colour, const std::function<void(QPainter &)> &glyph) {
        icon(name, 36, 36, [=](QPainter &p) {
            p.setPen(QPen(colour, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(3, 3, 30, 30));
            glyph(p);
        });
    };
    auto mic = [](QPainter &p) {
        p.drawRoundedRect(QRectF(14, 9, 8, 13), 4, 4);
        // Starting at 180 degrees and turning by 180 gives the lower half: the holder under the
        // microphone. Its lowest point is at y 26, where the stem begins.
        p.drawArc(QRectF(11, 13, 14, 13), 180 * 16, 180 * 16);
        p.drawLine(QPointF(18, 26), QPointF(18, 29));
    };
    auto keyboard = [](QPainter &p) {
        p.drawRoundedRect(QRectF(9, 12, 18, 12), 2, 2);
        // Four keys at x 12.5, 16.2, 19.9 and 23.6. A point is as large as the pen is wide, here
        // 1.5.
        for (int i = 0; i < 4; ++i)
            p.drawPoint(QPointF(12.5 + i * 3.7, 16));
        p.drawLine(QPointF(13, 20.5), QPointF(23, 20.5));
    };
    auto face = [](QPainter &p) {
        p.drawEllipse(QRectF(13, 14, 2, 2));
        p.drawEllipse(QRectF(21, 14, 2, 2));
        // From 200 degrees over 140 degrees, which passes the lowest point at 270, so the mouth
        // smiles.
        p.drawArc(QRectF(12, 15, 12, 9), 200 * 16, 140 * 16);
    };
    auto more = [](QPainter &p) {
        p.drawLine(QPointF(18, 11), QPointF(18, 25));
        p.drawLine(QPointF(11, 18), QPointF(25, 18));
    };
    round("chatBar_record", line, mic);
    round("chatBar_keyboard", line, keyboard);
    round("chatBar_face", line, face);
    round("chatBar_faceSelected", accent, face);
    round("chatBar_more", line, more);
    round("chatBar_moreSelected", accent, more);
    icon("messageToolbarBg", 20, 46, [](QPainter &p) {
        p.fillRect(QRectF(0, 0, 20, 46), QColor(245, 245, 245));
        p.setPen(QColor(210, 210, 210));
        // A pen 1 wide along y 0.5 covers exactly the first point of height, which is two full
        // rows of pixels. Along y 0 half of it would fall outside.
        p.drawLine(QPointF(0, 0.5), QPointF(20, 0.5));
    });
    // The position in this list is the k of the switch below, so names and cases have to stay in
    // the same order.
    const char *const kinds[] = {"photo", "location", "camera", "audioCall", "videoCall"};
    for (int k = 0; k < 5; ++k) {
        for (int selected = 0; selected < 2; ++selected) {
            // Gives names such as chatBar_colorMore_photo and chatBar_colorMore_photoSelected.
            // Only the tile's fill differs between the two.
            const QString name = QString("chatBar_colorMore_%1%2").arg(kinds[k]).arg(selected ? "Selected" : "");
            icon(name, 50, 50, [=](QPainter &p) {
                p.setPen(QPen(QColor(200, 200, 200), 1));
                p.setBrush(selected ? QColor(225, 225, 225) : Qt::white);
                p.drawRoundedRect(QRectF(0.5, 0.5, 49, 49), 8, 8);
                p.setPen(QPen(QColor(110, 110, 110), 2));
                p.setBrush(Qt::NoBrush);
                switch (k) {
                case 0:
                    p.drawRect(QRectF(12, 15, 26, 20));
                    p.drawPolyline(QPolygonF({QPointF(14, 33), QPointF(22, 25), QPointF(28, 30), QPointF(36, 22)}));
                    break;
                case 1:
                    p.drawEllipse(QRectF(18, 12, 14, 14));
                    p.drawPolyline(QPolygonF({QPointF(19, 23), QPointF(25, 38), QPointF(31, 23)}));
                    break;
                case 2:
                    p.drawRoundedRect(QRectF(11, 17, 28, 19), 3, 3);
                    p.drawEllipse(QRectF(19, 20, 12, 12));
                    p.drawRect(QRectF(19, 13, 12, 4));
                    break;
                case 3:
                    p.drawArc(QRectF(14, 13, 22, 24), 200 * 16, 140 * 16);
                    p.drawRoundedRect(QRectF(13, 26, 6, 9), 2, 2);
                    p.drawRoundedRect(QRectF(31, 26, 6, 9), 2, 2);
                    break;
                default:
                    p.drawRoundedRect(QRectF(10, 17, 22, 16), 3, 3);
                    p.drawPolygon(QPolygonF({QPointF(32, 22), QPointF(40, 18), QPointF(40, 32), QPointF(32, 28)}));
                    break;
                }
            });
        }
    }
    for (int level = 1; level <= 20; ++level) {
        // The level is padded to three digits, so the names run from VoiceSearchFeedback001 to
        // VoiceSearchFeedback020.
        icon(QString("VoiceSearchFeedback%1").arg(level, 3, 10, QChar('0')), 120, 130, [=](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(28, 18, 26, 50), 13, 13);
            p.setPen(QPen(Qt::white, 4));
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(20, 36, 42, 44), 180 * 16, 180 * 16);
            p.drawLine(QPointF(41, 80), QPointF(41, 96));
            // Seven bars light up from the bottom in twenty steps: the topmost lit bar grows
            // from the left, so every level shows more than the one before.
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            // Dividing by 20.0 keeps the fraction. Level 1 gives 0.35, level 10 gives 3.5 and
            // level 20 gives all 7.
            const double lit = level * 7 / 20.0;
            // At 3.5 the bars 0 to 2 are full and bar 3 is half of its 23, so 11.5 wide. Full
            // widths grow from 14 to 32 and the top bar lies at y 28, which stays inside the 120 x
            // 130 picture.
            for (int bar = 0; bar < 7 && bar < lit; ++bar)
                p.drawRect(QRectF(72, 88 - bar * 10, (14 + bar * 3) * std::min(1.0, lit - bar), 5));
        });
    }
    icon("delete", 22, 22, [](QPainter &p) {
        // White on a transparent ground, so this icon only shows on a coloured bar.
        p.setPen(QPen(Qt::white, 1.8));
        p.drawRect(QRectF(6, 7, 10, 12));
        p.drawLine(QPointF(4, 6), QPointF(18, 6));
        p.drawLine(QPointF(9, 4), QPointF(13, 4));
        p.drawLine(QPointF(9.5, 10), QPointF(9.5, 16));
        p.drawLine(QPointF(12.5, 10), QPointF(12.5, 16));
    });
    icon("group_detail", 22, 22, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(3, 5, 6, 6));
        p.drawEllipse(QRectF(13, 5, 6, 6));
        // Two half discs under the two heads; each is the upper half of a 10 x 10 rectangle, from
        // y 12 to 17.
        p.drawChord(QRectF(1, 12, 10, 10), 0, 180 * 16);
        p.drawChord(QRectF(11, 12, 10, 10), 0, 180 * 16);
    });
    wav("music.bundle/in.wav", 880, 1320, 160);
}

// The call screen: its background, the mute and hands-free buttons (plain and selected)
// and the ring tone, two short rings of 440 and 480 Hz together.
void callArt()
{
    icon("callBg", 320, 568, [](QPainter &p) {
        // The gradient is as long as the picture is high, so it goes from the lighter blue at the
        // top to the darker one at the bottom without a flat part.
        QLinearGradient g(0, 0, 0, 568);
        g.setColorAt(0, QColor(38, 52, 74));
        g.setColorAt(1, QColor(14, 20, 30));
        p.fillRect(QRectF(0, 0, 320, 568), g);
    });
    auto roundButton = [](const QString &name, bool selected, const std::function<void(QPainter &, const QColor &)> &glyph) {
        icon(name, 40, 40, [=](QPainter &p) {
            p.setPen(QPen(Qt::white, 1.5));
            // A selected button swaps its colours: the disc is filled with white and the glyph
            // turns dark, as a white one would vanish. The plain one keeps a transparent centre.
            p.setBrush(selected ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
            p.drawEllipse(QRectF(1, 1, 38, 38));
            glyph(p, selected ? QColor(38, 52, 74) : Qt::white);
        });
    };
    const auto microphone = [](QPainter &p, const QColor &c) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(16, 9, 8, 14), 4, 4);
        p.setPen(QPen(c, 1.8));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(12, 13, 16, 14), 180 * 16, 180 * 16);
        p.drawLine(QPointF(20, 27), QPointF(20, 31));
        // The stroke across the microphone is part of both pictures; the state shows only in the
        // colours.
        p.drawLine(QPointF(10, 30), QPointF(30, 10));
    };
    const auto loudspeaker = [](QPainter &p, const QColor &c) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPolygon(QPolygonF({QPointF(10, 16), QPointF(15, 16), QPointF(21, 11), QPointF(21, 29), QPointF(15, 24),
                                 QPointF(10, 24)}));
        p.setPen(QPen(c, 1.8));
        p.setBrush(Qt::NoBrush);
        // Two arcs from -60 to +60 degrees open to the right, away from the loudspeaker. The first
        // reaches x 26 and the second 32.
        p.drawArc(QRectF(18, 14, 8, 12), -60 * 16, 120 * 16);
        p.drawArc(QRectF(18, 10, 14, 20), -60 * 16, 120 * 16);
    };
    roundButton("call_silence", false, microphone);
    roundButton("call_silence_h", true, microphone);
    roundButton("call_out", false, loudspeaker);
    roundButton("call_out_h", true, loudspeaker);

    const int rate = 22050;
    QByteArray pcm;
    // As many samples as the rate, so exactly one second.
    for (int i = 0; i < rate; ++i) { // one second: ring 0.4 s, pause 0.2 s, ring 0.4 s
        const double t = double(i) / rate;
        const bool on = t < 0.4 || (t >= 0.6 && t < 1.0);
        // Time since the present ring began. During the pause the value is negative, but there the
        // loudness is set to 0 without looking at it.
        const double local = t < 0.4 ? t : t - 0.6;
        // Each ring rises and falls over 20 ms so that it does not click. At 0.01 s the factor is
        // 0.5, at 0.2 s it is held at 1, and at 0.39 s it is 0.5 again.
        const double env = on ? std::min(1.0, std::min(local, 0.4 - local) / 0.02) : 0;
        // Two sines of 5000 add up to 10000 at most, which fits into 16 bits.
        const qint16 s = qint16(5000 * env * (std::sin(2 * M_PI * 440 * t) + std::sin(2 * M_PI * 480 * t)));
        pcm.append(char(s & 0xff)).append(char((s >> 8) & 0xff));
    }
    writeWav("music.bundle/callRing.wav", pcm, rate);
}

// The post composer's attachment bar (camera, album), a tile's delete mark and video
// flag; the "me" tab's menu rows; the scanner's line; the sex marks of one's own details.
void composerAndMenuArt()
{
    const QColor grey(110, 110, 110), accent(254, 88, 43);
    icon("icon_cemera_photos_pick", 35, 30, [&](QPainter &p) {
        p.setPen(QPen(grey, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(5, 8, 25, 17), 3, 3);
        p.drawPolyline(QPolygonF({QPointF(12, 8), QPointF(14, 4.5), QPointF(21, 4.5), QPointF(23, 8)}));
        p.drawEllipse(QPointF(17.5, 16.5), 5, 5);
    });
    icon("icon_pictures_pick", 35, 30, [&](QPainter &p) {
        p.setPen(QPen(grey, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(9, 4, 21, 17));
        // The front picture is filled with white so that it hides the part of the back one it
        // covers; with an empty brush both frames would show through each other.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5, 8, 21, 17));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(7, 23), QPointF(13, 16), QPointF(17, 20), QPointF(20, 17), QPointF(24, 23)}));
        p.drawEllipse(QPointF(20, 12.5), 1.8, 1.8);
    });
    icon("icon_delete_media", 15, 15, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 50, 45));
        p.drawEllipse(QRectF(0.5, 0.5, 14, 14));
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        // The two strokes cross at (7.5, 7.5), the centre of the disc.
        p.drawLine(QPointF(4.8, 4.8), QPointF(10.2, 10.2));
        p.drawLine(QPointF(10.2, 4.8), QPointF(4.8, 10.2));
    });
    icon("icon_video", 20, 10, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(1, 1.5, 12, 7), 1.5, 1.5);
        // The lens starts at x 13, exactly where the camera body ends.
        p.drawPolygon(QPolygonF({QPointF(13, 5), QPointF(19, 1.5), QPointF(19, 8.5)}));
    });
    // Menu rows, 24 x 24 like "icon_my_tickets": an orange outline glyph each.
    auto row = [&](const QString &name, const std::function<void(QPainter &)> &glyph) {
        icon(name, 24, 24, [=](QPainter &p) {
            p.setPen(QPen(accent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            glyph(p);
        });
    };
    row("icon_followed_exhibition", [](QPainter &p) {
        QPolygonF star;
        // Ten corners 36 degrees apart, radius 9 for the points and 4 for the notches. The centre
        // is at y 13, not 12, so the top point lies at 4.
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 4 : 9, a = M_PI / 2 + i * M_PI / 5;
            star << QPointF(12 + r * std::cos(a), 13 - r * std::sin(a));
        }
        p.drawPolygon(star);
    });
    row("icon_notify", [](QPainter &p) {
        QPainterPath bell;
        bell.moveTo(5, 18);
        bell.lineTo(7, 15);
        bell.lineTo(7, 10);
        // The dome is one curve from (7, 10) to (17, 10). Its control points at y 3.5 pull it up
        // only to about y 5.1, as a curve does not reach its control points.
        bell.cubicTo(7, 3.5, 17, 3.5, 17, 10);
        bell.lineTo(17, 15);
        bell.lineTo(19, 18);
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawLine(QPointF(10, 21), QPointF(14, 21));
    });
    row("icon_setting", [](QPainter &p) {
        // Eight teeth at steps of 45 degrees, each from radius 7 to 10. The ring of radius 6.5
        // drawn next touches their inner ends, as its line is 2 wide.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(12 + 7 * std::cos(a), 12 + 7 * std::sin(a)), QPointF(12 + 10 * std::cos(a), 12 + 10 * std::sin(a)));
        }
        p.drawEllipse(QPointF(12, 12), 6.5, 6.5);
        p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
    });
    row("icon_about", [](QPainter &p) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 11), QPointF(12, 17));
        // The dot of the letter i. It shows as a round spot 2 wide only because the pen has round
        // caps.
        p.drawPoint(QPointF(12, 7.5));
    });
    // The scanner's moving line: orange, fading out towards both ends.
    icon("line", 220, 2, [](QPainter &p) {
        QLinearGradient fade(0, 0, 220, 0);
        // All three stops have the same red, green and blue; only the alpha changes, from 0 to
        // full and back.
        fade.setColorAt(0, QColor(255, 87, 26, 0));
        fade.setColorAt(0.5, QColor(255, 87, 26));
        fade.setColorAt(1, QColor(255, 87, 26, 0));
        p.fillRect(QRectF(0, 0, 220, 2), fade);
    });
    // Sex marks, 20 x 20: Venus in pink, Mars in blue.
    icon("icon_sex_female", 20, 20, [](QPainter &p) {
        p.setPen(QPen(QColor(240, 100, 150), 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(QPointF(10, 7.5), 5, 5);
        p.drawLine(QPointF(10, 12.5), QPointF(10, 19));
        p.drawLine(QPointF(7, 16), QPointF(13, 16));
    });
    icon("icon_sex_male", 20, 20, [](QPainter &p) {
        p.setPen(QPen(QColor(70, 140, 230), 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(QPointF(8, 12), 5, 5);
        // Starts on the edge of the circle at 45 degrees: 8 + 5 x 0.707 is about 11.5, and 12 -
        // 3.5 is 8.5. The two lines after it form the arrow head at (18, 2).
        p.drawLine(QPointF(11.5, 8.5), QPointF(18, 2));
        p.drawLine(QPointF(13, 2), QPointF(18, 2));
        p.drawLine(QPointF(18, 2), QPointF(18, 7));
    });
}

int main(int argc, char **argv)
{
    // Qt picks its platform in the application's constructor, so this has to be set before it.
    // With "offscreen" the program runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Needed although no window is opened: drawing text on an image uses the font system, which
    // exists only with a QGuiApplication.
    QGuiApplication app(argc, argv);
    // Without an argument the files go into the current folder.
    g_root = argc > 1 ? argv[1] : ".";
    const QColor orange(234, 103, 7), grey(117, 117, 117);

    icon("icon_main_add", 48, 39, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(254, 88, 43));
        p.drawRoundedRect(QRectF(2, 2, 44, 35), 8, 8);
        // The centre (24, 19.5) is the middle of the rounded box, which runs from 2 to 46 and from
        // 2 to 37.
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
    // One flat colour, so the picture can be stretched to any width without changing its look.
    icon("icon_navbar_background", 32, 64, [](QPainter &p) { p.fillRect(QRectF(0, 0, 32, 64), QColor(254, 88, 43)); });
    const char *tabs[] = {"01", "02", "03", "04"};
    const int kinds[] = {1, 2, 3, 4};
    // Writes eight files: for each tab number a grey icon_tabbar_ and an orange icon_tabbar_hl_
    // picture of the same shape.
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
        // The origin is moved to the middle of the image before turning, so the turn is about the
        // centre. The plus becomes a cross from about (5.6, 5.6) to (18.4, 18.4).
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
            // Only the left button draws the line on its right edge, so the two side by side are
            // parted by one line, not two.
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
        // The front bubble is partly transparent, with an alpha of 170 out of 255, so the grey one
        // shows through where they overlap.
        p.setBrush(QColor(254, 88, 43, 170));
        p.drawRoundedRect(QRectF(58, 44, 82, 52), 12, 12);
        p.drawPolygon(QPolygonF({QPointF(118, 92), QPointF(126, 112), QPointF(104, 94)}));
        p.setBrush(Qt::white);
        // Dots at x 80, 99 and 118; the middle one lies on the bubble's centre, 58 + 82 / 2 = 99.
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(80 + i * 19, 70), 5, 5);
    });
    // The two lists belong together by position: white for the plain icon, orange for the
    // highlighted one, grey for the disabled one.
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
            // The circles are centred on the ticket's upper and lower edge, at y 4 and 116, so
            // cutting them out leaves half round notches where stub and ticket meet.
            notches.addEllipse(QPointF(100, 4), 8, 8);
            notches.addEllipse(QPointF(100, 116), 8, 8);
            ticket = ticket.subtracted(notches);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawPath(ticket);
            // The stub is a plain rectangle; clipping it to the ticket gives it the rounded left
            // corners and the notches. The clip is removed afterwards, so it does not affect the
            // lines.
            p.setClipPath(ticket);
            p.setBrush(stub);
            p.drawRect(QRectF(0, 0, 100, 120));
            p.setClipping(false);
            p.setPen(QPen(QColor(220, 220, 220), 1, Qt::DashLine));
            // The dashed line runs from y 14 to 106, between the notches, which end at 12 and
            // begin again at 108.
            p.drawLine(QPointF(100, 14), QPointF(100, 106));
            p.setPen(QPen(Qt::white, 3));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(30, 40, 40, 40), 4, 4);
            p.drawLine(QPointF(38, 60), QPointF(62, 60));
        });
        icon("icon_ticket_detail_" + suffix, 296, able ? 270 : 72, [&](QPainter &p) {
            // Has to be the same height as the one given to icon() above, since the strip along
            // the lower edge is placed from it.
            const double h = able ? 270 : 72;
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(0, 0, 296, h), 10, 10);
            p.setBrush(stub);
            p.drawRect(QRectF(0, h - 6, 296, 6));
            p.setBrush(QColor(247, 247, 247));
            // Half discs on both sides at y 64, painted in light grey over the card. They are not
            // transparent, unlike the notches of the list picture.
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
    // The exhibition hub's function grid: a coloured disc with a white glyph each.
    const struct
    {
        const char *name;
        QColor colour;
        // Selects the case in the switch below; 7 falls to the default. An entry with a new number
        // needs a case of its own.
        int glyph;
    } scene[] = {
        {"icon_scene_brief", QColor(66, 160, 240), 0},    {"icon_scene_invest", QColor(250, 160, 40), 1},
        {"icon_scene_exhibitor", QColor(254, 88, 43), 2}, {"icon_scene_road", QColor(90, 190, 110), 3},
        {"icon_scene_position", QColor(150, 110, 220), 4}, {"icon_scene_meetingbbs", QColor(240, 90, 120), 5},
        {"icon_scene_news", QColor(40, 180, 190), 6},     {"icon_scene_notification", QColor(240, 190, 40), 7},
    };
    for (const auto &entry : scene)
        icon(entry.name, 40, 40, [&](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(entry.colour);
            p.drawEllipse(QRectF(1, 1, 38, 38));
            p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            switch (entry.glyph) {
            case 0: // a page of text
                p.drawRect(QRectF(13, 10, 14, 20));
                // Three text lines on the page, which runs from y 10 to 30.
                for (int y : {15, 20, 25})
                    p.drawLine(QPointF(16, y), QPointF(24, y));
                break;
            case 1: // a coin
                p.drawEllipse(QRectF(11, 11, 18, 18));
                p.drawLine(QPointF(20, 14), QPointF(20, 26));
                break;
            case 2: // a stand with an awning
                p.drawRect(QRectF(11, 19, 18, 11));
                p.drawPolyline(QPolygonF({QPointF(9, 19), QPointF(13, 12), QPointF(27, 12), QPointF(31, 19)}));
                break;
            case 3: // a winding road to a pin
                p.drawPolyline(QPolygonF({QPointF(11, 30), QPointF(20, 24), QPointF(14, 18), QPointF(24, 14)}));
                p.drawEllipse(QRectF(23, 9, 7, 7));
                break;
            case 4: // a floor grid
                p.drawRect(QRectF(11, 11, 18, 18));
                p.drawLine(QPointF(20, 11), QPointF(20, 29));
                p.drawLine(QPointF(11, 20), QPointF(29, 20));
                break;
            case 5: // two speech bubbles
                p.drawRoundedRect(QRectF(9, 11, 15, 10), 3, 3);
                p.drawRoundedRect(QRectF(16, 18, 15, 10), 3, 3);
                break;
            case 6: // a newspaper
                p.drawRect(QRectF(10, 12, 20, 16));
                p.drawRect(QRectF(13, 15, 6, 5));
                p.drawLine(QPointF(22, 16), QPointF(27, 16));
                p.drawLine(QPointF(13, 24), QPointF(27, 24));
                break;
            default: // a bell
                // The last point repeats the first, so the polyline closes along the bell's lower
                // edge.
                p.drawPolyline(QPolygonF({QPointF(12, 26), QPointF(14, 22), QPointF(14, 17), QPointF(20, 11),
                                          QPointF(26, 17), QPointF(26, 22), QPointF(28, 26), QPointF(12, 26)}));
                p.drawLine(QPointF(18, 29), QPointF(22, 29));
                break;
            }
        });
    {
        // The followed exhibitor's stand-in logo, a photo-like JPEG.
        QImage photo(88, 88, QImage::Format_RGB32);
        QPainter p(&photo);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, 88);
        sky.setColorAt(0, QColor(250, 214, 190));
        sky.setColorAt(1, QColor(254, 88, 43));
        // Covers the whole image, which would otherwise hold undefined pixels.
        p.fillRect(photo.rect(), sky);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 230));
        p.drawRect(QRectF(18, 40, 52, 34));
        p.drawPolygon(QPolygonF({QPointF(12, 42), QPointF(44, 18), QPointF(76, 42)}));
        // Ends the painting before the image is saved, as icon() does for its pictures.
        p.end();
        photo.save(g_root + "/1-1.jpg", "JPG", 90);
    }
    // The forum: counters, bar buttons, the followed row and the picture placeholder.
    const QColor forumGrey(134, 134, 134), forumRed(240, 70, 60);
    icon("time", 20, 20, [&](QPainter &p) {
        p.setPen(QPen(forumGrey, 1.4, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(QRectF(3, 3, 14, 14));
        p.drawLine(QPointF(10, 10), QPointF(10, 6));
        p.drawLine(QPointF(10, 10), QPointF(13, 12));
    });
    icon("icon_forum_reply", 20, 20, [&](QPainter &p) {
        p.setPen(QPen(forumGrey, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawRoundedRect(QRectF(2.5, 3.5, 15, 10), 3, 3);
        p.drawPolyline(QPolygonF({QPointF(6, 13.5), QPointF(5, 17), QPointF(9.5, 13.5)}));
    });
    icon("icon_forum_look", 20, 20, [&](QPainter &p) {
        p.setPen(QPen(forumGrey, 1.4));
        QPainterPath eye;
        eye.moveTo(2, 10);
        // The curve only goes halfway to its control point: with ends at y 10 and control at 2 the
        // lid reaches y 6, and the lower one reaches 14. The pupil of radius 2.5 fits between
        // them.
        eye.quadTo(10, 2, 18, 10);
        eye.quadTo(10, 18, 2, 10);
        p.drawPath(eye);
        p.setBrush(forumGrey);
        p.drawEllipse(QPointF(10, 10), 2.5, 2.5);
    });
    auto heart = [](QPainter &p, const QColor &pen, const QBrush &fill) {
        QPainterPath path;
        // Four curves from the lower tip (10, 17), over the left half to the notch at (10, 7), and
        // back over the right. The points are mirrored about x 10, so a change on one side needs
        // the same change on the other.
        path.moveTo(10, 17);
        path.cubicTo(1, 11, 2, 3, 7, 4);
        path.cubicTo(9, 4.5, 10, 6, 10, 7);
        path.cubicTo(10, 6, 11, 4.5, 13, 4);
        path.cubicTo(18, 3, 19, 11, 10, 17);
        p.setPen(QPen(pen, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(fill);
        p.drawPath(path);
    };
    icon("icon_forum_unlike", 20, 20, [&](QPainter &p) { heart(p, forumGrey, Qt::NoBrush); });
    // The same outline as the empty heart, so switching between the two icons does not move the
    // shape.
    icon("icon_forum_liked", 20, 20, [&](QPainter &p) { heart(p, forumRed, forumRed); });
    icon("icon_forum_more", 30, 30, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // Dots at x 8, 15 and 22, evenly around the centre of the 30 point icon.
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(8 + i * 7, 15), 2.2, 2.2);
    });
    icon("icon_forum_create", 30, 30, [](QPainter &p) {
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The box is left open at its upper right corner, where the pen stroke drawn next comes
        // in.
        p.drawPolyline(QPolygonF({QPointF(14, 7), QPointF(7, 7), QPointF(7, 23), QPointF(23, 23), QPointF(23, 16)}));
        p.drawLine(QPointF(13, 17), QPointF(23, 7));
    });
    icon("icon_forum_down_tri", 10, 10, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 90, 90));
        p.drawPolygon(QPolygonF({QPointF(1, 3), QPointF(9, 3), QPointF(5, 8)}));
    });
    icon("icon_my_follow", 50, 50, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(254, 88, 43));
        p.drawRoundedRect(QRectF(0, 0, 50, 50), 10, 10);
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Outer radius 16 and inner radius 7 around (25, 27). The centre lies a little below
            // the middle because a star reaches further up than down: its top is at y 11 and its
            // lowest points are at about 40.
            const double r = i % 2 ? 7 : 16, a = M_PI / 2 + i * M_PI / 5;
            star << QPointF(25 + r * std::cos(a), 27 - r * std::sin(a));
        }
        p.setBrush(Qt::white);
        p.drawPolygon(star);
    });
    icon("icon_attachment_jpg_png_jpeg_bmp01", 90, 80, [](QPainter &p) {
        p.fillRect(QRectF(0, 0, 90, 80), QColor(238, 238, 238));
        p.setPen(QPen(QColor(190, 190, 190), 2));
        p.drawRect(QRectF(27, 24, 36, 28));
        p.drawEllipse(QRectF(33, 29, 7, 7));
        p.drawPolyline(QPolygonF({QPointF(29, 50), QPointF(41, 39), QPointF(49, 45), QPointF(54, 41), QPointF(61, 50)}));
    });
    cardIcons();
    wav("music.bundle/composer_open.wav", 660, 990, 120);
    wav("music.bundle/composer_close.wav", 880, 550, 120);
    chatArt();
    chatInputArt();
    callArt();
    // IM avatars: a grey head and shoulders, square for lists, round-cornered for profiles.
    const auto person = [](QPainter &p, double size, const QColor &back) {
        p.setPen(Qt::NoPen);
        p.setBrush(back);
        p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.12, size * 0.12);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(size * 0.34, size * 0.18, size * 0.32, size * 0.32));
        p.drawChord(QRectF(size * 0.18, size * 0.56, size * 0.64, size * 0.64), 0, 180 * 16);
    };
    icon("chatListCellHead", 42, 42, [&](QPainter &p) { person(p, 42, QColor(190, 200, 210)); });
    icon("back", 22, 22, [](QPainter &p) {
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(14, 3), QPointF(6, 11), QPointF(14, 19)}));
    });
    // The drawing groups share nothing but g_root, so they do not depend on each other's order.
    exhibitorIcons();
    pageArt();
    composerAndMenuArt();
    return 0;
}
