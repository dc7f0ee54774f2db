#pragma once

#include <QDialog>

class QLabel;

// The about box: product, version, author and how to reach us.
class TAbout final : public QDialog {
public:
    explicit TAbout(QWidget *parent = nullptr);
    // Shows "Version <version>".
    void setVersion(const QString &version);
    QString versionText() const;

private:
    QLabel *VersionLabel;
};
