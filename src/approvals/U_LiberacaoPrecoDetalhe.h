#pragma once
// Editor of one price release: the current row of the release list's MainTable
// (F_LiberacaoPreco). Order entry hands an item's request over through
// vLiberacaoTelaPedido before it asks the list to open the editor.
//
// Also here: the two rules the list and the batch release share, the payment
// term's validity for a client and a table, and the reference (table) price.
#include <QString>
#include <optional>
#include <vector>

#include "approvals/C_LiberacaoPrecoDetalhe.h"
#include "platform/db/DateTime.h"
#include "platform/db/Query.h"

class QFrame;
class QLabel;
class QToolButton;

namespace varno::ui {
class DbEdit;
class DbText;
class DbCheckBox;
class DbDateEdit;
}  // namespace varno::ui

namespace varno::approvals {

// An order item's request for a price release, as order entry fills it.
struct TLiberacaoTelaPedido {
  double CODIGO_CLIENTE = 0;        // the client's entity code
  double CODIGO_EMPRESA = 0;
  double CODIGO_REPRESENTANTE = 0;  // the agent's entity code
  double SEQUENCIAL_TABELA_PRECO = 0;
  QString NUMERO_TABELA;
  double CODIGO_PRODUTO = 0;
  double PRECO_ANTERIOR = 0;
  double PRECO_LIBERADO = 0;
  db::DateTime DATA;
  double COMISSAO = 0;
  double ALTERA_COMISSAO = 0;
  double PRECO_CUSTO_ANTERIOR = 0;
  double PRECO_CUSTO_LIBERADO = 0;
  double ALTERA_PRECO_CUSTO = 0;
  double VENDA_LIBERADA = 0;
  double LIBERADO_PRECO_FORA_ALCADA = 0;
  double PESO_MINIMO_LIBERACAO = 0;
  double SEQUENCIAL_CONDICAO_PAGAMENTO = 0;
  QString CODIGO_CONDICAO_PAGAMENTO;
  double SEQUENCIAL_ITEM_PEDIDO = 0;
};

// ---- shared rules ----

// The term is one of the client's terms and the table admits it ('CA': a
// TABELA_PRECO_CONDICAO row, 'CO': an ITEM_PRECO row of the term, 'UN': any).
bool CondicaoValida(double codigoCliente, double sequencialTabela, double sequencialCondicao);
// The SELECT listing the valid terms (code, description) for :CODIGO_CLIENTE and
// :SEQUENCIAL_TABELA_PRECO; with principal only the client's principal terms.
QString SqlCondicoesValidas(bool somentePrincipal);

struct PrecoReferencia {
  double PRECO = 0;
  double PRECO_CUSTO = 0;
  db::Value VENDA_LIBERADA;
};
// The table price of a product for a term and a quantity (the quantity picks the
// band of a table that varies by sold unit); nothing when the product is not priced.
std::optional<PrecoReferencia> BuscaPrecoReferencia(double sequencialTabela, double sequencialProduto,
                                                    double sequencialCondicao, double unidade);


class TF_LiberacaoPreco;

class TF_LiberacaoPrecoDetalhe : public TCF_LiberacaoPrecoDetalhe {
  Q_OBJECT
 public:
  // lista: the list form whose MainTable the editor edits.
  explicit TF_LiberacaoPrecoDetalhe(TF_LiberacaoPreco* lista, QWidget* parent = nullptr);

  std::vector<TLiberacaoTelaPedido> vLiberacaoTelaPedido;
  bool Ativo = false;

  // ---- components ----
  QFrame* Panel1 = nullptr;
  QFrame* Panel2 = nullptr;
  QFrame* Panel3 = nullptr;
  ui::DbEdit* DBEdit3 = nullptr;  // CODIGO_ENTIDADE_REPRESENTANTE
  ui::DbEdit* DBEdit1 = nullptr;  // CODIGO_ENTIDADE_CLIENTE
  ui::DbCheckBox* ckhLiberarRede = nullptr;
  ui::DbEdit* DBEdit5 = nullptr;  // "Número Tabela"
  ui::DbEdit* DBEdit6 = nullptr;  // CODIGO_CONDICAO_PAGAMENTO
  ui::DbEdit* DBEdit2 = nullptr;  // CODIGO_PRODUTO
  ui::DbDateEdit* OstrelDBDateTimeEdit1 = nullptr;  // "Data"
  ui::DbEdit* DBEdit9 = nullptr;  // PESO_MINIMO_LIBERACAO
  ui::DbEdit* DBEdit4 = nullptr;  // "Preço Liberado"
  QLabel* Label_PrecoLiberado = nullptr;
  ui::DbCheckBox* DBChk_VendaLiberada = nullptr;
  ui::DbEdit* DBEdit8 = nullptr;  // PRECO_CUSTO_LIBERADO
  ui::DbCheckBox* cxDBCheckBox1 = nullptr;  // ALTERA_PRECO_CUSTO
  ui::DbEdit* DBEdit7 = nullptr;            // COMISSAO
  ui::DbCheckBox* OstrelDBCheckBox1 = nullptr;  // ALTERA_COMISSAO
  QToolButton* SpeedButton2 = nullptr;  // agents
  QToolButton* SpeedButton8 = nullptr;  // clients
  QToolButton* SpeedButton3 = nullptr;  // tables
  QToolButton* SpeedButton4 = nullptr;  // terms
  QToolButton* SpeedButton1 = nullptr;  // products
  db::Query Q_Entidade;

  // ---- handlers ----
  void DBEdit3Exit();
  void DBEdit1Exit();
  void DBEdit5Exit();
  void DBEdit6Exit();
  void DBEdit2Exit();
  void OstrelDBDateTimeEdit1Exit();
  void DBEdit9Exit();
  void DBEdit4Exit();
  void OstrelDBCheckBox1Click();
  void cxDBCheckBox1Click();
  void SpeedButton2Click();
  void SpeedButton8Click();
  void SpeedButton3Click();
  void SpeedButton4Click();
  void SpeedButton1Click();
  void FormShow();
  void FormClose(CloseAction& action);

  // ---- routines ----
  void CarregaDadosTelaPedido();
  void PreencheDadosPadrao();
  void PreencheTabelaPadrao();
  void PreenchePrazoPadrao();
  void ConfiguraCondicaoPagamento(bool condicao);
  void ConfiguraQuantidadePrevista(bool variacao);

  bool CondicaoAtivaAgora() const { return CondicaoAtiva; }

  // The search dialog's answer (tests replace it); null when cancelled.
  std::function<db::Value(const QString& caption, const QString& sql, int resultField, int defaultField,
                          int defaultOperator)>
      pesquisa;

 private:
  db::Dataset& ds() const;
  double entidadeId(double codigoEntidade);
  void saidaEntidade(bool agente);
  bool tabelaDescentralizada() const;
  void setCampoPorCodigo(const char* campo, const db::Value& valor);
  void habilitaChaves(bool on);
  void focusBack(QWidget* w);

  TF_LiberacaoPreco* lista_;
  bool CondicaoAtiva = true;
};

extern TF_LiberacaoPrecoDetalhe* F_LiberacaoPrecoDetalhe;

}  // namespace varno::approvals
