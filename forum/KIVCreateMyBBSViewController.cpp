/*
 * Composes a forum post with title, text, category, anonymity and attachments, and uploads it as a
 * new post or, with m_operationFlag 1, as a change to an old one. Pictures and videos end up in
 * addTile(), which adds to three parallel lists, and layoutForm() then places the tiles and the
 * rows below them. rightBBiClicked() checks the input and calls send(), whose handlers report
 * progress and end in finishUpload() or leave the form open. Callbacks from pickers, loaders and
 * uploads can come late, so they hold guarded pointers.
 */
#include "forum/KIVCreateMyBBSViewController.h"

#include <QCheckBox>
#include <QDebug>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>

#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "forum/ForumBarButton.h"
#include "forum/ForumStyle.h"
#include "forum/ForumText.h"
#include "forum/KIVForumTypeListViewController.h"
#include "forum/MultiPhotoPicker.h"
#include "forum/VideoFirstFrame.h"
#include "forum/VideoPicker.h"
#include "platform/Alerts.h"
#include "platform/widgets/ImageLoader.h"
#include "platform/widgets/ImagePicker.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "ui/PlaceholderTextViews.h"
#include "platform/widgets/PlainLabel.h"

namespace {
const QColor kAccent{254, 88, 43};
constexpr int kTitleRowY = 0;
constexpr int kContentRowY = 0; // tiles lie at y 200 and below, inside the content row

void showTip(const QString &message)
{
    AlertRequest request;
    request.title = QStringLiteral("提示");
    request.message = message;
    request.buttons = {QStringLiteral("好的")};
    Alerts::presenter().present(request);
}

// Makes a white, full-row button with its title. The caller still has to place it, which
// layoutForm() does for both rows.
QPushButton *rowButton(QWidget *parent, const QString &title)
{
    auto *row = new QPushButton(parent);
    row->setFlat(true);
    row->setStyleSheet(QStringLiteral("QPushButton { background: white; border: none; }"));
    ForumStyle::label(row, {15, 0, 120, 50}, ForumStyle::kMainText, ForumStyle::systemFont(16))->setText(title);
    return row;
}
} // namespace

