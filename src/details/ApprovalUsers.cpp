#include "details/ApprovalUsers.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "site/Bundle.h"
#include "ui/CustomImageView.h"

#include "ui_ApprovalUsers.h"

#include <QVBoxLayout>

namespace {

constexpr qreal kApprovalUsersMarkSize = 16;

void showMark(QLabel *label, const QString &glyph, const QColor &color)
{
    label->setFont(platform::IconGlyphs::fontFor(glyph, kApprovalUsersMarkSize));
    const QString text = platform::IconGlyphs::text(glyph);
    // One character: a glyph outside the basic plane is two UTF-16 units.
    const QList<uint> codes = text.toUcs4();
    const char32_t first = codes.isEmpty() ? 0 : char32_t(codes.constFirst());
    label->setText(codes.isEmpty() ? QString() : QString::fromUcs4(&first, 1));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

} // namespace

QColor ApprovalUsers::approvedMarkColor() { return QColor::fromRgbF(0.4f, 0.82f, 0.75f, 1.0f); }
QColor ApprovalUsers::declinedMarkColor() { return QColor::fromRgbF(0.93f, 0.45f, 0.44f, 1.0f); }

ApprovalUsers::ApprovalUsers(const std::optional<QString> &name, const std::optional<QString> &email,
                             const std::optional<QString> &decision, const std::optional<QString> &avatarUrl,
                             QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::ApprovalUsers>())
{
    setObjectName(QStringLiteral("approvalUsers"));
    container_ = new QWidget(this);
    ui_->setupUi(container_);
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(container_);

    ui_->labelUserName->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Medium"), 14));
    ui_->labelEmail->setFont(platform::Fonts::systemFont(12));
    QPalette namePalette = ui_->labelUserName->palette();
    namePalette.setColor(QPalette::WindowText, platform::NamedColors::color(QStringLiteral("TitleTextColor")));
    ui_->labelUserName->setPalette(namePalette);
    QPalette mailPalette = ui_->labelEmail->palette();
    mailPalette.setColor(QPalette::WindowText, platform::NamedColors::color(QStringLiteral("DescriptionTextColor")));
    ui_->labelEmail->setPalette(mailPalette);

    ui_->labelUserName->setText(name.value_or(QString()));
    ui_->labelEmail->setText(email.value_or(QString()));
    ui_->labelEmail->setHidden(ui_->labelEmail->text().isEmpty());
    showDecision(decision);
    // A person's picture is drawn round wherever people are shown.
    ui_->imageView->setRound(true);
    if (avatarUrl)
        ui_->imageView->loadImage(*avatarUrl);
    else
        ui_->imageView->loadImage(QString(), QStringLiteral("default_User"));
}

ApprovalUsers::~ApprovalUsers() = default;

void ApprovalUsers::showDecision(const std::optional<QString> &decision)
{
    // The mark is a glyph of an icon font: its name says what it means.
    QString name;
    if (decision == QStringLiteral("approved")) {
        showMark(ui_->accessory, QStringLiteral("done"), approvedMarkColor());
        name = QStringLiteral("decisionApproved");
    } else if (decision == QStringLiteral("declined")) {
        showMark(ui_->accessory, QStringLiteral("clear"), declinedMarkColor());
        name = QStringLiteral("decisionDeclined");
    } else {
        ui_->accessory->clear();
        name = QStringLiteral("decisionPending");
    }
    ui_->accessory->setAccessibleName(Bundle::localizedString(name));
}

QWidget *ApprovalUsers::containerView() const { return container_; }
CustomImageView *ApprovalUsers::imageView() const { return ui_->imageView; }
platform::SRCopyableLabel *ApprovalUsers::labelUserName() const { return ui_->labelUserName; }
QLabel *ApprovalUsers::labelEmail() const { return ui_->labelEmail; }
QLabel *ApprovalUsers::accessory() const { return ui_->accessory; }
