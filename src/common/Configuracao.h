#pragma once
// Settings of the library that are not in the database (the application role's
// password, the development connection values) and the session set-up every
// connection the library opens itself runs. The settings live in an INI file, never
// in the code: $VARNO_CONFIG when set, else ~/.config/varno/varno.conf.
#include <QString>

namespace varno::db {
class Connection;
}

namespace varno::common {

QString settingsFile();
// Value of a key ("database/role_password"); defaultValue when missing.
QString setting(const QString& key, const QString& defaultValue = QString());

// "SET ROLE VARNO_USER IDENTIFIED BY" + the role's password, VARNO.SET_NLS_PARAMETERS
// and, withCompany, the current company from the connection's "DEFAULT COMPANY"
// (1 when missing or not a number).
void HabilitaSessao(db::Connection& connection, bool withCompany);

}  // namespace varno::common
