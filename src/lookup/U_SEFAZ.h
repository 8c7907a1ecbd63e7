#pragma once
// Tax-registry query: asks the state taxpayer registry, through the electronic-document
// manager of the session's current company, whether a CNPJ is registered and enabled in
// a state. Hidden, ConsultaCNPJ is a query object; shown (ConsultaNovoCNPJ) it lets the
// user pick the state and choose between the registry's address and the postal code's.
// Answers are kept for a day in VARNO.CACHE_CADASTRO, shared by all workstations.
#include <QString>

#include <string>

#include "platform/net/HttpClient.h"
#include "platform/ui/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace varno::lookup {

class TF_CEP;

struct TXMLCadastro {
  QString XML;
  QString SituacaoRetorno;  // cStat
  QString MotivoRetorno;    // xMotivo or the failure
  QString SituacaoCadastro; // cSit ("1" enabled)
  QString Nome;
  QString Fantasia;
  QString CNPJ;
  QString IE;
  QString Endereco;
  QString Numero;
  QString Bairro;
  QString Cidade;
  QString CEP;
  QString UF;
  QString RegimeApuracao;
  QString CNAE;
};

enum TTipoDocumentoConsulta { tdCNPJ, tdIE, tdCPF };

// Character references of the text replaced by their characters ("&amp;" -> "&").
QString DecodificaEntidades(const QString& texto);
// Why the manager's text (other than its own exception text) is no registry answer: an HTML
// page, a text that is no XML or stops short, an XML without cStat; "" when it is one.
std::string DefeitoRespostaCadastro(const std::string& texto);

class TF_SEFAZ : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_SEFAZ(QWidget* parent = nullptr);
  ~TF_SEFAZ() override;

  TXMLCadastro XMLCadastro;

  // 0 enabled, 1 registered but not enabled, -1 no usable answer (failures included);
  // 2 when several registrations came and none could be read. CodigoEmpresa is not
  // used: the settings are always those of the session's current company.
  int ConsultaCNPJ(double CodigoEmpresa, const QString& CNPJ, const QString& UF);
  int ConsultaNovoCNPJ(double CodigoEmpresa, const QString& CNPJ);
  void Inicializa(double CodigoEmpresa);
  QString NomeDocumento() const;
  static QString GetValueTag(const QString& sTag, const QString& sXML);
  static bool FindString(const QString& sSubString, const QString& sString);

  void cxButton1Click();
  void b_confirmarClick();
  void FormShow();

  // Read time-out of the document manager (inactivity), 12 s; the whole request ends
  // at the deadline even while a server drips its answer.
  int readTimeoutMs = 12000;
  int connectTimeoutMs = 10000;
  int deadlineMs = static_cast<int>(net::defaultLimits().deadline.count());

  QComboBox* cmbUF;
  QLabel* LTipoDocumento;
  QLineEdit* edDocumento;
  QLabel* LProgresso;
  QPushButton* cxButton1;
  QWidget* Panel1;
  QLabel* L_nome;
  QRadioButton* R_endereco1;
  QRadioButton* R_endereco2;
  QLabel* L_cep;
  QPushButton* b_confirmar;
  net::HttpClient IdHTTP1;

  TF_CEP* F_CEP() const { return _F_CEP; }

 private:
  void ConsultaCadastroManager(const QString& documento, const QString& uf, TXMLCadastro& r);
  void progresso(const QString& texto);
  void mostraEndereco(const TXMLCadastro& c);

  double _CodigoEmpresa = 0;
  TTipoDocumentoConsulta _TipoDocumento = tdCNPJ;
  QString _Documento;
  int _Resultado = -1;
  TF_CEP* _F_CEP = nullptr;
  int v_Height = 0;
};

extern TF_SEFAZ* F_SEFAZ;

}  // namespace varno::lookup
