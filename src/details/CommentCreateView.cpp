#include "details/CommentCreateView.h"

#include "attachments/AttachmentField.h"
#include "attachments/AttachmentUploader.h"
#include "details/CommentDraft.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/Style.h"
#include "platform/ui/ViewController.h"
#include "session/RequestWrites.h"
#include "site/Bundle.h"
#include "ui/HeightAnimation.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

QString commentCreateViewText(const char *key) { return Bundle::localized(QString::fromUtf8(key)); }

} // namespace

CommentCreateView::CommentCreateView(platform::ViewController *currentVC, const QString &issueId,
                                     const QString &portalId, platform::ActivityIndicator *activityIndicatorView,
                                     QWidget *parent)
    : QWidget(parent), currentVC(currentVC), issueId(issueId), portalId(portalId),
      activityIndicatorView(activityIndicatorView)
{
    setObjectName(QStringLiteral("commentCreateView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("commentTextView"));
    platform::Style::setRole(text_, platform::Style::Role::Field);
    text_->setPlaceholderText(commentCreateViewText("addCommentPlaceHolder"));
    text_->setAccessibleName(commentCreateViewText("addComment"));
    text_->setTabChangesFocus(true);
    text_->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Regular"), 15));
    text_->setMinimumHeight(140);
    // The text keeps clear of the field's rounded edge.
    text_->document()->setDocumentMargin(8);
    QPalette palette = text_->palette();
    palette.setColor(QPalette::Text, platform::NamedColors::color(QStringLiteral("CommentTextColor")));
    text_->setPalette(palette);
    column->addWidget(text_);
    connect(text_, &QPlainTextEdit::textChanged, this, [this] {
        if (draft_)
            draft_->text = text_->toPlainText();
    });

    attachmentView_ = new QWidget(this);
    attachmentView_->setObjectName(QStringLiteral("attachmentView"));
    auto *attachmentColumn = new QVBoxLayout(attachmentView_);
    attachmentColumn->setContentsMargins(0, 0, 0, 0);
    draft_ = new CommentDraft;
    connect(draft_, &CommentDraft::sendFinished, this, &CommentCreateView::uploadEnded);
    connect(draft_, &CommentDraft::sendBegan, this, [this] { showSending(true); });
    addAttachmentView = draft_->field;
    addAttachmentView->currentVC = currentVC;
    fieldWidget_ = addAttachmentView->makeWidget();
    attachmentColumn->addWidget(fieldWidget_);
    attachmentView_->hide();
    column->addWidget(attachmentView_);
    grow_ = new HeightAnimation(attachmentView_);
    // Once grown the field takes the height its items need again.
    connect(grow_, &HeightAnimation::stepped, this, [this](int height) {
        if (!grow_->isRunning() && height == grow_->targetHeight()) {
            attachmentView_->setMinimumHeight(0);
            attachmentView_->setMaximumHeight(QWIDGETSIZE_MAX);
        }
    });

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    attach_ = new QPushButton(platform::IconGlyphs::text(QStringLiteral("attachment")), this);
    attach_->setObjectName(QStringLiteral("buttonAttachment"));
    attach_->setFont(platform::IconGlyphs::fontFor(QStringLiteral("attachment"), 20));
    // The field shown above has an "Add attachment" control of its own: this one is named
    // for what it adds to.
    attach_->setAccessibleName(commentCreateViewText("attachToComment"));
    attach_->setCursor(Qt::PointingHandCursor);
    attach_->setFlat(true);
    QPalette ink = attach_->palette();
    ink.setColor(QPalette::ButtonText, platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
    attach_->setPalette(ink);
    attach_->setMinimumSize(platform::Style::controlHeight, platform::Style::controlHeight);
    connect(attach_, &QPushButton::clicked, this, &CommentCreateView::showAttachmentView);
    buttons->addWidget(attach_);
    buttons->addStretch(1);
    submit_ = new QPushButton(commentCreateViewText("submit"), this);
    submit_->setObjectName(QStringLiteral("submitButton"));
    platform::Style::setRole(submit_, platform::Style::Role::Primary);
    submit_->setMinimumHeight(platform::Style::controlHeight);
    submit_->setMinimumWidth(120);
    connect(submit_, &QPushButton::clicked, this, &CommentCreateView::createRequest);
    buttons->addWidget(submit_);
    column->addLayout(buttons);

    atachementupload = draft_->uploader;
    followUploadControls();
}

void CommentCreateView::followUploadControls()
{
    // The box's own way into the add menu is one of the controls that change the list: it
    // rests while the files go up, as the field's own add buttons do.
    const auto show = [this] { attach_->setEnabled(addAttachmentView->uploadControls().addEnabled); };
    connect(addAttachmentView.get(), &AttachmentField::uploadControlsChanged, attach_, show);
    show();
}

CommentCreateView::~CommentCreateView()
{
    RequestWrites *writes = RequestWrites::session();
    // A sign-out ends the draft with its session: the files stop going and no later box,
    // the next user's included, finds its text.
    if (writes && !dropDraft_ && draft_->ofCurrentSession() && (draft_->isSending() || draft_->holdsSomething())) {
        // The send runs on, and the text and files wait for the request's next box.
        moveToScreen(nullptr, nullptr);
        writes->keep(draft_->requestKey, RequestWrites::Kind::Comment, draft_);
    } else {
        delete draft_;
    }
}

void CommentCreateView::setRequestKey(const QString &key) { draft_->requestKey = key; }

void CommentCreateView::takeDraft(CommentDraft *kept)
{
    if (!kept || kept == draft_)
        return;
    delete fieldWidget_;
    delete draft_;
    draft_ = kept;
    draft_->setParent(nullptr);
    connect(draft_, &CommentDraft::sendFinished, this, &CommentCreateView::uploadEnded);
    connect(draft_, &CommentDraft::sendBegan, this, [this] { showSending(true); });
    addAttachmentView = draft_->field;
    atachementupload = draft_->uploader;
    fieldWidget_ = addAttachmentView->makeWidget();
    attachmentView_->layout()->addWidget(fieldWidget_);
    followUploadControls();
    if (!addAttachmentView->collectionViewContentArray.isEmpty())
        attachmentView_->show();
    const QString commentCreateViewText = draft_->text;
    text_->setPlainText(commentCreateViewText);
    showSending(draft_->isSending());
    moveToScreen(currentVC, activityIndicatorView);
}

void CommentCreateView::showAttachmentView()
{
    if (attachmentView_->isHidden()) {
        const int height = attachmentView_->sizeHint().height();
        attachmentView_->setFixedHeight(0);
        attachmentView_->show();
        grow_->animateTo(height);
    }
    addAttachmentView->addAttachmentPressed();
}

void CommentCreateView::createRequest()
{
    const QString comment = text_->toPlainText();
    // Spaces are a comment too: the site keeps what was written.
    if (comment.isEmpty() && addAttachmentView->collectionViewContentArray.isEmpty()) {
        if (currentVC) {
            auto *alert = new platform::AlertController(commentCreateViewText("enterValue"), QString());
            alert->addAction(commentCreateViewText("ok"), platform::AlertAction::Style::Default);
            currentVC->present(alert, true);
        }
        return;
    }
    atachementupload->issueId = issueId;
    atachementupload->portalId = portalId;
    atachementupload->currentViewController = currentVC;
    atachementupload->activityIndicatorView = activityIndicatorView;
    draft_->text = comment;
    // The send is the session's from here: it runs to its end whichever way the box goes.
    draft_->send();
}

bool CommentCreateView::isSending() const { return draft_ && draft_->isSending(); }

void CommentCreateView::moveToScreen(platform::ViewController *screen, platform::ActivityIndicator *indicator)
{
    currentVC = screen;
    activityIndicatorView = indicator;
    addAttachmentView->currentVC = screen;
    atachementupload->currentViewController = screen;
    atachementupload->activityIndicatorView = indicator;
    if (indicator && isSending())
        indicator->startAnimating();
}

void CommentCreateView::showSending(bool sending)
{
    submit_->setEnabled(!sending);
    // What goes is what the box shows: the text rests until the send has ended.
    text_->setReadOnly(sending);
}

void CommentCreateView::uploadEnded(bool success)
{
    // A sent comment's box goes with the reload; until then nothing more is sent from it.
    showSending(success);
    emit sendingEnded(success);
}
