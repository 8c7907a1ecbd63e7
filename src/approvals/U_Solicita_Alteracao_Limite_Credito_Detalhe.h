#pragma once
// Editor of one credit-limit change request, with the customer's credit
// situation (balance, debt, limit, tolerance, order limit, pending orders) for
// the customer and, for a branch, its chain.
#include <QString>

#include "forms/C_DetailGrid5.h"
#include "platform/db/Query.h"
#include "platform/ui/DataSource.h"

class QGroupBox;
class QLabel;
class QToolButton;

namespace varno::ui {
class DbEdit;
class DbMemo;
class DbText;
}  // namespace varno::ui

namespace varno::approvals {

class TF_Solicita_Alteracao_Limite_Credito;

class TF_Solicita_Alteracao_Limite_Credito_Detalhe : public forms::TF_DetailGrid5 {
  Q_OBJECT
 public:
  explicit TF_Solicita_Alteracao_Limite_Credito_Detalhe(TF_Solicita_Alteracao_Limite_Credito* lista,
                                                        QWidget* parent = nullptr);
  ~TF_Solicita_Alteracao_Limite_Credito_Detalhe() override;

  ui::DbEdit* DBE_Codigo = nullptr;
  QToolButton* B_ProcuraCliente = nullptr;
  QLabel* lblCNPJ = nullptr;
  QLabel* lblRazaoSocial = nullptr;
  ui::DbText* DBT_CNPJ = nullptr;
  ui::DbText* DBT_RazaoSocial = nullptr;
  ui::DbText* DBT_NomeFantasia = nullptr;
  ui::DbEdit* DBE_LimiteSolicitado = nullptr;
  ui::DbMemo* DBM_Motivo = nullptr;
  QGroupBox* gbSolicitacao = nullptr;
  ui::DbText* DBT_Situacao = nullptr;
  QGroupBox* gbSituacaoCliente = nullptr;
  QLabel* lblRede = nullptr;  // the chain column's title
  QLabel* DBT_DescricaoSituacao = nullptr;
  db::Query Q_Situacao_Cliente;
  ui::DataSource DS_Situacao_Cliente;
  QString CgcMascara;  // the CGC edit mask of the person type

  // Opens a new request of the customer (the list form must exist) and shows it.
  void DadosCliente(const QString& AOrigem, double ACodigoCliente);
  void ConfiguraMascaraValorSolicitado();

  void FormShow();
  void FormClose(CloseAction& action);
  void DBE_CodigoExit();
  void B_ProcuraClienteClick();

  // The value shown for a situation figure: "Cliente" or "Rede" column.
  QString ValorSituacao(const QString& linha, bool rede) const;

 protected:
  void callGrava() override;

 private:
  void abreSituacao(const db::Value& cliente);
  void aplicaTipoPessoa(const QString& tipo);
  void habilitaTudo();
  TF_Solicita_Alteracao_Limite_Credito* lista_;
  std::vector<std::pair<QString, std::pair<ui::DbText*, ui::DbText*>>> linhas_;
};

extern TF_Solicita_Alteracao_Limite_Credito_Detalhe* F_Solicita_Alteracao_Limite_Credito_Detalhe;

}  // namespace varno::approvals
