#pragma once
// Settings of the library that are not in the database: the application role's
// password and the development connection values. They live in an INI file, never in
// the code: $VARNO_CONFIG when set, else ~/.config/varno/varno.conf.
#include <QString>

namespace varno::host {

QString settingsFile();
// Value of a key ("database/role_password"); defaultValue when missing.
QString setting(const QString& key, const QString& defaultValue = QString());

}  // namespace varno::host
