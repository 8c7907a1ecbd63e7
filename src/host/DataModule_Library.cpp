#include "host/DataModule_Library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <stdexcept>

#include "common/Configuracao.h"
#include "platform/db/Query.h"
#include "platform/i18n/Language.h"

namespace varno::host {

TDataModule_Library* DataModule_Library = nullptr;

std::vector<std::string> TDataModule_Library::designTimeParams() {
  std::vector<std::string> lines = {
      "NET PROTOCOL=TNS",  "OPEN MODE=READ/WRITE", "SQLQRYMODE=SERVER", "SQLPASSTHRU MODE=SHARED AUTOCOMMIT",
      "ENABLE BCD=FALSE",  "ENABLE INTEGERS=FALSE", "ROWSET SIZE=20",   "BLOBS TO CACHE=6144",
      "BLOB SIZE=8192",    "BATCH COUNT=200",       "DEFAULT COMPANY=1"};
  // The development server, user and password are settings with no fixed value.
  for (const char* key : {"SERVER NAME", "USER NAME", "PASSWORD"}) {
    QString v = common::setting(QStringLiteral("development/") + QString(key).replace(' ', '_').toLower());
    if (!v.isEmpty()) lines.push_back(std::string(key) + "=" + v.toStdString());
  }
  return lines;
}

TDataModule_Library::TDataModule_Library(QObject* owner)
    : QObject(owner), siLangDispatcher_Main(i18n::Dispatcher::instance()) {
  setObjectName("DataModule_Library");
  Database1.setParamLines(designTimeParams());
  Database1.afterConnect = [this](db::Connection& c) { Database1AfterConnect(c); };
  DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() {
  // The host's session stays the host's: only let go of it.
  if (Database1.attached()) {
    Database1.closeDatasets();
    Database1.detach();
  } else {
    Database1.close();
  }
}

void TDataModule_Library::DataModuleCreate() {
  QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
  QString path = QDir(dir).filePath("traducaodevexpress.ini");
  if (!dir.isEmpty() && QFileInfo::exists(path)) cxLocalizer.loadFromFile(path, 1);
}

void RunSessionSetUp(db::Connection& connection, bool withCompany) { common::HabilitaSessao(connection, withCompany); }

void TDataModule_Library::Database1AfterConnect(db::Connection& connection) { RunSessionSetUp(connection, true); }

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
  db::withQuery(Database1, [&](db::Query& q) {
    q.sql().setText("BEGIN VARNO.PKG_VARNO.SET_EMPRESA(:empresa); END;");
    q.paramByName("empresa").setAsFloat(codigo_empresa);
    q.execSql();
  });
}

std::string LeSessaoHost(db::Connection& connection) {
  return db::withQuery(connection, [&](db::Query& q) {
    std::string lines;
    q.sql().setText("select * from varno.varno_session where name like '*BDE*%' order by n_value");
    q.open();
    // The list is text of name=value lines: a line break in a name or value would add
    // parameters the host never wrote (a second PASSWORD, another SERVER NAME), and a NUL
    // would cut the value short. Such a hand-over is refused whole, naming the parameter
    // but never showing its value.
    std::string recusado;
    for (q.first(); !q.eof(); q.next()) {
      std::string name = q.fieldByName("NAME").asString();
      for (size_t at; (at = name.find("*BDE*")) != std::string::npos;) name.erase(at, 5);
      std::string value = q.fieldByName("C_VALUE").asString();
      auto quebra = [](const std::string& t) { return t.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; };
      if (quebra(name) || quebra(value)) {
        if (recusado.empty()) recusado = quebra(name) ? std::string("(nome inválido)") : name;
        continue;
      }
      if (!lines.empty()) lines += "\n";
      lines += name + "=" + value;
    }
    q.close();
    q.sql().setText("delete varno.varno_session where name like '*BDE*%'");
    q.execSql();
    if (!recusado.empty())
      throw std::runtime_error("Parâmetro de conexão recebido do sistema principal com quebra de linha ou caractere nulo: " +
                               recusado);
    return lines;
  });
}

}  // namespace varno::host
