#include "OptionsCommand.h"

#include "OptsDlg.h"

#include "CatalogueSession.h"
#include "WebSearchTab.h"

namespace options {

bool OptsActExecute(QWidget *parent, db::CatalogueSession &session, QStringList &WebNames,
                    QStringList &WebURLs, const std::function<void()> &BuildWebMenu)
{
    TOptsDlg dlg(session, parent);
    dlg.Web->clearRows();
    for (qsizetype i = 0; i < WebNames.size(); ++i)
        dlg.AddWebItem(WebNames[i], WebURLs.value(i));
    const bool accepted = dlg.exec() == QDialog::Accepted;
    // The lists' changes are made durable as the dialog closes: the record dialog offers the
    // committed values.
    session.MainTransaction.commit();
    if (!accepted)
        return false;
    WebNames.clear();
    WebURLs.clear();
    for (int i = 0; i < dlg.Web->rowCount(); ++i) {
        WebNames.append(dlg.Web->rowName(i));
        WebURLs.append(dlg.Web->rowUrl(i));
    }
    if (BuildWebMenu)
        BuildWebMenu();
    return true;
}

} // namespace options
