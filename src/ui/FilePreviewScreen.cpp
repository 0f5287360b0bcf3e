#include "ui/FilePreviewScreen.h"

#include "platform/ui/NamedColors.h"

#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

FilePreviewScreen::FilePreviewScreen(const QString &filePath, const QString &screenName, QObject *parent)
    : platform::ViewController(parent), filePath_(filePath), screenName_(screenName)
{
    setTitle(QFileInfo(filePath).fileName());
}

QWidget *FilePreviewScreen::loadView()
{
    auto *root = new QWidget;
    root->setObjectName(screenName_);
    root->setAutoFillBackground(true);
    QPalette ground = root->palette();
    ground.setColor(QPalette::Window, platform::NamedColors::color(QStringLiteral("SurfaceColor")));
    root->setPalette(ground);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);

    const Content content = makeContent(root);
    if (content.view) {
        layout->addWidget(content.view, 1);
        return root;
    }
    auto *notice = new QLabel(content.notice, root);
    notice->setObjectName(content.noticeName);
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    layout->addWidget(notice, 1);
    return root;
}
