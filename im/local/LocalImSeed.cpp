#include "im/local/LocalImSeed.h"

#include "im/local/LocalImService.h"

void LocalImSeed::seedSampleData(LocalImService &service)
{
    if (service.groupCount() == 0) {
        ImGroup group;
        group.subject = QStringLiteral("展会交流群");
        group.description = QStringLiteral("展商与观众的交流群");
        group.owner = QStringLiteral("1024");
        group.occupants = {QStringLiteral("1024"), QStringLiteral("1025"), QStringLiteral("2001")};
        group.setting.style = ImGroupStyle::PrivateOnlyOwnerInvite;
        group.setting.maxUsersCount = 200;
        service.insertGroup(group);
    }
    if (service.chatrooms().isEmpty()) {
        ImChatroom hall;
        hall.chatroomId = QStringLiteral("expo-hall");
        hall.subject = QStringLiteral("展会大厅");
        hall.description = QStringLiteral("展会现场的公共聊天室");
        hall.maxOccupantsCount = 500;
        service.createChatroom(hall);
        ImChatroom trade;
        trade.chatroomId = QStringLiteral("industry-talk");
        trade.subject = QStringLiteral("行业交流");
        trade.description = QStringLiteral("行业话题的聊天室");
        trade.maxOccupantsCount = 200;
        service.createChatroom(trade);
    }
}
