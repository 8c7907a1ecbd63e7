#pragma once
// The shared data module: the connection "Data_Base" every screen uses, the
// language dispatcher, the grid style sheets and the grid localizer.
#include <QObject>
#include <QString>
#include <string>

#include "host/GridLocalizer.h"
#include "platform/db/Connection.h"

namespace varno::i18n {
class Dispatcher;
}

namespace varno::host {

class TDataModule_Library : public QObject {
  Q_OBJECT
 public:
  explicit TDataModule_Library(QObject* owner = nullptr);
  ~TDataModule_Library() override;

  db::Connection Database1{"Data_Base"};
  i18n::Dispatcher& siLangDispatcher_Main;
  GridLocalizer cxLocalizer;

  // Makes the company the server session's current one.
  void SetEmpresa(double codigo_empresa);

  // Runs only when the library opens "Data_Base" itself, never after DBSync.
  void Database1AfterConnect(db::Connection& connection);
  // Loads the grid localisation file from the host program's folder when it is there.
  void DataModuleCreate();

  // The design-time parameter list (replaced by the host's in DBSync).
  static std::vector<std::string> designTimeParams();
};

extern TDataModule_Library* DataModule_Library;

// Reads the host's "*BDE*" session rows of this database session into name=value
// lines (in N_VALUE order, duplicates kept) and deletes them. A name or value with a
// line break or NUL refuses the hand-over (the rows are deleted all the same).
std::string LeSessaoHost(db::Connection& connection);

// "SET ROLE ..." + the application role's password, VARNO.SET_NLS_PARAMETERS and the
// current company from "DEFAULT COMPANY": what every connection the library opens
// itself runs after connecting. withCompany false leaves out the company.
void RunSessionSetUp(db::Connection& connection, bool withCompany = true);

}  // namespace varno::host
