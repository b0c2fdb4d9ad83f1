#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QVariantMap>

#include <optional>

#include "core/net/HttpTypes.h"

// The six kinds of the relation list: what each asks the back end for and how a reply
// becomes rows that know the screen they open.
namespace RelationListKinds {
enum Kind { Pavilions = 0, Exhibitions = 1, Exhibitors = 2, Products = 3, Booths = 4, FollowedExhibitors = 5 };
inline constexpr int kPageSize = 5;

bool isKnown(int kind);
// "展馆", "展会", "展商", "展品", "展商列表", "关注的展商"; empty for other kinds.
QString title(int kind);
int rowHeight(int kind);
// Whether the kind's rows come one page at a time (all but the followed exhibitors).
bool isPaged(int kind);

// The form of one page (from 1) of a kind.
HttpParams requestParams(int kind, int page, const QString &keyword, int exhibitionId, int exhType);
// Sends the kind's request with the form.
void send(int kind, const HttpParams &params, HttpSuccess success, HttpFailure failure);

// One row as the list shows it and what a tap on it opens.
struct Row
{
    QString title;
    QString subtitle;
    QString subtitle01;
    QString picture; // absolute address
    QString screen;
    QVariantMap properties;
};

// The rows of a reply and the total the reply names (none for the followed exhibitors,
// which come in one reply).
struct Page
{
    QList<Row> rows;
    std::optional<qint64> total;
};
Page rowsOfReply(int kind, const QJsonObject &reply, const QTimeZone &zone = QTimeZone::systemTimeZone());
} // namespace RelationListKinds