KIVCreateMyBBSViewController::KIVCreateMyBBSViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVCreateMyBBSViewController::viewDidLoad()
{
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();
    ForumStyle::setUpScreen(this, QStringLiteral("我要发布"));

    QPushButton *cancel = ForumBarButton::make(QStringLiteral("取消"));
    connect(cancel, &QPushButton::clicked, this, [this] { leftBBiClicked(); });
    BarButtonItem left;
    left.customView = cancel;
    setLeftBarButtonItem(left);
    m_rightBBI = ForumBarButton::make(QStringLiteral("发布"));
    connect(m_rightBBI, &QPushButton::clicked, this, [this] { rightBBiClicked(); });
    BarButtonItem right;
    right.customView = m_rightBBI;
    setRightBarButtonItem(right);

    // Upload progress, just under the navigation bar.
    m_progressView = new QProgressBar(this);
    m_progressView->setGeometry(0, 0, W, 5);
    // The bar counts in thousandths, so the progress handler in send() multiplies its fraction by
    // 1000.
    m_progressView->setRange(0, 1000);
    m_progressView->setTextVisible(false);
    m_progressView->hide();

    QScrollArea *scroll = ForumStyle::makeScrollArea(this, {0, 0, W, H - 114});
    // Made without a parent because the scroll area takes ownership in setWidget().
    m_form = new QWidget;
    ForumStyle::setBackground(m_form, ForumStyle::kPageBackground);
    scroll->setWidget(m_form);
    scroll->show();

    m_subjectTF = new QLineEdit(m_form);
    m_subjectTF->setPlaceholderText(QStringLiteral("主题"));
    m_subjectTF->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: none; padding-left: 12px; }"));
    auto *contentBg = new QWidget(m_form);
    contentBg->setObjectName(QStringLiteral("contentBgView"));
    ForumStyle::setBackground(contentBg, Qt::white);
    m_contentTV = new KIVPlaceHolderTextView(contentBg);
    m_contentTV->setGeometry(5, 10, W - 10, 150);
    m_contentTV->setPlaceholder(QStringLiteral("请输入内容"));
    m_contentTV->setFont(ForumStyle::systemFont(16));
    m_contentTV->setAcceptRichText(false);
    // An edit starts from the old title and text; a new post leaves both fields empty.
    if (m_operationFlag == 1) {
        m_subjectTF->setText(m_oldTitle);
        m_contentTV->setPlainText(m_oldContent);
    }
    m_subjectTF->setGeometry(0, kTitleRowY, W, 40);
    contentBg->setGeometry(0, kTitleRowY + 40 + 2, W, 170);

    QPushButton *typeRow = rowButton(m_form, QStringLiteral("选择文章分类"));
    m_typeRow = typeRow;
    // The value ends short of the arrow: at a width of 320 it runs from 160 to 290, and the arrow
    // starts at 298.
    m_typeValueLabel = ForumStyle::label(typeRow, {W / 2, 0, W / 2 - 30, 50}, kAccent, ForumStyle::systemFont(15), 2);
    m_typeValueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ForumStyle::label(typeRow, {W - 22, 0, 12, 50}, ForumStyle::kSecondaryText, ForumStyle::systemFont(15))
        ->setText(QStringLiteral("›"));
    connect(typeRow, &QPushButton::clicked, this, [this] { typeRowTapped(); });

    QPushButton *anonRow = rowButton(m_form, QStringLiteral("是否匿名"));
    m_anonRow = anonRow;
    m_switch = new QCheckBox(anonRow);
    m_switch->setGeometry(W - 60, 10, 50, 30);
    // The checkbox is the one place where anonymity changes. m_isAnonymousFlag just follows it,
    // whether the box or the row was tapped.
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) { m_isAnonymousFlag = on; });
    connect(anonRow, &QPushButton::clicked, this, [this] { anonymousRowTapped(); });

    // The attachment bar along the bottom.
    auto *bar = new QWidget(this);
    bar->setGeometry(0, H - 114, W, 50);
    ForumStyle::setBackground(bar, Qt::white);
    auto *line = new QWidget(bar);
    line->setGeometry(0, 0, W, 1);
    ForumStyle::setBackground(line, Qt::lightGray);
    m_cameraBtn = new QPushButton(bar);
    m_cameraBtn->setGeometry(10, 10, 35, 30);
    m_cameraBtn->setIcon(QPixmap::fromImage(ForumStyle::image(QStringLiteral("icon_cemera_photos_pick"))));
    m_cameraBtn->setIconSize(m_cameraBtn->size());
    m_cameraBtn->setFlat(true);
    connect(m_cameraBtn, &QPushButton::clicked, this, [this] { cemeraBtnClicked(); });
    m_albumBtn = new QPushButton(bar);
    m_albumBtn->setGeometry(100, 10, 35, 30);
    m_albumBtn->setIcon(QPixmap::fromImage(ForumStyle::image(QStringLiteral("icon_pictures_pick"))));
    m_albumBtn->setIconSize(m_albumBtn->size());
    m_albumBtn->setFlat(true);
    connect(m_albumBtn, &QPushButton::clicked, this, [this] { albumBtnClicked(); });
    bar->show();

    // Needs both rows to exist, since it positions them.
    layoutForm();
    // Comes last: if none of the old pictures has a usable address, the tiles are added during
    // this very call, and that lays out the form again.
    if (!m_oldPicUrlList.isEmpty())
        loadOldPictures();
}

// Places everything whose position depends on the attachments, so it must run after each change to
// m_tiles or m_picWallHeight. With no wall the content ends at 0 + 40 + 10 + 170 = 220, the type
// row sits at 230, the anonymous row at 290, and the form is 350 high. A wall of 100 moves all of
// these down by 100.
void KIVCreateMyBBSViewController::layoutForm()
{
    const int W = PhoneScreen::width();
    // The content row grows with the wall; the tiles lie on the form below the content text.
    const int contentBottom = kContentRowY + 40 + 10 + 170 + m_picWallHeight;
    m_typeRow->setGeometry(0, contentBottom + 10, W, 50);
    m_anonRow->setGeometry(0, contentBottom + 70, W, 50);
    m_form->resize(W, contentBottom + 130);
    for (int i = 0; i < m_tiles.size(); ++i) {
        m_tiles.at(i)->move(PostComposerForm::tileOrigin(i));
        // Tiles are siblings of the white content background and overlap its lower edge, so they
        // have to be raised above it.
        m_tiles.at(i)->raise();
    }
}

void KIVCreateMyBBSViewController::leftBBiClicked()
{
    close();
}

void KIVCreateMyBBSViewController::close()
{
    ForumBarButton::dismissModal(this);
}

void KIVCreateMyBBSViewController::typeRowTapped()
{
    auto *chooser = new KIVForumTypeListViewController;
    chooser->setChosenTypeId(m_chosenFTD.lId);
    QPointer<KIVCreateMyBBSViewController> self(this);
    // The chooser keeps this handler and calls it on a choice; the guard covers a composer that is
    // gone by then.
    chooser->setSelectedHandler([self](const ForumTypeDigest &type) {
        if (self)
            self->selectedForumType(type);
    });
    if (NavigationController *nav = navigationController())
        nav->pushViewController(chooser, true);
    else
        delete chooser;
}

