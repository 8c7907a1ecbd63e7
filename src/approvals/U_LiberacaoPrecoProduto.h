#pragma once
// Batch price release ("Planilha de Liberação"): one client, agent, table, term
// and period; one grid line per product (the default products always, other
// products when they already have a release of the choice). Each posted line is
// written and committed on its own: the releases of the choice whose period
// covers the chosen one are moved to it, or a new one is inserted.
#include <QString>
#include <functional>

#include "forms/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DataSource.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QToolButton;

class QKeyEvent;

namespace varno::ui {
class DataGrid;
class TNumEdit;
}  // namespace varno::ui

namespace varno::approvals {

// The grid's query (program tag /*PRG #6575*/).
const char* SqlProdutosLiberacao();

class TF_LiberacaoPrecoProduto : public forms::TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_LiberacaoPrecoProduto(QWidget* parent = nullptr);
  ~TF_LiberacaoPrecoProduto() override;

  // ---- components ----
  QComboBox* dblEmpresa = nullptr;  // item data: CODIGO_EMPRESA (0 "<Todas>")
  ui::TNumEdit* NumEdit2 = nullptr;  // client entity code
  ui::TNumEdit* NumEdit1 = nullptr;  // agent entity code
  QLineEdit* NumEdit3 = nullptr;     // table number
  QLineEdit* NumEdit4 = nullptr;     // term code
  QLabel* Label2 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label9 = nullptr;
  QLabel* LabelDica = nullptr;  // the hint panel below the grid
  QCheckBox* CheckBox1 = nullptr;  // "Rede"
  QDateEdit* OstrelDateTimeEdit1 = nullptr;
  QDateEdit* OstrelDateTimeEdit2 = nullptr;
  QToolButton* SpeedButton8 = nullptr;
  QToolButton* SpeedButton2 = nullptr;
  QToolButton* SpeedButton3 = nullptr;
  QToolButton* SpeedButton4 = nullptr;
  QToolButton* b_execute = nullptr;
  QToolButton* b_produtos = nullptr;
  QToolButton* B_Adiciona = nullptr;
  QToolButton* B_Exclui = nullptr;
  ui::DataGrid* cxGrid3 = nullptr;
  db::Query QEmpresa;
  db::Query Q_Produtos;
  ui::DataSource DS_Produtos;
  db::UpdateSql Upd_Produtos;  // writes nothing: each line is written by Q_Atualiza
  db::Query Q_Entidade;
  db::Query Q_Parametros;
  db::Query Q_PermissaoUsuario;
  db::Query Q_Atualiza;

  // ---- handlers ----
  void FormShow();
  void NumEdit1Exit();
  void NumEdit2Exit();
  void NumEdit3Exit();
  void NumEdit4Exit();
  void CheckBox1Click();
  void b_executeClick();
  void B_AdicionaClick();
  void B_ExcluiClick();
  void b_produtosClick();
  void Q_ProdutosBeforeOpen(db::Dataset&);
  void Q_ProdutosAfterOpen(db::Dataset&);
  void Q_ProdutosAfterScroll(db::Dataset&);
  void Q_ProdutosAfterInsert(db::Dataset&);
  void Q_ProdutosBeforePost(db::Dataset&);
  // Typing a product code (or choosing one in the search) completes the line.
  void DTVProdutoCODIGO_PRODUTOPropertiesValidate(const QString& codigo);
  // A quantity typed on a table that varies by sold unit re-prices the line.
  void DTVProdutoPESO_MINIMOPropertiesValidate(const QString& texto);
  void FocoColuna(const QString& campo);  // the hint below the grid
  // Tab or Enter on the commission of a line being added saves it and begins the next one.
  void FormKeyUp(QWidget* alvo, QKeyEvent* tecla, bool& tratada);
  // The code column's search: products that are not default products.
  void PesquisaProduto();
  // The forecast-quantity column's editing (the field itself stays writable for the code).
  void PesoSomenteLeitura(bool on);
  bool PesoSomenteLeitura() const;

  double EmpresaCombo() const;
  double v_codigo_representante = 0;
  double v_codigo_cliente = 0;
  double v_sequencial_tabela_preco = 0;
  double v_sequencial_condicao_pagamento = 0;
  double v_codigo_empresa = 0;
  double v_variacao_unidade_vendida = 0;

  std::function<db::Value(const QString& caption, const QString& sql, int resultField, int defaultField,
                          int defaultOperator)>
      pesquisa;

 private:
  void BuscaProdutoPlanilha();
  void postaPendente();
  double entidade(double codigo, QString& fantasia);
  bool liberarAcordoQtde() const;
  bool completando_ = false;
};

extern TF_LiberacaoPrecoProduto* F_LiberacaoPrecoProduto;

// The products offered by the product searches of the batch release: not yet default.
QString SqlProdutosNaoPadrao();

}  // namespace varno::approvals
