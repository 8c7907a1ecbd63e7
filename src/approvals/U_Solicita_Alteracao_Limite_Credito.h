#pragma once
// Credit-limit change requests of a period and customer. Creating the list
// creates its editor (F_Solicita_Alteracao_Limite_Credito_Detalhe); the order
// editor creates the list, calls the editor's DadosCliente and frees the list.
#include <QString>

#include "forms/C_EntryGrid5.h"
#include "platform/db/Query.h"

class QDateEdit;
class QLabel;
class QToolButton;

namespace varno::ui {
class DataGrid;
class TNumEdit;
}  // namespace varno::ui

namespace varno::approvals {

// The list query (MainTable).
const char* SqlSolicitacoesLimite();
// The shown texts of SITUACAO and ORIGEM ("" for an unknown code).
QString DescricaoSituacaoSolicitacao(const QString& situacao);
QString DescricaoOrigemSolicitacao(const QString& origem);

class TF_Solicita_Alteracao_Limite_Credito : public forms::TF_EntryGrid5 {
  Q_OBJECT
 public:
  explicit TF_Solicita_Alteracao_Limite_Credito(QWidget* parent = nullptr);
  ~TF_Solicita_Alteracao_Limite_Credito() override;

  QDateEdit* edtDataInicial = nullptr;
  QDateEdit* edtDataFinal = nullptr;
  ui::TNumEdit* edtCliente = nullptr;
  QToolButton* B_ClienteSolicitaLimite = nullptr;
  QLabel* lblCliente = nullptr;
  ui::DataGrid* gridManutencaoCredito = nullptr;
  db::Query Q_ValidaUsuario;

  void FormShow();
  void B_LocalizaClick();
  void B_NovoClick();
  void B_AlteraClick();
  void B_ExcluiClick();
  void edtClienteExit();
  void B_ClienteSolicitaLimiteClick();
  void MainTableAfterOpen(db::Dataset&);
  void MainTableAfterInsert(db::Dataset&);
  // Lets the user in, or shows why not and closes the form; true when let in.
  bool VerificaAcessoSolicitacao();

  std::function<db::Value(const QString& caption, const QString& sql, int resultField, int defaultField,
                          int defaultOperator)>
      pesquisa;

 private:
  void reabre();
};

extern TF_Solicita_Alteracao_Limite_Credito* F_Solicita_Alteracao_Limite_Credito;

// The customer search of the list and of the editor (tag /*PRG# 9086*/).
QString SqlPesquisaClienteLimite();

}  // namespace varno::approvals