void KIVCreateMyBBSViewController::anonymousRowTapped()
{
    // Only the box is flipped; its toggled signal then updates m_isAnonymousFlag.
    m_switch->setChecked(!m_isAnonymousFlag);
}

// Keeps the whole record, because the check before sending and both forms need its lId. The label
// is for display only.
void KIVCreateMyBBSViewController::selectedForumType(const ForumTypeDigest &type)
{
    m_chosenFTD = type;
    m_typeValueLabel->setText(type.name);
}

// Returns true, after telling the user, when no further attachment fits. Old pictures that have
// been loaded count too, as they are tiles like the others. The tip spells out the number 9, so it
// has to change together with kMaxAttachments.
bool KIVCreateMyBBSViewController::refuseWhenFull()
{
    if (m_tiles.size() < PostComposerForm::kMaxAttachments)
        return false;
    showTip(QStringLiteral("附件不能多于9张"));
    return true;
}

void KIVCreateMyBBSViewController::cemeraBtnClicked()
{
    if (refuseWhenFull())
        return;
    QPointer<KIVCreateMyBBSViewController> self(this);
    // The picture comes back later, so the limit is tested again on arrival. A null image adds
    // nothing.
    ImagePicker::pick(this, ImagePicker::Source::Camera, [self](const QImage &image) {
        if (self && !image.isNull() && self->m_tiles.size() < PostComposerForm::kMaxAttachments)
            self->addPictures({image}, false);
    });
}

void KIVCreateMyBBSViewController::albumBtnClicked()
{
    if (refuseWhenFull())
        return;
    QPointer<KIVCreateMyBBSViewController> self(this);
    MultiPhotoPicker::pick(this, PostComposerForm::kMaxAttachments - int(m_tiles.size()),
                           [self](const QList<QImage> &images) {
                               if (!self)
                                   return;
                               // The room is worked out anew, since tiles may have been added
                               // while the picker was open. With a limit of 9 and 7 tiles at the
                               // start the picker may return 2 pictures; if there are 8 tiles by
                               // now, only the first is taken.
                               const int free = PostComposerForm::kMaxAttachments - int(self->m_tiles.size());
                               // qMax() matters: a negative length makes mid() return the whole
                               // rest of the list.
                               self->addPictures(images.mid(0, qMax(0, free)), false);
                           });
}

// Adds one tile per image and lays out the form once at the end. A null image still gets a tile,
// with empty data. For old pictures oldPaths runs parallel to images, and its entry is what
// removeTile() later records; new pictures carry an empty path.
void KIVCreateMyBBSViewController::addPictures(const QList<QImage> &images, bool old, const QStringList &oldPaths)
{
    for (int i = 0; i < images.size(); ++i) {
        const QImage &image = images.at(i);
        PostComposerForm::MediaEntry entry;
        entry.old = old;
        if (!image.isNull())
            entry.data = PostComposerForm::jpegFromPixels(image);
        addTile(entry, image, old ? oldPaths.value(i) : QString());
    }
    m_picWallHeight = PostComposerForm::wallHeightAfterAdd(int(m_tiles.size()));
    layoutForm();
}

void KIVCreateMyBBSViewController::pickVideoFromAlbum()
{
    if (refuseWhenFull())
        return;
    QPointer<KIVCreateMyBBSViewController> self(this);
    VideoPicker::pick(this, [self](const QString &path) {
        if (self && self->m_tiles.size() < PostComposerForm::kMaxAttachments)
            self->addVideo(path);
    });
}

// Reads the whole video into memory, as the upload takes its bytes from the entry. A file that
// can't be opened is logged and adds no tile.
void KIVCreateMyBBSViewController::addVideo(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "video not readable:" << path;
        return;
    }
    qDebug() << "found a video";
    PostComposerForm::MediaEntry entry;
    entry.video = true;
    entry.data = file.readAll();
    QWidget *tile = addTile(entry, QImage(), QString());
    m_picWallHeight = PostComposerForm::wallHeightAfterAdd(int(m_tiles.size()));
    layoutForm();
    // The tile shows the movie's first frame once it has been read.
    QPointer<QWidget> shown(tile);
    VideoFirstFrame::grab(path, [shown](const QImage &frame) {
        if (shown && !frame.isNull())
            if (auto *picture = shown->findChild<QPushButton *>(QStringLiteral("attachmentImageView")))
                setTilePicture(picture, frame);
    }, 5000, this);
}

