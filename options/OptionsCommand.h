#pragma once

#include <QStringList>
#include <functional>

class QWidget;

namespace db {
struct CatalogueSession;
}

namespace options {

// The main window's "&Options" command. Shows the options dialog with the web searches; on OK the
// rows replace WebNames and WebURLs and BuildWebMenu runs. Lookup list changes made in the dialog
// are in MainTransaction either way, and are committed when the dialog closes. Returns whether the
// dialog was closed with OK.
bool OptsActExecute(QWidget *parent, db::CatalogueSession &session, QStringList &WebNames,
                    QStringList &WebURLs, const std::function<void()> &BuildWebMenu);

} // namespace options
