#include "shell/ShellTexts.h"

#include <QHash>

#include "platform/widgets/StringTable.h"

namespace {
const QHash<QString, QString> &fallbacks()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("ok"), QStringLiteral("确定")},
        {QStringLiteral("prompt"), QStringLiteral("提示")},
        {QStringLiteral("error"), QStringLiteral("错误")},
        {QStringLiteral("open"), QStringLiteral("打开")},
        {QStringLiteral("logout"), QStringLiteral("退出登录")},
        {QStringLiteral("title.conversation"), QStringLiteral("消息")},
        {QStringLiteral("title.addressbook"), QStringLiteral("通讯录")},
        {QStringLiteral("title.profile.me"), QStringLiteral("我")},
        {QStringLiteral("title.service"), QStringLiteral("服务")},
        {QStringLiteral("receiveMessage"), QStringLiteral("您有一条新消息")},
        {QStringLiteral("message.image"), QStringLiteral("[图片]")},
        {QStringLiteral("message.video"), QStringLiteral("[视频]")},
        {QStringLiteral("message.location"), QStringLiteral("[位置]")},
        {QStringLiteral("message.voice"), QStringLiteral("[语音]")},
        {QStringLiteral("friend.somebodyAddWithName"), QStringLiteral("%1 请求添加您为好友")},
        {QStringLiteral("friend.beRefusedToAdd"), QStringLiteral("%1 拒绝了您的好友请求")},
        {QStringLiteral("group.agreedAndJoined"), QStringLiteral("已加入群组 %1")},
        {QStringLiteral("group.beKicked"), QStringLiteral("您已被移出群组 %1")},
        {QStringLiteral("group.beRefusedToJoin"), QStringLiteral("加入群组 %1 的申请被拒绝")},
        {QStringLiteral("group.applyJoinWithName"), QStringLiteral("%1 申请加入群组 %2:%3")},
        {QStringLiteral("group.applyJoin"), QStringLiteral("%1 申请加入群组 %2")},
        {QStringLiteral("group.sendApplyFail"), QStringLiteral("%1 处理失败:%2")},
        {QStringLiteral("chatroom.somebodyInvite"), QStringLiteral("%1 邀请您加入聊天室 %2")},
        {QStringLiteral("reconnection.retry"), QStringLiteral("登录失败,您可以稍后重试或退出登录")},
        {QStringLiteral("reconnection.wait"), QStringLiteral("稍后")},
        {QStringLiteral("reconnection.ongoing"), QStringLiteral("正在重新连接...")},
        {QStringLiteral("reconnection.fail"), QStringLiteral("重新连接失败")},
        {QStringLiteral("reconnection.success"), QStringLiteral("重新连接成功")},
        {QStringLiteral("loginAtOtherDevice"), QStringLiteral("您的账号已在其他设备登录")},
        {QStringLiteral("loginUserRemoveFromServer"), QStringLiteral("您的账号已被移除")},
        {QStringLiteral("login.errorAutoLogin"), QStringLiteral("自动登录失败,请重新登录")},
        {QStringLiteral("apns.content"), QStringLiteral("推送内容")},
        {QStringLiteral("apns.failToRegisterApns"), QStringLiteral("推送注册失败")},
        {QStringLiteral("setting.microphoneNoAuthority"), QStringLiteral("无法使用麦克风")},
        {QStringLiteral("setting.microphoneAuthority"), QStringLiteral("请在系统设置中允许本应用使用麦克风")},
    };
    return table;
}
} // namespace

QString ShellTexts::text(const QString &key)
{
    const QString fromTable = StringTable::text(key);
    if (fromTable != key)
        return fromTable;
    return fallbacks().value(key, key);
}

QString ShellTexts::format(const QString &key, const QStringList &args)
{
    QString result = text(key);
    for (const QString &arg : args) {
        if (!result.contains(QLatin1Char('%')))
            return result + QLatin1Char(' ') + QStringList(args).join(QLatin1Char(' '));
        result = result.arg(arg);
    }
    return result;
}
