#pragma once

#include "CsvFormat.h"

#include <QDialog>

class QCheckBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

// The CSV settings dialog of both the export and the import: the fields to write or read in file
// column order, the delimiter and text qualifier, the header choice and the file. It only shows and
// collects choices; the commands fill it and read it back.
class TcsvConfigForm : public QDialog {
    Q_OBJECT
public:
    explicit TcsvConfigForm(QWidget *parent = nullptr);

    // The export's title and header caption ("Add header"); the import's are the default.
    void setForExport();
    // Shows the settings: CatList with the first `offered` catalogue fields and the bottle values,
    // SelList with the chosen ones, the edits and the check box.
    void setSettings(const exchange::CsvSettings &settings, int offered);
    // The choices shown. Each SelList entry becomes its field number; an entry CatList does not
    // offer (a field only the export writes) keeps it too, so the columns after it still line
    // up, and the import ignores its values.
    exchange::CsvSettings settings() const;
    QString fileName() const;

    // The first character of the edit, or a null character when it is empty.
    QChar Delimiter() const;
    QChar Qualifier() const;

    QListWidget *CatList;
    QToolButton *AddBtn;
    QToolButton *DelBtn;
    QListWidget *SelList;
    QToolButton *UpBtn;
    QToolButton *DownBtn;
    QGroupBox *OptsGroup;
    QLabel *DelimLbl;
    QLineEdit *DelimEdit;
    QLabel *QualLbl;
    QLineEdit *QualEdit;
    QCheckBox *IgnoreCheck;
    QGroupBox *GroupBox1;
    QLineEdit *FileEdit;
    QPushButton *Button1;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

public slots:
    void AddBtnClick();
    void DelBtnClick();
    void UpBtnClick();
    void DownBtnClick();
    void Button1Click();

private slots:
    void DelimEditChange();
    void FileEditChange();

private:
    void FormCreate();
    void UpdateOkBtn();
    void moveCurrent(int step);
};
