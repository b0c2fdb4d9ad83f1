#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class ViewController;

// The screens the exhibition home opens. Each is made by a factory that the screen's own
// module installs; until then a placeholder shows the screen's name and its properties.
namespace ExhibitionTargets {
struct Factories
{
    std::function<ViewController *(int exhibitionId)> hubPage;
    std::function<ViewController *(int eeId, int enterpriseId, int fromUserId)> exhibitorPage;
    std::function<ViewController *(int productId, int operationFlag)> productDetail;
    std::function<ViewController *(const QString &webTitle, const QString &url)> webPage;
    // The quick filter page; its save is reported through onSaved.
    std::function<ViewController *(std::function<void()> onSaved)> quickFilter;
    std::function<ViewController *(int dActionOpt)> qrScanner;
    // Hands an address to the system, outside the application.
    std::function<void(const QUrl &url)> openExternalUrl;
};

// The factories in use; unset ones fall back to placeholders and QDesktopServices.
Factories &factories();

ViewController *hubPage(int exhibitionId);
ViewController *exhibitorPage(int eeId, int enterpriseId, int fromUserId);
ViewController *productDetail(int productId, int operationFlag);
ViewController *webPage(const QString &webTitle, const QString &url);
ViewController *quickFilter(std::function<void()> onSaved);
ViewController *qrScanner(int dActionOpt);
void openExternalUrl(const QUrl &url);
} // namespace ExhibitionTargets
