/*
 * Builds a fixed-size about dialog with the application icon, the title in a larger bold font, a
 * version line, the author, and clickable homepage and email links above an OK button that accepts
 * the dialog. The version label is the only widget kept as a member, so setVersion and versionText
 * can reach it after construction. Its text stays empty until setVersion is called.
 */
#include "AboutBox.h"

#include "AppInfo.h"
#include "Icons.h"

#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QLabel *linkLabel(const QString &text, const QString &target, QWidget *parent)
{
    // Both the target and the shown text are HTML-escaped before they go into the anchor, so an
    // "&" or "<" in an address or title cannot break the markup.
    auto *l = new QLabel(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), text.toHtmlEscaped()),
        parent);
    l->setTextFormat(Qt::RichText);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // A click hands the link to the desktop's default handler; for the email label the "mailto:"
    // target opens a mail program. The label is the connection's context, so the connection ends
    // with the label.
    QObject::connect(l, &QLabel::linkActivated, l,
                     [](const QString &link) { QDesktopServices::openUrl(QUrl(link)); });
    return l;
}

} // namespace

TAbout::TAbout(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(302, 216);

    auto *icon = new QLabel(this);
    icon->setPixmap(icons::Application().pixmap(32, 32));
    auto *product = new QLabel(appinfo::Title, this);
    QFont big = product->font();
    // Six points above the inherited size: a 9-point font becomes 15 points.
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    product->setFont(big);
    VersionLabel = new QLabel(this);
    auto *author = new QLabel(appinfo::Author, this);

    auto *contact = new QGridLayout;
    contact->addWidget(new QLabel(QStringLiteral("Contact:"), this), 0, 0, 1, 2);
    contact->addWidget(new QLabel(QStringLiteral("Homepage:"), this), 1, 0);
    contact->addWidget(linkLabel(appinfo::HomePage, appinfo::HomePage, this), 1, 1);
    contact->addWidget(new QLabel(QStringLiteral("Email:"), this), 2, 0);
    contact->addWidget(
        linkLabel(appinfo::SupportEmail, QStringLiteral("mailto:") + appinfo::SupportEmail, this),
        2, 1);
    contact->setColumnStretch(1, 1);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *head = new QGridLayout;
    // The icon spans rows 0 to 2 of column 0, so title, version and author stack beside it;
    // stretching column 1 gives them the remaining width.
    head->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    head->addWidget(product, 0, 1);
    head->addWidget(VersionLabel, 1, 1);
    head->addWidget(author, 2, 1);
    head->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(contact);
    // The stretch pushes the separator and the OK button to the bottom of the fixed-size dialog.
    layout->addStretch(1);
    layout->addWidget(line);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
}

void TAbout::setVersion(const QString &version)
{
    // setVersion("1.2") shows "Version 1.2", and versionText then returns that full string, prefix
    // included.
    VersionLabel->setText(QStringLiteral("Version %1").arg(version));
}

QString TAbout::versionText() const { return VersionLabel->text(); }