// Static, because the frame callback in addVideo() has only the tile and no composer to call it
// on.
void KIVCreateMyBBSViewController::setTilePicture(QPushButton *picture, const QImage &image)
{
    picture->setIcon(QPixmap::fromImage(image.scaled(90, 80, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)));
    picture->setIconSize({90, 80});
}

// Builds a 90 by 80 tile and appends to m_tiles, m_media and m_tilePaths together; the same index
// must mean the same attachment in all three. The tile has no position yet, so the caller has to
// update m_picWallHeight and call layoutForm().
QWidget *KIVCreateMyBBSViewController::addTile(const PostComposerForm::MediaEntry &entry, const QImage &image,
                                               const QString &oldPath)
{
    auto *tile = new QWidget(m_form);
    tile->resize(90, 80);
    auto *picture = new QPushButton(tile);
    // addVideo() finds the picture by this name, so the two strings must match.
    picture->setObjectName(QStringLiteral("attachmentImageView"));
    picture->setGeometry(0, 0, 90, 80);
    picture->setFlat(true);
    if (!image.isNull())
        setTilePicture(picture, image);
    else
        ForumStyle::setBackground(picture, QColor(220, 220, 220));
    // The strip is a quarter of the tile, 80 / 4 = 20 high, and covers its bottom from 60 to 80.
    const int s = 80 / 4;
    auto *strip = new QWidget(picture);
    strip->setGeometry(0, 60, 90, s);
    ForumStyle::setBackground(strip, QColor::fromRgbF(0.22, 0.22, 0.22, 0.44));
    if (entry.video) {
        auto *type = plainLabel(strip);
        type->setObjectName(QStringLiteral("attachmentTypeImageView"));
        type->setGeometry(s / 4, s / 4, s, s / 2);
        type->setScaledContents(true);
        type->setPixmap(QPixmap::fromImage(ForumStyle::image(QStringLiteral("icon_video"))));
    }
    // In whole numbers the label starts at 4 and is 67 wide, so it ends at 71, clear of the delete
    // button at 90 - 15 = 75.
    QLabel *size = ForumStyle::label(strip, {90 / 20, s / 8, 90 * 3 / 4, s * 3 / 4},
                                     QColor::fromRgbF(0.82, 0.85, 0.8, 0.8), ForumStyle::arialFont(14));
    size->setObjectName(QStringLiteral("attachmentSizeLabel"));
    size->setText(PostComposerForm::sizeText(entry.data.size()));
    auto *remove = new QPushButton(strip);
    remove->setObjectName(QStringLiteral("attachmentDeleteBtn"));
    remove->setGeometry(90 - s * 3 / 4, s / 8, s * 3 / 4, s * 3 / 4);
    remove->setFlat(true);
    remove->setIcon(QPixmap::fromImage(ForumStyle::image(QStringLiteral("icon_delete_media"))));
    remove->setIconSize(remove->size());
    // The index is looked up at the time of the click, because earlier removals shift the tiles
    // behind them.
    connect(remove, &QPushButton::clicked, this, [this, tile] { removeTile(int(m_tiles.indexOf(tile))); });
    tile->show();

    m_tiles << tile;
    m_media << entry;
    m_tilePaths << oldPath;
    return tile;
}

// Takes the entry at this index out of all three lists and closes the gap in the wall. An index
// out of range, such as the -1 of a tile that isn't found, is ignored.
void KIVCreateMyBBSViewController::removeTile(int index)
{
    if (index < 0 || index >= m_tiles.size())
        return;
    const QString path = m_tilePaths.takeAt(index);
    // Only old pictures have a path. Noting it here lets send() leave the picture out of the list
    // of those to keep.
    if (!path.isEmpty())
        m_removedOldPics << path;
    delete m_tiles.takeAt(index);
    m_media.removeAt(index);
    m_picWallHeight = PostComposerForm::wallHeightAfterRemoval(int(m_tiles.size()));
    layoutForm();
}

