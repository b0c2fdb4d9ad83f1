/*
 * Holds what the post composer needs while one post is written: the mode, the old post's values,
 * the chosen type, the attached media and the widgets that show them. The setters only store a
 * value and update no widget, so a caller hands over the old post before the form is filled from
 * it. The accessors give out the live widgets and lists rather than copies.
 */
#pragma once

#include <QList>
#include <QStringList>

#include "core/model/TableRecords.h"
#include "forum/PostComposerForm.h"
#include "platform/widgets/ViewController.h"

// Only pointers and references to these types appear here, so forward declarations are enough;
// code that uses a widget from an accessor must include its full header.
class KIVPlaceHolderTextView;
class QCheckBox;
class QImage;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

// "我要发布": a new post (operationFlag 0) or an edit of oldForumBBSId (1), with a title,
// content, category, anonymity and up to nine photos, sent as one multipart upload.
class KIVCreateMyBBSViewController : public ViewController
{
public:
    explicit KIVCreateMyBBSViewController(QWidget *parent = nullptr);

    void setOperationFlag(int flag) { m_operationFlag = flag; }
    void setOldForumBBSId(int id) { m_oldForumBBSId = id; }
    void setOldTitle(const QString &title) { m_oldTitle = title; }
    void setOldContent(const QString &content) { m_oldContent = content; }
    void setOldPicUrlList(const QStringList &paths) { m_oldPicUrlList = paths; }

    // The widget accessors return the raw members, which start as null, so none of them may be
    // dereferenced before the form has been built.
    QLineEdit *subjectField() const { return m_subjectTF; }
    KIVPlaceHolderTextView *contentView() const { return m_contentTV; }
    QLabel *typeValueLabel() const { return m_typeValueLabel; }
    QCheckBox *anonymousSwitch() const { return m_switch; }
    QPushButton *sendButton() const { return m_rightBBI; }
    QPushButton *cameraButton() const { return m_cameraBtn; }
    QPushButton *albumButton() const { return m_albumBtn; }
    QProgressBar *progressView() const { return m_progressView; }
    QWidget *formView() const { return m_form; }
    // Returned by reference: the caller sees later changes and must not keep iterating while tiles
    // are added or removed.
    const QList<QWidget *> &tiles() const { return m_tiles; }
    const QList<PostComposerForm::MediaEntry> &media() const { return m_media; }
    int picWallHeight() const { return m_picWallHeight; }
    bool isAnonymous() const { return m_isAnonymousFlag; }

    void leftBBiClicked();
    void rightBBiClicked();
    void typeRowTapped();
    void anonymousRowTapped();
    void selectedForumType(const ForumTypeDigest &type);
    void cemeraBtnClicked();
    void albumBtnClicked();
    void removeTile(int index);
    // Adds pictures as tiles; old ones carry their path (empty for a failed download).
    void addPictures(const QList<QImage> &images, bool old, const QStringList &oldPaths = {});
    // The movie picker (no control opens it): the file is sent unchanged, its tile shows the
    // first frame.
    void pickVideoFromAlbum();
    void addVideo(const QString &path);

protected:
    void viewDidLoad() override;

private:
    bool refuseWhenFull();
    QWidget *addTile(const PostComposerForm::MediaEntry &entry, const QImage &image, const QString &oldPath);
    // Static, so it works only on the button and image passed in and cannot touch the composer's
    // lists.
    static void setTilePicture(QPushButton *picture, const QImage &image);
    void loadOldPictures();
    void layoutForm();
    void send();
    void finishUpload(bool success);
    void close();

    int m_operationFlag = 0;
    int m_oldForumBBSId = 0;
    QString m_oldTitle;
    QString m_oldContent;
    QStringList m_oldPicUrlList;
    QStringList m_removedOldPics;
    QStringList m_tilePaths;
    // Held by value, which is why the header with the table records is included in full.
    ForumTypeDigest m_chosenFTD;
    bool m_isAnonymousFlag = false;
    // Starts at 10, not 0, so picWallHeight() already reports 10 for an empty wall.
    int m_picWallHeight = 10;
    QList<QWidget *> m_tiles;
    QList<PostComposerForm::MediaEntry> m_media;

    QWidget *m_form = nullptr;
    QLineEdit *m_subjectTF = nullptr;
    KIVPlaceHolderTextView *m_contentTV = nullptr;
    QWidget *m_typeRow = nullptr;
    QWidget *m_anonRow = nullptr;
    QLabel *m_typeValueLabel = nullptr;
    QCheckBox *m_switch = nullptr;
    QPushButton *m_rightBBI = nullptr;
    QPushButton *m_cameraBtn = nullptr;
    QPushButton *m_albumBtn = nullptr;
    QProgressBar *m_progressView = nullptr;
};
