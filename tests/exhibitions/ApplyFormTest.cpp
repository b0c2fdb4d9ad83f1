/*
 * Checks how an exhibition application form is filled, validated and sent, first on hand-built
 * forms and then through the real screen. The screen tests run against a SampleBackend: the
 * fixture sets up the address, session and stored name, openForm pushes the screen and waits for
 * the form to arrive, and the test then works its widgets. What was sent is read back from the
 * requests the backend recorded. Replies come in through the event loop, so a step that depends on
 * one has to wait for it first.
 */
#include "core/model/RecordMapper.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/SessionKeys.h"
#include "exhibitions/ApplyFormSubmission.h"
#include "exhibitions/ExhibitionScreens.h"
#include "exhibitions/KIVApplicationCreateNewViewController.h"
#include "platform/Alerts.h"
#include "platform/SecureStore.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/PlaceholderViewController.h"
#include "platform/widgets/ScreenRegistry.h"
#include "samplebackend/SampleBackend.h"
#include "support/TestUtil.h"
#include "ui/PlaceholderTextViews.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {
// The value has two empty states that the tests keep apart: nullopt is a field without a value
// list, and an empty array is a list with nothing in it. The name carries ld, so a reported name
// tells which field was meant.
ApplyFormCustom field(int ld, int type, int required, std::optional<QJsonArray> value)
{
    ApplyFormCustom f;
    f.ld = ld;
    f.name = QStringLiteral("字段%1").arg(ld);
    f.type = type;
    f.required = required;
    f.value = std::move(value);
    return f;
}
} // namespace

TEST(ApplyFormSubmission, EachFieldKeepsItsOwnValue)
{
    ApplyFormEx form;
    form.quotation = QList<BoothQuotation>{{QStringLiteral("标准展位"), QStringLiteral("9平方米"), 2}};
    form.custom = QList<ApplyFormCustom>{field(1, 1, 1, QJsonArray{}), field(2, 7, 0, QJsonArray{QStringLiteral("无")}),
                                         field(3, 4, 0, std::nullopt), field(4, 2, 0, QJsonArray{QStringLiteral("旧")})};
    // Field 1 has no control (type 7), field 3 was never shown.
    const ApplyFormEx sent = ApplyFormSubmission::formToSend(
        form, {QStringLiteral("张三"), std::nullopt, QString(), std::nullopt});
    // The texts match the fields by position. A text replaces the field's value, even an empty
    // one, which turns the third field from no list into [""]. A nullopt entry leaves the received
    // value as it was, so the fourth keeps its old text.
    EXPECT_EQ(sent.custom->at(0).value, QJsonArray{QStringLiteral("张三")});
    EXPECT_EQ(sent.custom->at(1).value, QJsonArray{QStringLiteral("无")});
    EXPECT_EQ(sent.custom->at(2).value, QJsonArray{QString()});
    EXPECT_EQ(sent.custom->at(3).value, QJsonArray{QStringLiteral("旧")});

    const QJsonObject json = QJsonDocument::fromJson(ApplyFormSubmission::jsonText(sent)).object();
    const QJsonObject line = json.value(QStringLiteral("quotation")).toArray().first().toObject();
    // The booth count of 2 must leave under the key countNum; the next check makes sure it is not
    // also sent as count.
    EXPECT_EQ(line.value(QStringLiteral("countNum")).toInt(), 2);
    EXPECT_FALSE(line.contains(QStringLiteral("count")));
    EXPECT_EQ(json.value(QStringLiteral("custom")).toArray().at(0).toObject().value(QStringLiteral("value")).toArray(),
              QJsonArray{QStringLiteral("张三")});
}

