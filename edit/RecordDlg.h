#pragma once

#include "RecordInput.h"

#include <QDialog>
#include <QImage>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QSlider;
class QSpinBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QToolButton;
class QPushButton;

namespace db {
struct CatalogueSession;
}

class PictureView;

namespace edit {

// The modal dialog in which one record is entered or changed. It only reads and fills its
// controls: the add and edit commands decide what is written.
class TRecordDlg final : public QDialog {
    Q_OBJECT
public:
    // Runs one web search: name and distillery as typed, the search's index.
    using WebSearchHook =
        std::function<void(const QString &name, const QString &distillery, int n)>;

    explicit TRecordDlg(db::CatalogueSession &session, QWidget *parent = nullptr);

    bool ImageChanged() const { return fImageChanged; }
    QString ImagePath() const { return fImagePath; }
    // True once the user removed the picture after the last file was opened: a removal wins.
    bool ImageRemoved() const { return fImageRemoved; }
    bool hasPicture() const;
    void showPicture(const QImage &picture);

    // Fills the boxes, the wish and transparent checks and the picture from a record's values;
    // the year boxes run the age rule as they are filled, after the age.
    void setInput(const RecordInput &in);
    // What the dialog holds now, with the picture choices made in it (no picture image).
    RecordInput input() const;

    // Fills a memo, whatever line breaks the text uses.
    static void setMemoText(QPlainTextEdit *memo, const QString &text);

    // Web search menu: one item per name ("-" is a separator line), tagged with its index.
    void setWebSearches(const QStringList &names, WebSearchHook hook);

    QLineEdit *NameEdit, *AgeEdit, *DistEdit, *BotEdit, *StrengthEdit, *VolumeEdit, *PriceEdit,
        *RatingEdit;
    QComboBox *DistCombo, *BottlerCombo, *CatCombo, *TypeCombo, *GroupCombo, *LocationCombo,
        *ColorCombo;
    QPlainTextEdit *NoseMemo, *TasteMemo, *FinishMemo, *CommentMemo, *URLMemo;
    QCheckBox *WishCheck, *TransparentCheck;
    // The bottle row: bottles owned, the stage and opening date of the one in use, its fill level.
    QSpinBox *OwnedSpin;
    QComboBox *StageCombo;
    QDateEdit *OpenedEdit;
    QSlider *FillSlider;
    QLabel *FillLabel;
    PictureView *Image;
    QToolButton *OpenBtn, *SaveBtn, *DelBtn, *WebBtn;
    QPushButton *ClearBtn, *OKBtn, *CancelBtn;
    QMenu *WebPopup2;

    // Loads a picture file as the open button does after its dialog; false (and a message box)
    // when the file cannot be read or is no picture: the picture shown and kept stays.
    bool loadPictureFile(const QString &path);
    // Puts the focus on the control of an input.
    void focusInput(Input input);

    // OK closes the dialog only with inputs the catalogue can store; otherwise a note names the
    // box and the dialog stays open with everything typed.
    void accept() override;
    // Writes the shown picture as a Windows bitmap, whatever the file name says.
    bool savePictureFile(const QString &path) const;

public slots:
    void DistEditChange();
    void OpenBtnClick();
    void SaveBtnClick();
    void DelBtnClick();
    void ClearBtnClick();
    void WebBtnMouseUp();
    void WebPopup2ItemClick(QAction *item);

private:
    void FormCreate(db::CatalogueSession &session);
    void buildControls();
    void limitInputs(db::CatalogueSession &session);
    bool dropControlCharacters();
    bool readNumberBoxes();
    bool checkBottle();
    QWidget *buildBottleRow();
    void setBottle(const db::BottleState &state);
    db::BottleState bottle() const;
    void bottleEdited();
    QWidget *inputControl(Input input) const;
    QWidget *fieldControl(db::Field field) const;

    bool fImageChanged = false;
    QString fImagePath;
    bool fImageRemoved = false;
    QDate fFinished;             // kept from the stored state while the bottle stays finished
    bool fBottleChanged = false; // the user changed the bottle row
    bool fFillingBottle = false;
    WebSearchHook fWebSearch;
};

} // namespace edit
