#include "OptionsCommand.h"

#include "OptsDlg.h"
#include "WebSearchTab.h"

namespace options {

bool OptsActExecute(QWidget *parent, db::CatalogueSession &session, QStringList &WebNames,
                    QStringList &WebURLs, const std::function<void()> &BuildWebMenu)
{
    TOptsDlg dlg(session, parent);
    dlg.Web->clearRows();
    for (qsizetype i = 0; i < WebNames.size(); ++i)
        dlg.AddWebItem(WebNames[i], WebURLs.value(i));
    if (dlg.exec() != QDialog::Accepted)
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