TEST(ApplyFormSubmission, FirstValuesAndRequiredFields)
{
    const struct
    {
        // No list, an empty list and a JSON null in first place all read as empty text. With
        // several entries the first one counts.
        std::optional<QJsonArray> value;
        QString first;
    } cases[] = {
        {std::nullopt, QString()},
        {QJsonArray{}, QString()},
        {QJsonArray{QJsonValue()}, QString()},
        {QJsonArray{QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("a")},
    };
    for (const auto &c : cases) {
        const QString first = ApplyFormSubmission::firstValue(field(1, 1, 0, c.value));
        EXPECT_EQ(first, c.first);
        // Qt compares a null and an empty QString as equal, so the check above cannot tell them
        // apart and this one is needed.
        EXPECT_FALSE(first.isNull()) << "an empty value is the empty text";
    }
    ApplyFormEx form;
    // The first field is empty but optional, so it is passed over. The second is required and
    // holds a single space, which counts as not filled in.
    form.custom = QList<ApplyFormCustom>{field(1, 1, 0, QJsonArray{}), field(2, 1, 1, QJsonArray{QStringLiteral(" ")})};
    EXPECT_EQ(ApplyFormSubmission::missingRequired(form), QStringLiteral("字段2"));
    (*form.custom)[1].value = QJsonArray{QStringLiteral("x")};
    EXPECT_FALSE(ApplyFormSubmission::missingRequired(form));
}

// Settings, stores, alerts and the login flag are process-wide, so SetUp puts each of them into a
// known state before a screen opens.
class ApplyFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The table geometry expected further down is worked out from this 320 x 568 screen.
        PhoneScreen::setSize(320, 568);
        // The backend has to be running before its address is read for EXH_BASE_URL. A fatal
        // failure here makes gtest skip the test body, but TearDown still runs.
        ASSERT_GT(backend.start(), 0);
        qputenv("EXH_BASE_URL", backend.baseUrl().toUtf8());
        alerts = std::make_shared<RecordingAlertPresenter>();
        Alerts::install(alerts);
        // The memory store goes in before the cookie is set, so the session is written there and
        // not into the platform's own store.
        SecureStore::install(std::make_unique<MemorySecureStore>());
        SecureStore::shared().setValue(SessionKeys::kCookie, backend.openSession(1024));
        UserDefaults::standard().clear();
        // This is the name the visitor form is expected to offer in its second field. It must come
        // after clear(), which would wipe it.
        UserDefaults::standard().setValue(SessionKeys::kLoginUserRealName, QStringLiteral("张三"));
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(1);
        ExhibitionScreens::registerScreens();
        window = std::make_unique<PhoneWindow>();
        root = new PlaceholderViewController(QStringLiteral("root"), {});
        nav = new NavigationController(root);
        window->setRootViewController(nav);
        window->show();
    }

    void TearDown() override
    {
        // The window goes first and pending events run while the backend is still up; the login
        // flag and the address are then reset for the tests that follow.
        window.reset();
        QCoreApplication::processEvents();
        backend.stop();
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
        qunsetenv("EXH_BASE_URL");
    }

    // Flag 1 opens the visitor form and 0 the exhibitor form. The wait covers both the form data
    // and the first field's widget, so callers can use customWidget at once. The result is null if
    // the screen has another class, hence the ASSERT_TRUE in the callers.
    KIVApplicationCreateNewViewController *openForm(int flag)
    {
        auto *form = dynamic_cast<KIVApplicationCreateNewViewController *>(ScreenRegistry::push(
            root, QStringLiteral("KIVApplicationCreateNewViewController"),
            {{QStringLiteral("operationFlag"), flag}, {QStringLiteral("exhibitionId"), 101}}, false));
        EXPECT_TRUE(form);
        if (form) {
            EXPECT_TRUE(waitUntil([&] { return form->applyFormEx() && form->customWidget(0); }));
        }
        return form;
    }

    // The sent form's "custom" values, field by field.
    QList<QJsonArray> sentValues(const QString &path) const
    {
        // Reads the latest request to the path and gives an empty list if there was none. The
        // whole form travels as JSON text inside the single field p.str1, so it is parsed a second
        // time here.
        QList<QJsonArray> values;
        const auto sent = backend.requests(path);
        if (sent.isEmpty())
            return values;
        const QJsonObject form = QJsonDocument::fromJson(sent.last().fields.value(QStringLiteral("p.str1")).toUtf8()).object();
        for (const QJsonValue &f : form.value(QStringLiteral("custom")).toArray())
            values << f.toObject().value(QStringLiteral("value")).toArray();
        return values;
    }

    SampleBackend backend;
    std::shared_ptr<RecordingAlertPresenter> alerts;
    std::unique_ptr<PhoneWindow> window;
    PlaceholderViewController *root = nullptr;
    NavigationController *nav = nullptr;
};

