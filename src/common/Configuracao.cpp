#include "host/Settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace varno::host {

QString settingsFile() {
  QString path = qEnvironmentVariable("VARNO_CONFIG");
  if (!path.isEmpty()) return path;
  return QDir::homePath() + "/.config/varno/varno.conf";
}

QString setting(const QString& key, const QString& defaultValue) {
  QSettings s(settingsFile(), QSettings::IniFormat);
  return s.value(key, defaultValue).toString();
}

}  // namespace varno::host
