#pragma once

#include "core/model/Records.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

// "申请参展" / "申请参观": the back end's form of custom fields, one row each, prefilled
// from the user's profile and sent back as JSON text. Once applied it shows the values
// read-only under a notice.
class KIVApplicationCreateNewViewController : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    explicit KIVApplicationCreateNewViewController(QWidget *parent = nullptr);
    ~KIVApplicationCreateNewViewController() override;

    int exhibitionId() const { return m_exhibitionId; }
    void setExhibitionId(int id) { m_exhibitionId = id; }
    // 0 apply to exhibit, 1 apply to visit; any other value loads no form.
    int operationFlag() const { return m_operationFlag; }
    void setOperationFlag(int flag) { m_operationFlag = flag; }

    const std::optional<ApplyFormEx> &applyFormEx() const { return m_applyFormEx; }
    TableView *tableView() const { return m_tableView; }
    QLabel *statusLabel() const { return m_statusLabel; }
    QWidget *pickerPanel() const { return m_myPickerView; }
    QListWidget *picker() const { return m_picker; }
    // The input control of field i of "custom", once its row was built.
    QWidget *customWidget(int field) const;
    bool isSubmitting() const { return m_submitting; }

    // "提交".
    void rightBBIClicked();
    // A choice field's button: opens the picker with that field's options.
    void singlePickerBtnClick(int field);
    // "完成": the chosen option, or the field's first one, becomes the field's value.
    void hideMyPickerView();

protected:
    void viewDidLoad() override;

private:
    void netRequestGetApplyForm();
    void applyForm(const QJsonObject &reply);
    void buildField(QWidget *content, int field);
    std::optional<QString> controlText(int field) const;
    bool isOpen() const;

    int numberOfRows(TableView *, int) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &indexPath) override;
    double heightForHeader(TableView *, int) override { return isOpen() ? 10 : 0.01; }
    double heightForFooter(TableView *, int) override { return 100; }

    int m_exhibitionId = 0;
    int m_operationFlag = 0;
    std::optional<ApplyFormEx> m_applyFormEx;
    QList<QPointer<TableViewCell>> m_cellWithUIArray;
    QList<QPointer<QWidget>> m_customWidgetsArray;
    QStringList m_pickerComponentsArray;
    QString m_selectedPickerComponentsStr;
    int m_selectedBtnRow = 0;
    bool m_submitting = false;
    TableView *m_tableView = nullptr;
    QLabel *m_statusLabel = nullptr;
    QWidget *m_myPickerView = nullptr;
    QListWidget *m_picker = nullptr;
};