TEST_F(ApplyFormTest, VisitorFormIsFilledSentAndThenShownAsApplied)
{
    KIVApplicationCreateNewViewController *form = openForm(1);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->title(), QStringLiteral("申请参观"));
    const auto asked = backend.requests(QStringLiteral("/app/getApplyForm4Visitor"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().fields.value(QStringLiteral("p.id")), QStringLiteral("101"));
    ASSERT_EQ(form->navigationItem().rightItems.size(), 1u);
    EXPECT_EQ(form->navigationItem().rightItems.front().title, QStringLiteral("提交"));

    // ld 2 starts with the user's name, ld 6 empty.
    EXPECT_EQ(qobject_cast<QLineEdit *>(form->customWidget(1))->text(), QStringLiteral("张三"));
    // customWidget counts from 0 while ld counts from 1: index 1 is ld 2 and index 5 is ld 6. The
    // field numbers in the comments further down are indexes.
    EXPECT_EQ(qobject_cast<QLineEdit *>(form->customWidget(5))->text(), QString());
    qobject_cast<QLineEdit *>(form->customWidget(2))->setText(QStringLiteral("13900000000"));

    // Field 6 is a choice: pick its second option; field 7 is left untouched.
    auto *choice = qobject_cast<QPushButton *>(form->customWidget(6));
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->text(), QStringLiteral("选择"));
    choice->click();
    EXPECT_TRUE(form->pickerPanel()->isVisible());
    // Rows count from 0, so row 1 is the second option. The button is checked after the panel has
    // been hidden, when it must show the picked option in place of its prompt.
    form->picker()->setCurrentRow(1);
    form->hideMyPickerView();
    EXPECT_EQ(choice->text(), QStringLiteral("考察"));
    const QString gallery = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../gallery"));
    // Saving a picture does not create missing directories, so without this the check below would
    // fail on a fresh build tree.
    QDir().mkpath(gallery);
    EXPECT_TRUE(window->grab().save(gallery + QStringLiteral("/apply_form_filled.png")));

    form->rightBBIClicked();
    EXPECT_TRUE(form->isSubmitting());
    form->rightBBIClicked(); // waits for the reply
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == root; }));
    // Two taps came before the reply, so a count of 1 shows that the second one sent nothing.
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/applyVisitor")), 1);
    const auto sent = backend.requests(QStringLiteral("/app/applyVisitor"));
    EXPECT_EQ(sent.first().fields.value(QStringLiteral("p.id")), QStringLiteral("101"));
    const QList<QJsonArray> values = sentValues(QStringLiteral("/app/applyVisitor"));
    // Asserted first because at() with an index past the end would abort the whole run.
    ASSERT_EQ(values.size(), 13);
    EXPECT_EQ(values.at(1), QJsonArray{QStringLiteral("张三")});
    EXPECT_EQ(values.at(2), QJsonArray{QStringLiteral("13900000000")});
    EXPECT_EQ(values.at(6), QJsonArray{QStringLiteral("考察")});
    // The untouched field goes out as one empty text, not as an empty array.
    EXPECT_EQ(values.at(7), QJsonArray{QString()});
    // A field without a control sends what it received.
    EXPECT_EQ(values.at(8), QJsonArray{QStringLiteral("无")});

    // This part builds on the first: the same backend has now accepted an application for
    // exhibition 101, so the form comes back filled in and locked, without its submit button.
    KIVApplicationCreateNewViewController *again = openForm(1);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->navigationItem().rightItems.empty());
    EXPECT_TRUE(again->statusLabel()->isVisible());
    EXPECT_EQ(again->statusLabel()->text(), QStringLiteral("您已成功申请参展，不可以重复申请"));
    // The table starts 40 down, which leaves room for the status text, and is 464 high.
    EXPECT_EQ(again->tableView()->geometry(), QRect(0, 40, 320, 568 - 104));
    auto *shownName = qobject_cast<QLineEdit *>(again->customWidget(1));
    EXPECT_EQ(shownName->text(), QStringLiteral("张三"));
    EXPECT_FALSE(shownName->isEnabled());
    EXPECT_EQ(qobject_cast<QPushButton *>(again->customWidget(6))->text(), QStringLiteral("考察"));
}

TEST_F(ApplyFormTest, AnEmptyRequiredFieldIsNamedAndNothingIsSent)
{
    KIVApplicationCreateNewViewController *form = openForm(0);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->title(), QStringLiteral("申请参展"));
    // ld 1 (company) is required and has no stored value.
    form->rightBBIClicked();
    // The whole list is compared, so exactly one alert appeared, and it names the missing field.
    EXPECT_EQ(alerts->messages(), QStringList{QStringLiteral("请填写公司名称")});
    EXPECT_FALSE(form->isSubmitting());
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/applyExhibitor")), 0);

    // The same screen is used again: after the refusal the user can fill in the field and submit
    // without reopening the form.
    qobject_cast<QLineEdit *>(form->customWidget(0))->setText(QStringLiteral("上海会展科技有限公司"));
    form->rightBBIClicked();
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == root; }));
    const QJsonObject sent = QJsonDocument::fromJson(
        backend.requests(QStringLiteral("/app/applyExhibitor")).first().fields.value(QStringLiteral("p.str1")).toUtf8()).object();
    // The booth count received with the form goes back unchanged, under countNum as in the test on
    // the hand-built form.
    EXPECT_EQ(sent.value(QStringLiteral("quotation")).toArray().first().toObject().value(QStringLiteral("countNum")).toInt(), 2);
}
