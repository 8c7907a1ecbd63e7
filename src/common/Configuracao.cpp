/*
 * Finds the settings file, reads single keys from it and prepares a fresh database session with
 * them. The session set-up takes the role's password from the settings but the company from the
 * connection's own parameters.
 */
#include "common/Configuracao.h"

#include <QDir>
#include <QSettings>
#include <algorithm>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

namespace varno::common {

QString settingsFile() {
  QString path = qEnvironmentVariable("VARNO_CONFIG");
  if (!path.isEmpty()) return path;
  return QDir::homePath() + "/.config/varno/varno.conf";
}

QString setting(const QString& key, const QString& defaultValue) {
  // Opened anew for each call, with nothing kept between calls. The part of the key before the
  // slash is the INI section.
  QSettings s(settingsFile(), QSettings::IniFormat);
  return s.value(key, defaultValue).toString();
}

void HabilitaSessao(db::Connection& connection, bool withCompany) {
  std::string pw = setting("database/role_password").toStdString();
  // Sent as an unquoted word, as the original did: refuse anything that could change
  // the statement instead of pasting it.
  if (pw.empty() || pw.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_$#") !=
                        std::string::npos)
    throw db::DbError("A senha do papel da aplicação (database/role_password em " + settingsFile().toStdString() +
                      ") está vazia ou tem caracteres não permitidos.");
  db::withQuery(connection, [&](db::Query& q) {
    q.sql().setText("SET ROLE VARNO_USER IDENTIFIED BY " + pw);
    q.execSql();
    q.sql().setText("BEGIN VARNO.SET_NLS_PARAMETERS; END;");
    q.execSql();
    if (withCompany) {
      double empresa = 1;
      // The default is assigned again after a failed parse, so 1 holds whatever the parser did to
      // the variable.
      if (!db::parseFloatText(connection.param("DEFAULT COMPANY"), empresa)) empresa = 1;
      q.sql().setText("BEGIN VARNO.PKG_VARNO.SET_EMPRESA(:empresa); END;");
      q.paramByName("empresa").setAsFloat(empresa);
      q.execSql();
    }
  });
  std::fill(pw.begin(), pw.end(), '\0');
}

}  // namespace varno::common