void KIVCreateMyBBSViewController::loadOldPictures()
{
    // The wall fills once every old picture has answered; one that fails shows as an empty
    // tile, which still counts, can be removed and stays in the post unless removed.
    auto results = std::make_shared<QList<QImage>>(QList<QImage>(m_oldPicUrlList.size()));
    // Counts the pictures still to answer. It is shared, like the results, because the callbacks
    // run after this function has returned.
    auto pending = std::make_shared<int>(int(m_oldPicUrlList.size()));
    QPointer<KIVCreateMyBBSViewController> self(this);
    for (int i = 0; i < m_oldPicUrlList.size(); ++i) {
        const QString address = ForumText::pictureUrl(m_oldPicUrlList.at(i));
        // Each answer goes to its own index, so the order holds however they arrive. With three
        // pictures answering as 2, 0, 1 the count falls from 3 to 0, and the last answer adds all
        // three in the order 0, 1, 2.
        auto done = [self, results, pending, i](const QImage &image) {
            (*results)[i] = image;
            if (--*pending == 0 && self)
                self->addPictures(*results, true, self->m_oldPicUrlList);
        };
        // A picture without an address counts as answered with a null image; otherwise the count
        // would never reach zero and no old picture would appear.
        if (address.isEmpty()) {
            done(QImage());
            continue;
        }
        ImageLoader::shared().load(QUrl(address), ImageLoader::RetryFailed, {},
                                   [done](const QImage &image, const QString &, const QUrl &) { done(image); });
    }
}

void KIVCreateMyBBSViewController::rightBBiClicked()
{
    // An empty message means the input may be sent; any other text is shown to the user and
    // nothing is sent.
    const QString message = PostComposerForm::checkMessage(m_subjectTF->text(), m_contentTV->toPlainText(), m_chosenFTD.lId);
    if (!message.isEmpty()) {
        showTip(message);
        return;
    }
    // Disabled before sending, so a second tap can't post the same text twice.
    m_rightBBI->setEnabled(false);
    m_progressView->show();
    m_progressView->raise();
    // 100 of 1000 shows a tenth of the bar before the first progress report.
    m_progressView->setValue(100);
    send();
}

// Builds the form and the files and starts the upload. An edit sends the old post's id and the old
// pictures that were not removed. A new post sends the anonymous flag instead, which the update
// form isn't given.
void KIVCreateMyBBSViewController::send()
{
    const bool edit = m_operationFlag == 1;
    const HttpParams params =
        edit ? PostComposerForm::updateForm(m_oldForumBBSId, m_subjectTF->text(), m_contentTV->toPlainText(), m_chosenFTD.lId,
                                            PostComposerForm::remainingPics(m_oldPicUrlList, m_removedOldPics))
             : PostComposerForm::addForm(m_subjectTF->text(), m_contentTV->toPlainText(), m_chosenFTD.lId, m_isAnonymousFlag);
    // The file block gets its own copy of the list, so it depends neither on the composer being
    // alive nor on later changes to m_media.
    const QList<PostComposerForm::MediaEntry> media = m_media;
    FormDataBlock files = [media, edit](MultipartFormData &formData) { PostComposerForm::appendFiles(formData, media, edit); };
    // The upload may outlive the composer ("取消" lets it go on): the handlers check first.
    QPointer<KIVCreateMyBBSViewController> self(this);
    HttpSuccess success = [self](HttpOperation *, const QJsonObject &reply) {
        if (!self)
            return;
        const int code = replyCode(reply);
        // A refusal by the server shows its reason and enables the button again, with the form
        // still filled in.
        if (code != kReplyCodeSuccess) {
            KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
            self->m_rightBBI->setEnabled(true);
            return;
        }
        if (!reply.contains(QStringLiteral("data"))) {
            self->m_rightBBI->setEnabled(true);
            return;
        }
        qDebug() << "上传完成 ===" << replyDesc(reply);
        self->finishUpload(true);
    };
    HttpFailure failure = [self](HttpOperation *, const HttpError &error) {
        qDebug() << "上传失败->" << error.message;
        if (self)
            self->finishUpload(false);
    };
    HttpOperation *operation = edit ? HttpUtil::sharedManager().updateForumBBS(params, files, success, failure)
                                    : HttpUtil::sharedManager().addForumBBS(params, files, success, failure);
    // The operation may be null, in which case there is no progress to follow.
    if (operation)
        operation->setUploadProgressHandler([self](qint64, qint64 written, qint64 expected) {
            // Without a known total there is nothing to divide by, so the report is skipped.
            // Otherwise 512 of 2048 bytes give 0.25 and set the bar to 250.
            if (!self || expected <= 0)
                return;
            const float progress = float(written) / float(expected);
            self->m_progressView->setValue(int(progress * 1000));
        });
}

// Ends an upload that was accepted or whose request failed. Success closes the composer; failure
// keeps it open with the button enabled, so the user can try again.
void KIVCreateMyBBSViewController::finishUpload(bool success)
{
    m_progressView->setValue(1000);
    m_progressView->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: red; }"));
    m_progressView->hide();
    if (success)
        close();
    else
        m_rightBBI->setEnabled(true);
}
