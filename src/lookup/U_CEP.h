#pragma once
// Postal-code lookup: one postal code straight from the supplier's service, or a
// search by address in a small dialog; the city and postal code found are kept in
// VARNO_FIN.CIDADE and VARNO_FIN.CEP.
#include <QString>

#include <memory>

#include "platform/db/MemTable.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Form.h"

class QLineEdit;
class QSpinBox;
class QPushButton;

namespace varno::ui {
class DataGrid;
}
namespace varno::net {
class HttpClient;
}

namespace varno::lookup {

struct TDadosCEP {
  double IDCidade = 0;
  QString CodigoMunicipio;
  QString CEP;  // 99999-999
  QString Endereco;
  QString UF;
  QString Municipio;
  QString Bairro;
};

// pHashAut: MD5 of prefix + DB name (upper case, at most 100) + company CNPJ digits (at
// most 100) + module + suffix, the fixed parts from the settings.
std::string HashAutenticacaoCep();
// pInfo: "SR:<server> CL:<client> DB:<db> U:<os user> UC:<session user>".
std::string InfoSessaoCep();
// "01310100" -> "01310-100" (a "-" before the sixth character).
QString FormataCep(const QString& digitos);

class TF_CEP : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_CEP(QWidget* parent = nullptr);
  ~TF_CEP() override;

  TDadosCEP Dados;

  // pCEP as 99999-999: 0 found, -1 not found (or malformed), 9 service or tables failed.
  int Consulta(const QString& pCEP);
  // Search by address: -2 when left without OK, else Consulta of the chosen row.
  int Pesquisa();
  void Inicializa();
  void SincronizaTabelas();

  void B_LocalizaClick();
  void B_OKClick();
  void B_CancelaClick();
  void cxGrid1DBTableView1DblClick();
  void Pesquisar1Click() { B_LocalizaClick(); }
  void OK1Click() { B_OKClick(); }
  void Cancela1Click() { B_CancelaClick(); }

  // Time-outs of the postal-code service: connect, inactivity, and the whole call.
  int connectTimeoutMs = 10000;
  int readTimeoutMs = 30000;
  int deadlineMs = static_cast<int>(net::defaultLimits().deadline.count());

  QLineEdit* edtEnd;
  QLineEdit* edtBairro;
  QLineEdit* edtMunic;
  QLineEdit* edtUf;
  QSpinBox* spnLimite;
  ui::DataGrid* cxGrid1;
  QPushButton* B_OK;
  QPushButton* B_Cancela;
  QPushButton* B_Localiza;
  db::MemTable CDS;
  ui::DataSource DS;

 private:
  std::unique_ptr<net::HttpClient> cliente();
};

}  // namespace varno::lookup
