/*
 * Turns the back end's button ids into titled entries and lays them out in square cells, four to a
 * row. An entry's place in the returned list, not its id, is the index its cell frame takes, so a
 * skipped id leaves no gap.
 */
#include "services/SceneGrid.h"

#include <algorithm>

#include <QJsonValue>

QList<SceneGrid::Entry> SceneGrid::entries(const QJsonArray &btns)
{
    static const struct
    {
        const char *title;
        const char *icon;
    } table[] = {
        {"展会介绍", "icon_scene_brief"},   {"招商信息", "icon_scene_invest"},    {"展商展品", "icon_scene_exhibitor"},
        {"路线", "icon_scene_road"},        {"展位布局", "icon_scene_position"},  {"同期活动", "icon_scene_meetingbbs"},
        {"资讯", "icon_scene_news"},        {"通知", "icon_scene_notification"},
    };
    QList<Entry> out;
    for (const QJsonValue &value : btns) {
        bool ok = value.isDouble();
        const int id = ok ? value.toInt() : value.toString().trimmed().toInt(&ok);
        // This check keeps table[id - 1] inside its eight rows: id 8 reads the last one.
        if (!ok || id < Brief || id > Notices)
            continue;
        out << Entry{id, QString::fromUtf8(table[id - 1].title), QString::fromLatin1(table[id - 1].icon)};
    }
    return out;
}

QRect SceneGrid::cellFrame(int k, int W)
{
    const int side = W / 4;
    return QRect((k % 4) * side, (k / 4) * side, side, side);
}

int SceneGrid::panelHeight(int count, int W)
{
    // Five entries at W = 320 give 2 rows and a height of 2 × 80 + 20 = 180.
    const int rows = std::max(1, (count + 3) / 4);
    return rows * (W / 4) + 20;
}
