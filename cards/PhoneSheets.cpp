/*
 * Builds the action sheets for phone rows and hands the chosen action to PhoneLink.
 */
#include "cards/PhoneSheets.h"

#include "cards/PhoneLink.h"
#include "platform/widgets/WidgetAlertPresenter.h"

namespace PhoneSheets {

void offerCallOrMessage(const QString &number)
{
    ActionSheetRequest sheet;
    sheet.cancelTitle = QStringLiteral("取消");
    sheet.title = QStringLiteral("请选择沟通方式");
    sheet.otherTitles = {QStringLiteral("拨打电话"), QStringLiteral("发送短信")};
    // The number is copied into the handler because the sheet may be answered later. Indexes
    // follow otherTitles, and an index other than 0 or 1 does nothing.
    sheet.onButton = [number](int index) {
        if (index == 0)
            PhoneLink::call(number);
        else if (index == 1)
            PhoneLink::message(number);
    };
    ActionSheets::presenter().present(std::move(sheet));
}

void offerCall(const QString &number)
{
    ActionSheetRequest sheet;
    sheet.cancelTitle = QStringLiteral("取消");
    sheet.title = QStringLiteral("拨打电话");
    // Shows the number as written on the card; PhoneLink strips blanks and dashes only when
    // dialling.
    sheet.otherTitles = {QStringLiteral("呼叫 %1").arg(number)};
    sheet.onButton = [number](int index) {
        if (index == 0)
            PhoneLink::call(number);
    };
    ActionSheets::presenter().present(std::move(sheet));
}

} // namespace PhoneSheets
