#pragma once

#include <QPointer>

#include "imcontacts/ImTableScreen.h"

class ImageView;
class QLabel;

// The user's own chat profile: the avatar (camera or photo library) and the nickname, which
// also becomes the push nickname. Every draw reads the profile store.
class UserProfileEditViewController : public ImTableScreen
{
    Q_OBJECT
public:
    explicit UserProfileEditViewController(QWidget *parent = nullptr);

    ImageView *headImageView();
    QLabel *usernameLabel();

    // Answers of the avatar sheet: 0 camera, 1 photo library, 2 cancel.
    void avatarSheetAnswered(int buttonIndex);
    // The picked picture (null when none came): uploads it as the avatar.
    void didPickImage(const QImage &image);
    void editNickname();

    int numberOfRows(TableView *, int) override { return 2; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &indexPath) override { return indexPath.row == 0 ? 80 : 50; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;

private:
    QString profileUsername() const;

    QPointer<ImageView> m_headImageView;
    QPointer<QLabel> m_usernameLabel;
};
