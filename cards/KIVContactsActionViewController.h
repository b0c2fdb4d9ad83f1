#pragma once

#include <QImage>

#include "platform/widgets/HudPrototype.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"


// "交换名片": the four ways of exchanging cards (scan a code, photograph a paper card,
// open a card room, join one) under a search bar leading to the user search.
class KIVContactsActionViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
public:
    explicit KIVContactsActionViewController(QWidget *parent = nullptr);

    TableView *tableView() const { return m_tableView; }

    void showSearchView();
    void takePhotoFromCamera();
    // Prepared for the photo library; nothing on this screen starts it.
    void pickImageFromAlbum();
    void showMessageAlertView();
    // Uploads the whole picture as the card photo; the recognised card opens the form.
    void uploadImageFile(const QImage &image);
    // The upload's progress as the client reports it.
    void uploadProgress(qint64 totalBytesWritten, qint64 totalBytesExpected);
    ProgressHud *uploadHud() const { return m_hud; }

    int numberOfRows(TableView *, int) override { return 4; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 60; }
    double heightForHeader(TableView *, int) override { return 50; }
    double heightForFooter(TableView *, int) override { return 10; }
    QWidget *viewForHeader(TableView *, int) override;
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void pick(int source);
    void uploadFinished(const QJsonObject &reply);
    void uploadFailed();

    TableView *m_tableView = nullptr;
    HudSettings m_hudSettings;
    QPointer<ProgressHud> m_hud;
};
