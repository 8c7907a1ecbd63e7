// The stand-in host program. It opens its own database session, writes the
// connection parameters as "*BDE*" session rows, loads the library by its absolute
// path beside this program, hands the session over with DBSync and offers the
// library's screens from its menu. LibExit runs before the library is unloaded.
#include <libpq-fe.h>

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <QTranslator>
#include <cstdio>

#include "HostWindow.h"

namespace {

QString env(const char* name, const char* fallback = "") {
  QString v = qEnvironmentVariable(name);
  return v.isEmpty() ? QString::fromUtf8(fallback) : v;
}

std::string quoteConn(const QString& v) {
  std::string out = "'";
  for (char c : v.toStdString()) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

bool writeSessionRows(PGconn* conn, const QList<QPair<QString, QString>>& params, QString& error) {
  int n = 0;
  for (const auto& [name, value] : params) {
    QByteArray nm = ("*BDE*" + name).toUtf8(), val = value.toUtf8(), pos = QByteArray::number(++n);
    const char* values[3] = {nm.constData(), val.constData(), pos.constData()};
    PGresult* r = PQexecParams(conn, "INSERT INTO varno.varno_session (name, c_value, n_value) VALUES ($1, $2, $3)", 3,
                               nullptr, values, nullptr, nullptr, 0);
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) error = QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    if (!ok) return false;
  }
  return true;
}

// The application role, enabled on the host's own session before the library gets it, as
// the original host did. Its password is a setting (never in the code); it goes to the
// server as a bound value, so no statement text or log line carries it.
bool enableApplicationRole(PGconn* conn, QString& error) {
  QString file = qEnvironmentVariable("VARNO_CONFIG");
  if (file.isEmpty()) file = QDir::homePath() + "/.config/varno/varno.conf";
  QByteArray pw = QSettings(file, QSettings::IniFormat).value("database/role_password").toString().toUtf8();
  if (pw.isEmpty()) {
    error = "a senha do papel da aplicação (database/role_password em " + file + ") não está definida.";
    return false;
  }
  const char* values[2] = {"VARNO_USER", pw.constData()};
  PGresult* r = PQexecParams(conn, "SELECT varno_login.enable_role($1, $2)", 2, nullptr, values, nullptr, nullptr, 0);
  bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
  if (!ok) error = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
  PQclear(r);
  pw.fill('\0');
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName("varno_host");
  // Qt's own texts in the host's language (1 Portuguese, 2 Spanish, 3 English) from its first
  // message on; the library installs the same when DBSync hands it the session.
  QTranslator qtTexts;
  const QString idioma = qEnvironmentVariable("VARNO_LANGUAGE", QStringLiteral("1"));
  if (idioma != QLatin1String("3") &&
      qtTexts.load(idioma == QLatin1String("2") ? QLocale(QLocale::Spanish, QLocale::Spain)
                                                : QLocale(QLocale::Portuguese, QLocale::Brazil),
                   QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(&qtTexts);
  const bool smoke = app.arguments().contains("--smoke");

  const QString host = env("VARNO_PGHOST"), port = env("VARNO_PGPORT", "5432");
  const QString dbname = env("VARNO_HOST_DB", "varno_demo");
  const QString user = env("VARNO_HOST_USER", "ADMIN");
  const QString password = env("VARNO_HOST_PASSWORD", qPrintable(env("VARNO_PW_ADMIN")));
  std::string conninfo = "host=" + quoteConn(host) + " port=" + quoteConn(port) + " dbname=" + quoteConn(dbname) +
                         " user=" + quoteConn(user) + " password=" + quoteConn(password);
  PGconn* conn = PQconnectdb(conninfo.c_str());
  if (PQstatus(conn) != CONNECTION_OK) {
    QString err = QString::fromUtf8(PQerrorMessage(conn));
    PQfinish(conn);
    std::fprintf(stderr, "varno_host: cannot connect: %s\n", qPrintable(err));
    if (!smoke) QMessageBox::critical(nullptr, "Varno", "Não foi possível conectar ao banco de dados:\n" + err);
    return 1;
  }

  QString error;
  if (!enableApplicationRole(conn, error)) {
    std::fprintf(stderr, "varno_host: cannot enable the application role: %s\n", qPrintable(error));
    if (!smoke) QMessageBox::critical(nullptr, "Varno", "Não foi possível habilitar o papel da aplicação:\n" + error);
    PQfinish(conn);
    return 1;
  }

  // The library's own connections (supervisor confirmation, traceability...) are
  // opened from these parameters.
  if (!writeSessionRows(conn, {{"SERVER NAME", host + ":" + port},
                               {"DATABASE NAME", dbname},
                               {"USER NAME", user},
                               {"PASSWORD", password},
                               {"LANGUAGE", env("VARNO_LANGUAGE", "1")},
                               {"DEFAULT COMPANY", env("VARNO_DEFAULT_COMPANY", "1")}},
                        error)) {
    std::fprintf(stderr, "varno_host: cannot write the session rows: %s\n", qPrintable(error));
    PQfinish(conn);
    return 1;
  }

  LibraryEntryPoints lib;
  QString path = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("libvarno.so");
  QString loadError = lib.load(path);
  if (!loadError.isEmpty()) {
    std::fprintf(stderr, "varno_host: cannot load %s: %s\n", qPrintable(path), qPrintable(loadError));
    PQfinish(conn);
    return 1;
  }
  lib.dbSync(nullptr, conn, nullptr);

  int rc;
  {
    HostWindow window(conn, &lib);
    window.show();
    // The manifest list is the program's main screen: open it at start (modeless,
    // so the host's menu stays usable).
    if (!app.arguments().contains("--no-manifest"))
      QTimer::singleShot(0, &window, [&] { lib.executaRomaneio(nullptr, 0); });
    // Start-up check: leave after a moment.
    if (smoke) QTimer::singleShot(1500, &app, [&] { window.close(); app.quit(); });
    rc = app.exec();
  }
  lib.libExit();
  lib.unload();
  PQfinish(conn);
  return rc;
}
