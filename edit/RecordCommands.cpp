#include "RecordCommands.h"

#include "RecordDlg.h"
#include "RecordHost.h"
#include "RecordInput.h"
#include "RecordWriter.h"

#include "CatalogueNode.h"

#include "CatalogueGuard.h"
#include "CatalogueSession.h"
#include "ErrorKind.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace edit {

namespace {

std::unique_ptr<TRecordDlg> createDialog(RecordHost &host)
{
    auto dialog = std::make_unique<TRecordDlg>(host.session(), host.dialogParent());
    dialog->setWebSearches(host.webNames(),
                           [&host](const QString &name, const QString &distillery, int n) {
                               host.doWebSearch(name, distillery, n);
                           });
    return dialog;
}

QString positiveText(double value, const QString &text) { return value > 0 ? text : QString(); }

// The values the edit command shows for a stored record, with its picture when it can be read.
RecordInput storedInput(const CatalogueNodeData &node, db::CatalogueSession &s)
{
    using F = db::Field;
    RecordInput in;
    in[F::Name] = node.name;
    in[F::Age] = positiveText(node.age, QString::number(node.age));
    in[F::Distilled] = positiveText(node.distilled, QString::number(node.distilled));
    in[F::Bottled] = positiveText(node.bottled, QString::number(node.bottled));
    in[F::Strength] = positiveText(node.strength, FormatShortNumber(node.strength));
    in[F::Volume] = positiveText(node.volume, FormatShortNumber(node.volume));
    in[F::Price] = positiveText(node.price, FormatShortNumber(node.price));
    in[F::Rating] = positiveText(node.rating, QString::number(node.rating));
    for (const F field : NoteFields)
        in[field] = StoredFieldText(field, node);
    for (const F field : LookupFields)
        in[field] = StoredFieldText(field, node);
    in.wish = node.wish;
    in.bottle = node.bottle;
    if (node.img > 0 && LoadRecordPicture(s, node.img, in.picture, in.transparent))
        in.hasPicture = !in.picture.isNull();
    return in;
}

// Shows the dialog until its inputs are written or it is cancelled: a write that fails reopens it
// with everything typed, after a note naming the inputs. False when cancelled.
template <typename Write> bool execUntilWritten(RecordHost &host, TRecordDlg &dialog, Write write)
{
    while (dialog.exec() == QDialog::Accepted) {
        try {
            write(dialog.input());
            return true;
        } catch (const RecordWriteError &e) {
            if (db::KindOf(e) == db::ErrorKind::UpdateConflict) {
                QMessageBox::information(host.dialogParent(),
                                         QGuiApplication::applicationDisplayName(),
                                         UpdateConflictText);
                host.refreshCatalogue();
                // The next try is measured against what is stored now.
                host.session().MainTransaction.start();
                continue;
            }
            QString text = e.message();
            if (!text.isEmpty() && text.back() > u'.')
                text += u'.';
            QMessageBox::critical(host.dialogParent(), QGuiApplication::applicationDisplayName(),
                                  QStringLiteral("The record was not stored.\n%1").arg(text));
            if (!e.inputs().isEmpty())
                dialog.focusInput(e.inputs().front());
        }
    }
    return false;
}

} // namespace

void AddActExecute(RecordHost &host)
{
    const db::CatalogueGuard guard(host.session().CatalogueDb);
    auto dialog = createDialog(host);
    qint32 wid = -1;
    if (!execUntilWritten(host, *dialog, [&](const RecordInput &in) {
            guard.check();
            wid = AddRecord(host.session(), in);
        }))
        return;
    host.setSelWID(wid);
    host.showChangedRecord(wid);
    host.addToCounts(1, 0);
    host.updateStatusLine();
}

void EditActExecute(RecordHost &host)
{
    const CatalogueNodeData *focused = host.focusedNode();
    if (!focused || !focused->isRecord())
        return;
    const CatalogueNodeData stored = *focused; // showing the change below frees the node
    const db::CatalogueGuard guard(host.session().CatalogueDb);
    // The snapshot the write runs in starts now: a change another client commits while the
    // dialog is open makes the write fail as a conflict instead of being written over.
    host.session().MainTransaction.start();
    auto dialog = createDialog(host);
    dialog->setInput(storedInput(stored, host.session()));
    execUntilWritten(host, *dialog, [&](const RecordInput &in) {
        guard.check();
        UpdateRecord(host.session(), stored, in);
    });
    host.setSelWID(stored.wid);
    host.showChangedRecord(stored.wid);
    host.updateStatusLine();
}

void DeleteActExecute(RecordHost &host)
{
    std::vector<qint32> records;
    for (const CatalogueNodeData *node : host.selectedNodes()) {
        if (node->isRecord())
            records.push_back(node->wid);
    }
    if (records.empty())
        return;
    const db::CatalogueGuard guard(host.session().CatalogueDb);
    QMessageBox question(QMessageBox::Question, QStringLiteral("Confirmation"),
                         QStringLiteral("Really delete all selcted records?"),
                         QMessageBox::Yes | QMessageBox::No, host.dialogParent());
    question.setDefaultButton(QMessageBox::No);
    question.setEscapeButton(QMessageBox::No);
    if (question.exec() != QMessageBox::Yes)
        return;
    guard.check();

    // Every statement first: a failure rolls all of them back and the tree still shows them all.
    auto &s = host.session();
    for (const qint32 wid : records) {
        s.MainQuery.setSql(QStringLiteral(R"(DELETE FROM whisky WHERE "wid" = %1)").arg(wid));
        s.MainQuery.execute();
    }
    for (const qint32 wid : records) {
        host.removeRecord(wid);
        host.addToCounts(-1, -1);
    }
    host.updateStatusLine();
}

} // namespace edit
