#pragma once

#include <QString>
#include <QTimeZone>

#include "core/net/HttpTypes.h"

// The kinds of notice the back end publishes: what each is called, where its pages come
// from and where one notice is shown.
namespace NoticeKinds {
enum Kind { Exhibition = 0, Exhibitor = 1, Platform = 2 };
inline constexpr int kPageSize = 10;

// "展会消息", "展商通知", "朗汇消息"; empty for other kinds.
QString title(int kind);
// Whether the back end has a list of the kind (the platform's messages have none yet).
bool hasList(int kind);
// Sends the request of one page (from 1) of a kind that has a list.
void send(int kind, int page, HttpSuccess success, HttpFailure failure);
// The back-end page of one notice; empty for a kind without pages.
QString pageUrl(int kind, int noticeId);
// "yyyy/MM/dd HH:mm" of a time in milliseconds, whole seconds, in the zone.
QString timeText(qint64 ms, const QTimeZone &zone = QTimeZone::systemTimeZone());
} // namespace NoticeKinds
