#include "RecordDlg.h"

#include "PictureFiles.h"
#include "PictureView.h"

#include "CatalogueSession.h"
#include "DataAccess.h"
#include "SqlText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace edit {

namespace {

// Any mouse button on the web button opens its menu, not only the left one.
class AnyButtonRelease final : public QObject {
public:
    AnyButtonRelease(QObject *parent, std::function<void()> action)
        : QObject(parent), m_action(std::move(action)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton) {
            m_action();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

int yearOf(const QLineEdit *edit)
{
    qint32 v = 0;
    return db::ReadInt32(edit->text().trimmed(), v) ? v : 0;
}

QString memoText(const QPlainTextEdit *memo)
{
    QString text = memo->toPlainText();
    db::NormalizeLineBreaks(text);
    return text;
}

} // namespace

TRecordDlg::TRecordDlg(db::CatalogueSession &session, QWidget *parent) : QDialog(parent)
{
    buildControls();
    connect(DistEdit, &QLineEdit::textChanged, this, &TRecordDlg::DistEditChange);
    connect(BotEdit, &QLineEdit::textChanged, this, &TRecordDlg::DistEditChange);
    connect(OpenBtn, &QToolButton::clicked, this, &TRecordDlg::OpenBtnClick);
    connect(SaveBtn, &QToolButton::clicked, this, &TRecordDlg::SaveBtnClick);
    connect(DelBtn, &QToolButton::clicked, this, &TRecordDlg::DelBtnClick);
    connect(ClearBtn, &QPushButton::clicked, this, &TRecordDlg::ClearBtnClick);
    connect(WebBtn, &QToolButton::clicked, this, &TRecordDlg::WebBtnMouseUp);
    WebBtn->installEventFilter(new AnyButtonRelease(WebBtn, [this] { WebBtnMouseUp(); }));
    connect(WebPopup2, &QMenu::triggered, this, &TRecordDlg::WebPopup2ItemClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate(session);
}

void TRecordDlg::FormCreate(db::CatalogueSession &session)
{
    fImageChanged = false;
    fImagePath.clear();
    const std::pair<QComboBox *, db::LookupKind> lists[] = {
        {LocationCombo, db::LookupKind::Location}, {DistCombo, db::LookupKind::Distillery},
        {CatCombo, db::LookupKind::Category},      {TypeCombo, db::LookupKind::Type},
        {GroupCombo, db::LookupKind::Group},       {BottlerCombo, db::LookupKind::Bottler},
        {ColorCombo, db::LookupKind::Color}};
    db::LookupList values;
    for (const auto &[combo, kind] : lists) {
        db::LoadLookupList(session, values, kind);
        for (const auto &entry : values)
            combo->addItem(entry.value, entry.id);
        combo->setCurrentIndex(-1); // a new record starts without a value
        combo->setEditText(QString());
    }
}

QString TRecordDlg::GetFieldText(int field) const
{
    switch (field) {
    case 0: return NameEdit->text();
    case 1: return AgeEdit->text();
    case 2: return StrengthEdit->text();
    case 3: return VolumeEdit->text();
    case 4: return PriceEdit->text();
    case 5: return RatingEdit->text();
    case 8: return DistEdit->text();
    case 9: return BotEdit->text();
    case 10: return memoText(NoseMemo);
    case 11: return memoText(TasteMemo);
    case 12: return memoText(FinishMemo);
    case 13: return memoText(CommentMemo);
    case 14: return memoText(URLMemo);
    case 15: return LocationCombo->currentText();
    case 16: return DistCombo->currentText();
    case 17: return CatCombo->currentText();
    case 18: return TypeCombo->currentText();
    case 19: return GroupCombo->currentText();
    case 20: return BottlerCombo->currentText();
    case 21: return ColorCombo->currentText();
    default: return {};
    }
}

void TRecordDlg::setMemoText(QPlainTextEdit *memo, const QString &text)
{
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    plain.replace(u'\r', u'\n');
    memo->setPlainText(plain);
}

void TRecordDlg::DistEditChange()
{
    const int age = yearOf(BotEdit) - yearOf(DistEdit);
    if (age > 0)
        AgeEdit->setText(QString::number(age));
}

bool TRecordDlg::hasPicture() const { return Image->hasPicture(); }

void TRecordDlg::showPicture(const QImage &picture) { Image->setPicture(picture); }

bool TRecordDlg::loadPictureFile(const QString &path)
{
    fImageChanged = true;
    fImagePath = path;
    fImageRemoved = false;
    QString error;
    const QImage picture = ReadPictureFile(path, error);
    if (picture.isNull()) {
        ShowPictureError(this, error);
        return false;
    }
    showPicture(picture);
    return true;
}

bool TRecordDlg::savePictureFile(const QString &path) const
{
    return hasPicture() && Image->picture().save(path, "BMP");
}

void TRecordDlg::OpenBtnClick()
{
    const QString path = ChoosePictureFile(this, QFileDialog::AcceptOpen);
    if (!path.isEmpty())
        loadPictureFile(path);
}

void TRecordDlg::SaveBtnClick()
{
    const QString path = ChoosePictureFile(this, QFileDialog::AcceptSave);
    if (!path.isEmpty() && hasPicture() && !savePictureFile(path))
        ShowPictureError(this, QStringLiteral("The picture could not be written to %1").arg(path));
}

void TRecordDlg::DelBtnClick()
{
    fImageRemoved = true;
    Image->clear();
}

void TRecordDlg::ClearBtnClick()
{
    // The years first: emptying them runs the age rule, which must not refill the age.
    for (QLineEdit *e : {DistEdit, BotEdit, AgeEdit, StrengthEdit, PriceEdit, RatingEdit})
        e->clear();
    for (QPlainTextEdit *m : {NoseMemo, TasteMemo, FinishMemo, CommentMemo, URLMemo})
        m->clear();
    for (QComboBox *c : {LocationCombo, DistCombo, CatCombo, TypeCombo, GroupCombo, BottlerCombo, ColorCombo}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    DelBtnClick();
}

void TRecordDlg::setWebSearches(const QStringList &names, WebSearchHook hook)
{
    fWebSearch = std::move(hook);
    WebPopup2->clear();
    for (int i = 0; i < names.size(); ++i) {
        if (names[i] == u"-") {
            WebPopup2->addSeparator();
            continue;
        }
        QString caption = names[i];
        caption.replace(u'&', QLatin1String("&&")); // shown as typed, no accelerator
        WebPopup2->addAction(caption)->setData(i);
    }
}

void TRecordDlg::WebBtnMouseUp()
{
    WebPopup2->popup(WebBtn->mapToGlobal(QPoint(WebBtn->width(), 0)));
}

void TRecordDlg::WebPopup2ItemClick(QAction *item)
{
    if (item && fWebSearch)
        fWebSearch(NameEdit->text(), DistCombo->currentText(), item->data().toInt());
}

} // namespace edit
