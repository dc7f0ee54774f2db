#pragma once

#include "XmlImportMode.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace exchange {

// The XML import dialog: a mode per field of the import list, shown as a check box with three
// states (grayed "set if empty", checked "overwrite", unchecked "don't import"), and the file name.
// It only reads and fills its controls; the command does the import.
class TxmlConfigForm final : public QDialog {
    Q_OBJECT
public:
    explicit TxmlConfigForm(QWidget *parent = nullptr);

    void setModes(const XmlFieldValues &values);
    // 0 for grayed, 1 for checked, 2 for unchecked, per position.
    XmlFieldValues modes() const;
    QString fileName() const;
    void setFileName(const QString &name);

    QListWidget *FieldList;
    QPushButton *OverwriteBtn;
    QPushButton *SetIfExmptyBtn;
    QLineEdit *FileEdit;
    QPushButton *Button1;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

private:
    void OverwriteBtnClick();
    void SetIfExmptyBtnClick();
    void FileEditChange();
    void Button1Click();
    void setAll(Qt::CheckState state);
    QGroupBox *makeFieldGroup();
    QGroupBox *makeFileGroup();
};

} // namespace exchange
