#pragma once

#include <QString>

// Everything the program says about itself, in one place.
namespace appinfo {

inline const QString Title = QStringLiteral("Drammery");
inline const QString Version = QStringLiteral(DRAMMERY_VERSION);
inline const QString Author = QStringLiteral("Written by the Drammery developers");
inline const QString HomePage = QStringLiteral("https://drammery.example.org/");
inline const QString DonationPage = QStringLiteral("https://drammery.example.org/donate");
inline const QString SupportEmail = QStringLiteral("support@drammery.example.org");
// The desktop entry, icon and metainfo are installed under this name (dist/).
inline const QString DesktopId = QStringLiteral("org.example.drammery");
inline const QString DefaultCatalogueName = QStringLiteral("whisky.wdb");
inline const QString SettingsFileName = QStringLiteral("whiskyconf.ini");

} // namespace appinfo
